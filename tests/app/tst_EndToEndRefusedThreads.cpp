#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/DesktopPortal.h"
#include "support/EndToEndKit.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>

// The real program on a private desktop, with every thread it asks for refused from the
// login window on, as a process limit or a control group's task limit refuses it when
// another program of the user has taken the last ones. One row per command or window: a
// record is added in the editor, and the command runs; it must answer (its window comes
// and goes, its file is written), and where something could not be done its notice says
// so (a file dialog that can't list files, an update check that can't reach its feed).
// The main window must still save the new record and quit. The threads are refused by a
// small library the test loads into the program, so that no other user and no real limit
// is needed; what asked for each refused thread is printed with the row. The rows of the
// file dialogs run under GNOME too, where Qt loads its GTK theme, with a session bus and
// dconf as a GNOME session has them: GTK's own chooser would end the program there.
class tst_EndToEndRefusedThreads : public QObject {
    Q_OBJECT
private slots:
    void everyCommandAnswers_data();
    void everyCommandAnswers();
    void everyFileDialogAnswersUnderGnome_data();
    void everyFileDialogAnswersUnderGnome();

private:
    // One row of either; gnome: in GNOME's session.
    void sweep(bool gnome);
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Tilleul 47");
const QString kSettingsTitle = QStringLiteral("^Pr\u00e9f\u00e9rences$");
const QString kLink = QStringLiteral("https://banque.example/connexion");

// What a row needs besides the desktop: the main window, and files of the session.
struct Sweep {
    DesktopSession& desktop;
    QString main;
    QString openedAddresses; // what the desktop's opener was given, one a line
    QString backupToRestore; // a backup with the record "Restaurée"
};

// A command of a row: empty when it answered as it should, else what went wrong.
using Command = std::function<QString(Sweep&)>;

QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Waits for a notice of the program, reads nothing in it, and closes it with Return.
QString closeNotice(Sweep& s, const QString& what) {
    const QString notice = waitForMessage(s.desktop, s.main);
    if (notice.isEmpty())
        return QStringLiteral("no notice after ") + what;
    if (!s.desktop.activate(notice) || !s.desktop.key(QStringLiteral("Return")) ||
        !waitForMessageGone(s.desktop, s.main))
        return QStringLiteral("the notice after %1 did not close").arg(what);
    return {};
}

// Opens a window with keys (from the main window), then closes it with Escape.
QString openAndEscape(Sweep& s, const std::function<bool()>& open, const QString& title) {
    if (!s.desktop.activate(s.main) || !open())
        return QStringLiteral("no keys");
    const QString window = s.desktop.waitForWindow(title, kWait);
    if (window.isEmpty())
        return QStringLiteral("no window ") + title;
    QTest::qWait(500); // painted
    if (!s.desktop.activate(window) || !s.desktop.key(QStringLiteral("Escape")))
        return QStringLiteral("the window %1 took no key").arg(title);
    if (!s.desktop.waitForWindowGone(title, kWait))
        return QStringLiteral("the window %1 stayed after Escape").arg(title);
    return {};
}

// Opens the Help menu, fourth of the menu bar, with a click and chooses its item that many
// Downs reach.
bool chooseHelpItem(Sweep& s, int downs) {
    if (!s.desktop.activate(s.main) || !s.desktop.click(s.main, 193, kTitleBand / 2))
        return false;
    QTest::qWait(300);
    for (int i = 0; i < downs; ++i)
        if (!s.desktop.key(QStringLiteral("Down")))
            return false;
    return s.desktop.key(QStringLiteral("Return"));
}

QString updateCheck(Sweep& s) {
    if (!s.desktop.activate(s.main) || !s.desktop.key(QStringLiteral("ctrl+comma")))
        return QStringLiteral("no keys");
    const QString settings = s.desktop.waitForWindow(kSettingsTitle, kWait);
    if (settings.isEmpty() || !s.desktop.activate(settings) || !s.desktop.click(settings, 474, 30))
        return QStringLiteral("no settings window");
    // No feed can be reached from the test's desktop: the check ends on its failure notice.
    if (const QString failed = closeNotice(s, QStringLiteral("the update check")); !failed.isEmpty())
        return failed;
    if (!s.desktop.activate(settings) || !s.desktop.key(QStringLiteral("Escape")) ||
        !s.desktop.waitForWindowGone(kSettingsTitle, kWait))
        return QStringLiteral("the settings window stayed");
    return {};
}

// Qt's file dialog lists no file without its thread: the notice that says so comes first,
// then the dialog, which still takes a typed path.
QString fileListNotice(Sweep& s, const QString& shotName) {
    const QString notice = waitForMessage(s.desktop, s.main);
    if (notice.isEmpty() || !s.desktop.windows(kBackupTitle + u'|' + kRestoreTitle).isEmpty())
        return QStringLiteral("no notice that the list of files can't be shown");
    QTest::qWait(500);
    if (!shotName.isEmpty())
        s.desktop.saveScreenshot(
            QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_refused_threads_%1.png").arg(shotName));
    return closeNotice(s, QStringLiteral("the file list"));
}

QString backup(Sweep& s) {
    const QString path = s.desktop.home() + QStringLiteral("/sauvegarde.corvanedata");
    if (!openFileItem(s.desktop, s.main, kBackupItem))
        return QStringLiteral("no File menu");
    if (const QString failed = fileListNotice(s, QStringLiteral("file_list_notice")); !failed.isEmpty())
        return failed;
    if (s.desktop.waitForWindow(kBackupTitle, kWait).isEmpty())
        return QStringLiteral("no file dialog");
    QTest::qWait(1000);
    s.desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_refused_threads_file_dialog.png"));
    if (!chooseFile(s.desktop, kBackupTitle, path))
        return QStringLiteral("no file dialog, or it took no name");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWait))
        return QStringLiteral("no backup written");
    return {};
}

