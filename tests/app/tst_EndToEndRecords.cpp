#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/EndToEndKit.h"

#include <QTest>

// The real program on a private desktop: one record of each kind is added with accented
// text, saved and the program quit; started again and logged in, every record is in
// the file, found by search and shown in the detail panel with its values.
class tst_EndToEndRecords : public QObject {
    Q_OBJECT
private slots:
    void fourKindsSurviveARestart();
    void editorSecretsNeverReachThePrimarySelection();
    void ctrlEndDropsTheSelectionOfTheRemark();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Cerisier 12");

struct Entry {
    int kind;
    QStringList fields; // designation, then the values the kind uses
    QString search;     // a word that finds this record alone
};

const QList<Entry> kEntries = {
    {1,
     {"Banque \u00e9l\u00e9phant", "am\u00e9lie", "Mot-d\u00e9-passe-9", "banque.example.fr",
      "Agence de la gare, \u00e0 c\u00f4t\u00e9"},
     "\u00e9l\u00e9phant"},
    {2, {"Carte N\u00e9v\u00e9", "4970 1234 5678 9012", "321", "9753", "Plafond \u00e9lev\u00e9"}, "N\u00e9v\u00e9"},
    {3, {"Logiciel Cr\u00e9a", "jos\u00e9", "cl\u00e9-ABC-123", "crea.example", "Achat \u00e0 No\u00ebl"}, "Cr\u00e9a"},
    {4, {"Journal d'\u00e9t\u00e9", "Premi\u00e8re ligne\nDeuxi\u00e8me ligne"}, "d'\u00e9t\u00e9"},
};

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_records_%1.png").arg(name);
}

// Enters text into the focused field through the clipboard and Ctrl+V. The desktop's
// typing tool drops letters missing from the keyboard map while it remaps a key for
// them, so accented text goes in pasted; the editor's fields clean what is pasted. It
// returns once the program has fetched the text, so that the clipboard may change.
bool enter(DesktopSession& desktop, const QString& text) {
    if (!desktop.setClipboard(text))
        return false;
    const int fetches = desktop.clipboardFetches();
    return desktop.key(QStringLiteral("ctrl+v")) && desktop.waitForClipboardFetch(fetches, kWait);
}

// Opens the editor for a new record from the main window; its id once active, or empty.
QString openEditor(DesktopSession& desktop, const QString& main) {
    if (!desktop.activate(main) || !desktop.key(QStringLiteral("ctrl+n")))
        return {};
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    return !editor.isEmpty() && desktop.activate(editor) ? editor : QString();
}

// The left edge of the detail panel in the main window's content: right of the grey
// divider between the list and the panel.
int panelLeft(DesktopSession& desktop, const QString& window) {
    const QRect geo = desktop.geometry(window);
    const QImage screen = desktop.screenshot();
    const int y = geo.y() + kTitleBand + 200;
    int found = -1;
    for (int x = 0; x + 2 < geo.width(); ++x) {
        bool divider = true;
        for (int i = 0; i < 3 && divider; ++i)
            divider = screen.pixelColor(geo.x() + x + i, y) == QColor(204, 204, 204);
        if (divider)
            found = x + 3;
    }
    return found;
}

// The record panel of window on the screen, right of the divider at left.
QImage panelImage(DesktopSession& desktop, const QString& window, int left, int top) {
    const QRect geo = desktop.geometry(window);
    return desktop.screenshot().copy(geo.x() + left, geo.y() + top, geo.width() - left, geo.height() - top);
}

// The panel once it has stopped changing: a menu that closed, a selection repainted.
QImage settledPanel(DesktopSession& desktop, const QString& window, int left, int top) {
    QImage last = panelImage(desktop, window, left, top);
    DesktopSession::waitUntil(
        [&] {
            QTest::qWait(400);
            const QImage now = panelImage(desktop, window, left, top);
            const bool settled = now == last;
            last = now;
            return settled;
        },
        10000);
    return last;
}

// Waits until the panel shows something other than before and has stopped changing: the
// search text is pasted when the program has fetched it from the clipboard, and the list
// refills after a pause in the typing and selects its single row, later on a busy
// machine than on a quiet one.
bool waitForPanelChange(DesktopSession& desktop, const QString& window, int left, int top, const QImage& before) {
    QImage last = panelImage(desktop, window, left, top);
    return DesktopSession::waitUntil(
        [&] {
            QTest::qWait(400);
            const QImage now = panelImage(desktop, window, left, top);
            const bool settled = now != before && now == last;
            last = now;
            return settled;
        },
        15000);
}

} // namespace

