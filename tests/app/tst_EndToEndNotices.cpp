#include "TestMain.h"

#include "core/Globale.h"
#include "support/EndToEndKit.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The real program's notices and user guide as the desktop shows them: a save that
// fails is reported under the program's name with the warning picture, never the
// success tick, and the guide's window carries the program's name too (the executable
// is called "corvane").
class tst_EndToEndNotices : public QObject {
    Q_OBJECT
private slots:
    void failedSaveAndGuideCarryTheProgramsName();
};

using namespace EndToEndKit;

void tst_EndToEndNotices::failedSaveAndGuideCarryTheProgramsName() {
    DesktopSession desktop;
    const QString main = startLoggedIn(desktop, QStringLiteral(CORVANE_PROGRAM), QStringLiteral("Bouleau 4"));
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));

    // A folder where the database file should be: nothing can replace it.
    QVERIFY(QFile::remove(Globale::DataPath));
    QVERIFY(QDir().mkpath(Globale::DataPath));
    QVERIFY(desktop.key(QStringLiteral("ctrl+s")));
    const QString notice = waitForMessage(desktop, main);
    QVERIFY2(!notice.isEmpty(), "no notice of the failed save, or not under the program's name");

    // The picture at the notice's left, 64 points at (20, 20): the warning's amber, not
    // the tick's blue.
    int amber = 0, blue = 0;
    QVERIFY(DesktopSession::waitUntil(
        [&] {
            const QImage screen = desktop.screenshot();
            const QRect icon = QRect(20, 20, 64, 64).translated(contentOrigin(desktop, notice));
            amber = blue = 0;
            for (int y = icon.top(); y <= icon.bottom(); ++y) {
                for (int x = icon.left(); x <= icon.right(); ++x) {
                    const QColor c = screen.pixelColor(x, y);
                    if (c.red() > c.blue() + 80 && c.green() > c.blue() + 40)
                        ++amber;
                    else if (c.blue() > c.red() + 60)
                        ++blue;
                }
            }
            return amber > 800;
        },
        kWait));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_failed_save_notice.png"));
    QCOMPARE(blue, 0);
    QVERIFY(desktop.activate(notice));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(QDir().rmdir(Globale::DataPath));

    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("F1")));
    QVERIFY2(!desktop.waitForWindow(QStringLiteral("^QV Corvane - Aide$"), kWait).isEmpty(),
             qPrintable(desktop.lastError()));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_help_window.png"));

    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after its main window closed");
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndNotices)
#include "tst_EndToEndNotices.moc"