QString restore(Sweep& s) {
    if (!openFileItem(s.desktop, s.main, kRestoreItem))
        return QStringLiteral("no File menu");
    if (const QString failed = fileListNotice(s, {}); !failed.isEmpty())
        return failed;
    if (!chooseFile(s.desktop, kRestoreTitle, s.backupToRestore))
        return QStringLiteral("no file dialog, or it took no name");
    return mergeChosenBackup(s.desktop);
}

// The restore dialog with "QV Backup (*.bak)" chosen in its list of types, second of the
// list, and the path of a backup of that type in the folder shown typed key by key into
// its name field, which then looks up each folder of the path as it is typed.
QString restoreTypedBak(Sweep& s) {
    const QString bak = s.desktop.home() + QStringLiteral("/restaurer.bak");
    if (!QFile::copy(s.backupToRestore, bak))
        return QStringLiteral("no .bak file");
    if (!openFileItem(s.desktop, s.main, kRestoreItem))
        return QStringLiteral("no File menu");
    if (const QString failed = fileListNotice(s, {}); !failed.isEmpty())
        return failed;
    const QString dialog = s.desktop.waitForWindow(kRestoreTitle, kWait);
    if (dialog.isEmpty() || !s.desktop.activate(dialog))
        return QStringLiteral("no file dialog");
    QTest::qWait(500);
    // The list of types and the name field above it lie along the dialog's foot.
    const QRect g = s.desktop.geometry(dialog);
    if (!s.desktop.click(dialog, g.width() / 2, g.height() - 27))
        return QStringLiteral("no click on the list of types");
    QTest::qWait(500);
    if (!s.desktop.key(QStringLiteral("Down")) || !s.desktop.key(QStringLiteral("Return")))
        return QStringLiteral("the list of types took no key");
    QTest::qWait(500);
    if (!s.desktop.click(dialog, g.width() / 2, g.height() - 55) || !s.desktop.key(QStringLiteral("ctrl+a")) ||
        !s.desktop.type(bak))
        return QStringLiteral("the name field took no path");
    QTest::qWait(500);
    s.desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_refused_threads_typed_bak.png"));
    // The completer's list may take the first Return.
    for (int attempt = 0; attempt < 2 && s.desktop.windows(kRestoreTitle).contains(dialog); ++attempt) {
        if (!s.desktop.key(QStringLiteral("Return")))
            return QStringLiteral("the dialog took no key");
        DesktopSession::waitUntil([&] { return !s.desktop.windows(kRestoreTitle).contains(dialog); }, 1500);
    }
    if (s.desktop.windows(kRestoreTitle).contains(dialog))
        return QStringLiteral("the dialog did not take the typed path of the .bak file");
    return mergeChosenBackup(s.desktop);
}