void tst_EndToEndRecords::fourKindsSurviveARestart() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));

    // ---- First run: add one record of each kind, save, quit ----
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));

    for (const Entry& e : kEntries) {
        const QString editor = openEditor(desktop, main);
        QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
        // The designation field, then back to the kind menu, whose arrow keys pick the kind.
        QVERIFY(desktop.click(editor, 300, 131));
        QVERIFY(desktop.key(QStringLiteral("shift+Tab")));
        for (int i = 1; i < e.kind; ++i)
            QVERIFY(desktop.key(QStringLiteral("Down")));
        QVERIFY(desktop.key(QStringLiteral("Tab")));
        for (int i = 0; i < e.fields.size(); ++i) {
            if (i > 0)
                QVERIFY(desktop.key(QStringLiteral("Tab")));
            QVERIFY(enter(desktop, e.fields[i]));
        }
        desktop.saveScreenshot(shot(QStringLiteral("editor_kind%1").arg(e.kind)));
        // Clicked right after the typing, save runs the waiting check of the designation
        // at once and stores the record.
        QVERIFY(desktop.click(editor, 732, 325));
        QVERIFY2(desktop.waitForWindowGone(kEditorTitle, kWait), "the editor did not close on save");
    }
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    desktop.saveScreenshot(shot(QStringLiteral("added")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after saving and quitting");
    QCOMPARE(desktop.exitCode(), 0);

    // What the file holds, read through the core.
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2 + kEntries.size());
    for (const Entry& e : kEntries) {
        bool found = false;
        for (const QByteArray& element : std::as_const(Globale::ListData)) {
            const VaultRecord r = VaultRecord::fromElement(element);
            if (r.Designation != e.fields[0])
                continue;
            found = true;
            QCOMPARE(r.Kind, VaultRecord::KindCode(e.kind));
            const QStringList values = e.kind == 4 ? QStringList{"", "", "", e.fields[1]}
                                                   : QStringList{e.fields[1], e.fields[2], e.fields[3], e.fields[4]};
            QCOMPARE(QStringList({r.Field1, r.Field2, r.Field3, r.Field4}), values);
        }
        QVERIFY2(found, qPrintable(e.fields[0]));
    }

    // ---- Second run: log in, find each record and read it back from the panel ----
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.activate(main));
    const int width = desktop.geometry(main).width();
    const int left = panelLeft(desktop, main);
    QVERIFY2(left > 0, "no divider between list and panel");
    const int top = kTitleBand + 42; // the panel's top in the window

    for (const Entry& e : kEntries) {
        // The search field stands 284 points left of the right edge.
        const QImage shown = settledPanel(desktop, main, left, top);
        QVERIFY(desktop.click(main, width - 284 + 60, kTitleBand + 20));
        QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
        QVERIFY(enter(desktop, e.search));
        // The clipboard changes only once the search text is in: the paste fetches it
        // from the clipboard some time after the key.
        QVERIFY2(waitForPanelChange(desktop, main, left, top, shown), qPrintable(e.fields[0] + ": the panel stayed"));
        QVERIFY(desktop.setClipboard(QStringLiteral("nothing yet")));
        desktop.saveScreenshot(shot(QStringLiteral("found_kind%1").arg(e.kind)));
        QString expected;
        switch (e.kind) {
        case 1: // the masked password: its menu, then "Copier" after the link item and separator
            QVERIFY(desktop.click(main, left + 15 + 100, top + 235 + 12));
            QVERIFY(desktop.key(QStringLiteral("Down")));
            QVERIFY(desktop.key(QStringLiteral("Down")));
            QVERIFY(desktop.key(QStringLiteral("Return")));
            expected = e.fields[2];
            break;
        case 2: // the masked PIN: its menu starts with "Copier"
            QVERIFY(desktop.click(main, left + 15 + 100, top + 285 + 12));
            QVERIFY(desktop.key(QStringLiteral("Down")));
            QVERIFY(desktop.key(QStringLiteral("Return")));
            expected = e.fields[3];
            break;
        case 3: // the remark area below the three rows
            QVERIFY(desktop.click(main, left + 40, top + 335 + 8));
            QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
            QVERIFY(desktop.key(QStringLiteral("ctrl+c")));
            expected = e.fields[4];
            break;
        default: // the note area right below the designation
            QVERIFY(desktop.click(main, left + 40, top + 185 + 8));
            QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
            QVERIFY(desktop.key(QStringLiteral("ctrl+c")));
            expected = e.fields[1];
            break;
        }
        QVERIFY2(DesktopSession::waitUntil([&] { return desktop.clipboard() == expected; }, 10000),
                 qPrintable(QStringLiteral("%1: clipboard holds \"%2\"").arg(e.fields[0], desktop.clipboard())));
    }
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its last window closed");
}

