#include "TestMain.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "support/EndToEndKit.h"

#include <QTest>

// The real program on a private desktop: Ctrl+N opens the record editor drawn on the
// screen with the keyboard in its designation field, so that the user types the new
// record's name at once, without a click or a Tab, and Return adds it.
class tst_EndToEndEditorOpen : public QObject {
    Q_OBJECT
private slots:
    void newRecordEditorTakesTheKeyboard();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Peuplier 7");

QString shot(const QString& name) {
    return QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_editor_open_%1.png").arg(name);
}

// The share of black pixels in the window's content as the screen shows it: a window
// mapped but never drawn stays black.
double blackShare(DesktopSession& desktop, const QString& window) {
    const QRect geo = desktop.geometry(window);
    const QImage screen = desktop.screenshot();
    if (screen.isNull() || geo.isEmpty())
        return 1.0;
    int black = 0;
    int total = 0;
    for (int y = geo.top(); y <= geo.bottom(); y += 4) {
        for (int x = geo.left(); x <= geo.right(); x += 4) {
            ++total;
            black += screen.pixelColor(x, y) == QColor(Qt::black);
        }
    }
    return double(black) / total;
}

} // namespace

void tst_EndToEndEditorOpen::newRecordEditorTakesTheKeyboard() {
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), kPassword);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    QVERIFY(desktop.key(QStringLiteral("ctrl+n")));
    const QString editor = desktop.waitForWindow(kEditorTitle, kWait);
    QVERIFY2(!editor.isEmpty(), qPrintable(desktop.lastError()));
    // Nothing but the window manager gives the editor the focus: no click, no activation.
    QVERIFY2(DesktopSession::waitUntil(
                 [&] {
                     const auto focus = desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
                     return focus && focus->trimmed() == editor;
                 },
                 kWait),
             "the new editor never got the focus");

    QVERIFY2(DesktopSession::waitUntil([&] { return blackShare(desktop, editor) < 0.1; }, kWait),
             "the screen shows the editor's content black");
    desktop.saveScreenshot(shot(QStringLiteral("opened")));

    QVERIFY(desktop.type(QStringLiteral("Tilleul")));
    desktop.saveScreenshot(shot(QStringLiteral("typed")));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY2(desktop.waitForWindowGone(kEditorTitle, kWait), "Return did not add the typed record");
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after saving and quitting");

    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QStringList designations;
    for (const QByteArray& element : std::as_const(Globale::ListData))
        designations << VaultRecord::fromElement(element).Designation;
    QVERIFY2(designations.contains(QStringLiteral("Tilleul")), qPrintable(designations.join(u", ")));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndEditorOpen)
#include "tst_EndToEndEditorOpen.moc"