QString exportCsv(Sweep& s) {
    const QString path = s.desktop.home() + QStringLiteral("/export.csv");
    if (!openFileItem(s.desktop, s.main, kExportItem))
        return QStringLiteral("no File menu");
    const QString question = waitForMessage(s.desktop, s.main);
    if (question.isEmpty() || !s.desktop.activate(question) || !s.desktop.key(QStringLiteral("Return")))
        return QStringLiteral("no question before the export");
    if (!DesktopSession::waitUntil([&] { return !s.desktop.windows(kMainTitle).contains(question); }, kWait))
        return QStringLiteral("the question before the export stayed");
    if (const QString failed = fileListNotice(s, {}); !failed.isEmpty())
        return failed;
    if (!chooseFile(s.desktop, kBackupTitle, path))
        return QStringLiteral("no file dialog, or it took no name");
    // The export holds the records the search shows: none here, only the line of the names.
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWait))
        return QStringLiteral("no CSV file written");
    return {};
}

// Opens the print dialog with Ctrl+P, past the warning before it, and activates it; empty
// when it went so, else what went wrong.
QString openPrintDialog(Sweep& s, QString& dialog) {
    if (!s.desktop.activate(s.main) || !s.desktop.key(QStringLiteral("ctrl+p")))
        return QStringLiteral("no keys");
    const QString warning = waitForMessage(s.desktop, s.main);
    if (warning.isEmpty() || !s.desktop.activate(warning) || !s.desktop.key(QStringLiteral("Return")) ||
        !waitForMessageGone(s.desktop, s.main))
        return QStringLiteral("no warning before the print");
    dialog = s.desktop.waitForWindow(kPrintTitle, kWait);
    if (dialog.isEmpty() || !s.desktop.activate(dialog))
        return QStringLiteral("no print dialog");
    QTest::qWait(500);
    return {};
}

QString printToPdf(Sweep& s) {
    QString dialog;
    if (const QString failed = openPrintDialog(s, dialog); !failed.isEmpty())
        return failed;
    if (!s.desktop.key(QStringLiteral("Return")))
        return QStringLiteral("the print dialog took no key");
    return waitForPdfUnder(s.desktop.home()) ? QString() : QStringLiteral("no PDF printed");
}

// The print dialog's file button, reached from its file field (Alt+F, its label's key) with
// Tab, opens Qt's chooser: the notice that its list can't be filled comes first, then the
// chooser takes a typed path, and the print dialog prints there with its Print button's key
// (Alt+P). Return in the print dialog is the plain print's row.
QString printToPdfWithTheChooser(Sweep& s) {
    const QString path = s.desktop.home() + QStringLiteral("/rapport.pdf");
    QString dialog;
    if (const QString failed = openPrintDialog(s, dialog); !failed.isEmpty())
        return failed;
    if (!s.desktop.key(QStringLiteral("alt+f")) || !s.desktop.key(QStringLiteral("Tab")) ||
        !s.desktop.key(QStringLiteral("space")))
        return QStringLiteral("the file button took no key");
    const QString notice = waitForMessage(s.desktop, s.main);
    if (notice.isEmpty() || !s.desktop.windows(kPrintChooserTitle).isEmpty())
        return QStringLiteral("no notice that the chooser's list of files can't be shown");
    if (const QString failed = closeNotice(s, QStringLiteral("the file list")); !failed.isEmpty())
        return failed;
    if (!chooseFile(s.desktop, kPrintChooserTitle, path))
        return QStringLiteral("no file chooser, or it took no name");
    if (!s.desktop.activate(dialog) || !s.desktop.key(QStringLiteral("alt+p")))
        return QStringLiteral("the print dialog took no key");
    if (!DesktopSession::waitUntil([&] { return QFileInfo(path).size() > 0; }, kWait))
        return QStringLiteral("no PDF printed at the chosen name");
    return {};
}