void tst_EndToEndRecords::editorSecretsNeverReachThePrimarySelection() {
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), kPassword);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString editor = openEditor(desktop, main);
    QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.click(editor, 300, 131));
    QVERIFY(desktop.type(QStringLiteral("Banque")));
    // The password of a password record, shown in clear, selected with the mouse and
    // with the keyboard: the primary selection stays with the program that held it.
    QVERIFY(desktop.click(editor, 300, 191));
    QVERIFY(desktop.type(QStringLiteral("Secret-99")));
    const QString other = QStringLiteral("held by another program");
    QVERIFY2(desktop.setClipboard(other, QStringLiteral("primary")), qPrintable(desktop.lastError()));
    QVERIFY(desktop.runTool(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QStringLiteral("--window"), editor, QStringLiteral("184"),
                             QStringLiteral("191"), QStringLiteral("mousedown"), QStringLiteral("1"),
                             QStringLiteral("mousemove"), QStringLiteral("--window"), editor, QStringLiteral("700"),
                             QStringLiteral("191"), QStringLiteral("mouseup"), QStringLiteral("1")}));
    QVERIFY(desktop.key(QStringLiteral("End")));
    QVERIFY(desktop.key(QStringLiteral("shift+Home")));
    // With Ctrl: a word selected, the rest selected, all deleted, the delete undone
    // (which brings the selection back).
    for (const char* keys : {"ctrl+End", "ctrl+shift+Left", "ctrl+shift+Home", "ctrl+BackSpace", "ctrl+z"})
        QVERIFY(desktop.key(QLatin1String(keys)));
    desktop.saveScreenshot(shot(QStringLiteral("secret_selected")));
    QTest::qWait(300);
    QCOMPARE(desktop.clipboard(QStringLiteral("primary")), other);

    // Ctrl+K cuts to the end of the line through the program's clipboard, marked as a
    // secret; the line edit's own cut would go there unmarked.
    QVERIFY(desktop.key(QStringLiteral("Home")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+k")));
    QVERIFY2(DesktopSession::waitUntil([&] { return desktop.clipboard() == QLatin1String("Secret-99"); }, 10000),
             qPrintable(desktop.clipboard()));
    const auto targets = desktop.runTool(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                                                   QStringLiteral("clipboard"), QStringLiteral("-t"),
                                                                   QStringLiteral("TARGETS")});
    QVERIFY(targets.has_value());
    QVERIFY2(targets->contains(QStringLiteral("x-kde-passwordManagerHint")), qPrintable(*targets));
}

void tst_EndToEndRecords::ctrlEndDropsTheSelectionOfTheRemark() {
    // A user selected the remark, pressed Ctrl+End to go to its end and lost it all to
    // the next Backspace: the selection stood, and the key went to it.
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    const QString editor = openEditor(desktop, main);
    QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
    QVERIFY(desktop.click(editor, 300, 131));
    QVERIFY(desktop.type(QStringLiteral("Banque")));
    QVERIFY(desktop.click(editor, 300, 260));
    QVERIFY(desktop.type(QStringLiteral("Agence de la gare")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+a")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+End")));
    QVERIFY(desktop.key(QStringLiteral("BackSpace")));
    desktop.saveScreenshot(shot(QStringLiteral("remark_after_ctrl_end")));
    QVERIFY(desktop.click(editor, 732, 325));
    QVERIFY2(desktop.waitForWindowGone(kEditorTitle, kWait), "the editor did not close on save");
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after saving and quitting");

    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QStringList remarks;
    for (const QByteArray& element : std::as_const(Globale::ListData)) {
        const VaultRecord r = VaultRecord::fromElement(element);
        if (r.Designation == QLatin1String("Banque"))
            remarks << r.Field4;
    }
    QCOMPARE(remarks, QStringList{QStringLiteral("Agence de la gar")});
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndRecords)
#include "tst_EndToEndRecords.moc"