QString openLink(Sweep& s) {
    // The search field holds the word of the login's search: it is replaced.
    if (!s.desktop.activate(s.main) ||
        !s.desktop.click(s.main, s.desktop.geometry(s.main).width() - 284 + 60, kTitleBand + 20) ||
        !s.desktop.key(QStringLiteral("ctrl+a")) || !s.desktop.setClipboard(QStringLiteral("Banque")))
        return QStringLiteral("no search");
    const int fetches = s.desktop.clipboardFetches();
    if (!s.desktop.key(QStringLiteral("ctrl+v")) || !s.desktop.waitForClipboardFetch(fetches, kWait))
        return QStringLiteral("no search");
    QTest::qWait(500);
    // A double click on the record's row opens its link (the setting the vault was made with).
    if (!s.desktop.runTool(QStringLiteral("xdotool"),
                           {QStringLiteral("mousemove"), QStringLiteral("--window"), s.main, QStringLiteral("300"),
                            QStringLiteral("90"), QStringLiteral("click"), QStringLiteral("--repeat"),
                            QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("120"),
                            QStringLiteral("1")}))
        return QStringLiteral("no double click");
    if (!DesktopSession::waitUntil([&] { return fileText(s.openedAddresses) == kLink + u'\n'; }, kWait))
        return QStringLiteral("the link was not opened; the opener got: ") + fileText(s.openedAddresses);
    return {};
}

QString settings(Sweep& s) {
    if (!s.desktop.activate(s.main) || !s.desktop.key(QStringLiteral("ctrl+comma")))
        return QStringLiteral("no keys");
    const QString window = s.desktop.waitForWindow(kSettingsTitle, kWait);
    if (window.isEmpty() || !s.desktop.activate(window))
        return QStringLiteral("no settings window");
    QTest::qWait(500);
    if (!s.desktop.click(window, 540, 370) || !s.desktop.waitForWindowGone(kSettingsTitle, kWait))
        return QStringLiteral("the settings window stayed after OK");
    return {};
}

QString help(Sweep& s) {
    return openAndEscape(
        s, [&] { return s.desktop.key(QStringLiteral("F1")); }, QStringLiteral("Aide$"));
}

QString about(Sweep& s) {
    return openAndEscape(
        s, [&] { return chooseHelpItem(s, 1); }, QStringLiteral("^A propos de QV Corvane$"));
}

QString webSite(Sweep& s) {
    if (!chooseHelpItem(s, 2))
        return QStringLiteral("no Help menu");
    if (!DesktopSession::waitUntil([&] { return fileText(s.openedAddresses).startsWith(QStringLiteral("https://")); },
                                   kWait))
        return QStringLiteral("the web site was not opened");
    return {};
}

QString nothingMore(Sweep&) {
    return {};
}

// The weekly check starts about two seconds after the login; it gives up without a word.
QString weeklyUpdateCheck(Sweep& s) {
    QTest::qWait(3000);
    if (!s.desktop.programRunning())
        return QStringLiteral("the program ended");
    if (s.desktop.windows(kMainTitle) != QStringList{s.main})
        return QStringLiteral("a notice after the weekly update check");
    return {};
}

// Adds a record named name in the editor and closes it with its save button; the main
// window then has changes to save.
QString addRecord(Sweep& s, const QString& name) {
    if (!s.desktop.activate(s.main) || !s.desktop.key(QStringLiteral("ctrl+n")))
        return QStringLiteral("no keys");
    const QString editor = s.desktop.waitForWindow(kEditorTitle, kWait);
    if (editor.isEmpty() || !s.desktop.activate(editor))
        return QStringLiteral("no editor");
    if (!s.desktop.click(editor, 300, 131) || !s.desktop.setClipboard(name) || !s.desktop.key(QStringLiteral("ctrl+v")))
        return QStringLiteral("the editor took no name");
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!s.desktop.click(editor, 732, 325))
            return QStringLiteral("no click");
        if (s.desktop.waitForWindowGone(kEditorTitle, 1000))
            return {};
    }
    return QStringLiteral("the editor did not close on save");
}

QString describe(const QString& step, const QString& failed, DesktopSession& desktop, const QString& refusals) {
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_refused_threads_%1.png")
                               .arg(QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'_')));
    return QStringLiteral("%1: %2\nprogram %3\nrefused threads:\n%4\noutput:\n%5")
        .arg(step, failed, desktop.programRunning() ? QStringLiteral("running") : QStringLiteral("gone"),
             refusals.isEmpty() ? QStringLiteral("(none)") : refusals, desktop.programOutput());
}

void addColumns() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QStringList>("added");
    // Whether the main window saves with Ctrl+S before the quit, or the quit asks.
    QTest::addColumn<bool>("saveFirst");
    QTest::addColumn<bool>("weeklyCheck");
}

const QStringList kRestored{QStringLiteral("Restaur\u00e9e")};

} // namespace

void tst_EndToEndRefusedThreads::everyCommandAnswers_data() {
    addColumns();
    QTest::newRow("update check") << Command(updateCheck) << QStringList() << true << false;
    QTest::newRow("weekly update check") << Command(weeklyUpdateCheck) << QStringList() << true << true;
    QTest::newRow("backup") << Command(backup) << QStringList() << true << false;
    QTest::newRow("restore") << Command(restore) << kRestored << true << false;
    QTest::newRow("restore of a typed .bak") << Command(restoreTypedBak) << kRestored << true << false;
    QTest::newRow("CSV export") << Command(exportCsv) << QStringList() << true << false;
    QTest::newRow("print to PDF") << Command(printToPdf) << QStringList() << true << false;
    QTest::newRow("print to PDF with the chooser")
        << Command(printToPdfWithTheChooser) << QStringList() << true << false;
    QTest::newRow("record's link") << Command(openLink) << QStringList() << true << false;
    QTest::newRow("web site") << Command(webSite) << QStringList() << true << false;
    QTest::newRow("settings") << Command(settings) << QStringList() << true << false;
    QTest::newRow("help") << Command(help) << QStringList() << true << false;
    QTest::newRow("about") << Command(about) << QStringList() << true << false;
    QTest::newRow("edit and save") << Command(nothingMore) << QStringList() << true << false;
    QTest::newRow("quit with changes") << Command(nothingMore) << QStringList() << false << false;
}

void tst_EndToEndRefusedThreads::everyCommandAnswers() {
    sweep(false);
}

void tst_EndToEndRefusedThreads::everyFileDialogAnswersUnderGnome_data() {
    addColumns();
    QTest::newRow("backup") << Command(backup) << QStringList() << true << false;
    QTest::newRow("restore") << Command(restore) << kRestored << true << false;
    QTest::newRow("CSV export") << Command(exportCsv) << QStringList() << true << false;
    QTest::newRow("print to PDF with the chooser")
        << Command(printToPdfWithTheChooser) << QStringList() << true << false;
}

void tst_EndToEndRefusedThreads::everyFileDialogAnswersUnderGnome() {
    sweep(true);
}

void tst_EndToEndRefusedThreads::sweep(bool gnome) {
    QFETCH(Command, command);
    QFETCH(QStringList, added);
    QFETCH(bool, saveFirst);
    QFETCH(bool, weeklyCheck);

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    // GNOME's session: its bus, with dconf and the portal, and its name, by which Qt loads
    // its GTK theme.
    std::unique_ptr<DesktopPortal> portal;
    if (gnome) {
        portal = std::make_unique<DesktopPortal>(desktop);
        QVERIFY2(portal->start(), qPrintable(QStringLiteral("GNOME's session bus: ") + portal->lastError()));
        desktop.setEnvironmentValue(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        desktop.setEnvironmentValue(QStringLiteral("XDG_SESSION_DESKTOP"), QStringLiteral("gnome"));
        desktop.setEnvironmentValue(QStringLiteral("DESKTOP_SESSION"), QStringLiteral("gnome"));
    }
    const QByteArray bank = VaultRecord{"TP1", "1765540000", "Banque", "moi", "pw", kLink, ""}.toElement();
    const QByteArray mail = VaultRecord{"TP1", "1765540000", "Courrier", "moi", "pw", "", ""}.toElement();
    // The weekly update check is off but in its own row, where the last one is long past.
    QVERIFY(makeVaultWith(desktop, kPassword, {bank, mail},
                          {{QStringLiteral("DoubleClick"), true},
                           {QStringLiteral("CheckForUpdates"), weeklyCheck},
                           {QStringLiteral("LastUpdateCheck"), 1.0}}));
    const QString vault = Globale::DataPath;
    Sweep s{desktop, {}, recordOpenedAddresses(desktop), desktop.home() + QStringLiteral("/restaurer.corvanedata")};
    QVERIFY(!s.openedAddresses.isEmpty());
    Globale::ListData = {VaultRecord{"TP1", "1765540000", "Restaur\u00e9e", "moi", "pw", "", ""}.toElement()};
    QVERIFY(Globale::SubSave(s.backupToRestore));
    Globale::DataPath = vault;

    // Every thread the program asks for while the trigger file exists is refused.
    const QString trigger = desktop.home() + QStringLiteral("/refuse-threads");
    const QString refusals = desktop.home() + QStringLiteral("/refused-threads.log");
    desktop.setEnvironmentValue(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSE_THREADS_WHILE"), trigger);
    desktop.setEnvironmentValue(QStringLiteral("CORVANE_REFUSED_THREADS_LOG"), refusals);
    // In the sanitizer build libasan would want to be loaded first.
    const QString asan = qEnvironmentVariable("ASAN_OPTIONS");
    desktop.setEnvironmentValue(QStringLiteral("ASAN_OPTIONS"), (asan.isEmpty() ? QString() : asan + u':') +
                                                                    QStringLiteral("verify_asan_link_order=0"));

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    // From the login window on, every new thread is refused: the program has started.
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kStartWait).isEmpty(), qPrintable(desktop.programOutput()));
    if (gnome)
        QVERIFY2(
            fileText(QStringLiteral("/proc/%1/maps").arg(desktop.programId())).contains(QLatin1String("libqgtk3.so")),
            "Qt did not load its GTK theme under GNOME");
    {
        QFile f(trigger);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    s.main = logInAndSearch(desktop, kPassword, QStringLiteral("zzzz"));
    QVERIFY2(!s.main.isEmpty(), qPrintable(QStringLiteral("login: ") + desktop.lastError() + desktop.programOutput() +
                                           fileText(refusals)));
// A step that went wrong ends the row with what it says, the refused threads and the
// program's output.
#define SWEEP_STEP(step, failure)                                                                                      \
    do {                                                                                                               \
        const QString failed = (failure);                                                                              \
        if (!failed.isEmpty())                                                                                         \
            QFAIL(qPrintable(describe(step, failed, desktop, fileText(refusals))));                                    \
    } while (false)

    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString name = QStringLiteral("Ajout ") + tag;
    // The weekly check comes by itself, soon after the login: it is waited for before the edit.
    if (weeklyCheck)
        SWEEP_STEP(tag, command(s));
    SWEEP_STEP(QStringLiteral("editing"), addRecord(s, name));
    if (!weeklyCheck)
        SWEEP_STEP(tag, command(s));

    QStringList expected = QStringList{QStringLiteral("Banque"), QStringLiteral("Courrier"), name} + added;
    expected.sort();
    const auto saved = [&] {
        QStringList names = designationsInFile();
        names.sort();
        return names == expected;
    };
    if (saveFirst) {
        SWEEP_STEP(QStringLiteral("saving"), desktop.activate(s.main) && desktop.key(QStringLiteral("ctrl+s"))
                                                 ? QString()
                                                 : QStringLiteral("the main window took no key"));
        SWEEP_STEP(QStringLiteral("saving"),
                   DesktopSession::waitUntil(saved, kWait)
                       ? QString()
                       : QStringLiteral("the vault holds ") + designationsInFile().join(u','));
    }
    SWEEP_STEP(QStringLiteral("quitting"), desktop.activate(s.main) && desktop.key(QStringLiteral("ctrl+q"))
                                               ? QString()
                                               : QStringLiteral("the main window took no key"));
    if (!saveFirst)
        SWEEP_STEP(QStringLiteral("quitting"), closeNotice(s, QStringLiteral("the quit")));
    SWEEP_STEP(QStringLiteral("quitting"),
               desktop.waitForExit(kWait) ? QString() : QStringLiteral("the program still runs after the quit"));
#undef SWEEP_STEP
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
    QVERIFY2(saved(), qPrintable(QStringLiteral("the vault holds ") + designationsInFile().join(u',')));

    const QString log = fileText(refusals);
    qInfo("%s: %lld threads refused%s%s", QTest::currentDataTag(), qlonglong(log.count(u'\n')),
          log.isEmpty() ? "" : ", asked by:\n", qPrintable(log));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndRefusedThreads)
#include "tst_EndToEndRefusedThreads.moc"
