#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/OpenWatch.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

// A pipe at the settings file's name, as a mistaken script or another program may leave
// it: the real program starts on its default settings as with a damaged settings file,
// and opening the pipe would wait for a writer that never comes, with the program's
// lock held. It reaches its login, answers a second start, and at its end puts its
// settings file in the pipe's place without ever opening the pipe.
class tst_EndToEndSettingsPipe : public QObject {
    Q_OBJECT
private slots:
    void pipeAtTheSettingsNameIsPassedOver();
};

using namespace EndToEndKit;

namespace {
const QString kPassword = QStringLiteral("Sorbier 12");
} // namespace

void tst_EndToEndSettingsPipe::pipeAtTheSettingsNameIsPassedOver() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop, kPassword));
    const QString settings = dataFolder(desktop) + QStringLiteral("/Configurations.plist");
    QFile::remove(settings);
    QCOMPARE(::mkfifo(QFile::encodeName(settings).constData(), 0600), 0);
    const OpenWatch watch(settings);
    QVERIFY(watch.watching());

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    const QString login = desktop.waitForWindow(kLoginTitle, kStartWait);
    QVERIFY2(!login.isEmpty(),
             qPrintable(QStringLiteral("no login window; the program's output:\n") + desktop.programOutput()));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_settings_pipe_login.png"));

    // A second start finds the first one answering: it brings the login forward and ends,
    // instead of saying that a program is already running and waiting on that message.
    QProcess second;
    second.setProcessEnvironment(desktop.environment());
    second.setWorkingDirectory(desktop.home());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    const auto endSecond = qScopeGuard([&] {
        second.kill();
        second.waitForFinished();
    });
    second.start(QStringLiteral(CORVANE_PROGRAM));
    QVERIFY(second.waitForStarted(kWait));
    const bool ended = second.waitForFinished(kWait);
    QVERIFY2(ended, qPrintable(QStringLiteral("the second start still runs; windows named like the program: %1")
                                   .arg(desktop.windows(QStringLiteral("Corvane")).join(u' '))));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(desktop.windows(kLoginTitle), QStringList{login});
    QVERIFY2(DesktopSession::waitUntil([&] { return activeWindow(desktop) == login; }, kWait),
             qPrintable(QStringLiteral("active window %1, login window %2").arg(activeWindow(desktop), login)));

    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_settings_pipe_main.png"));
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("ctrl+q")));
    QVERIFY2(desktop.waitForExit(kWait), "the program still runs after quitting");
    QCOMPARE(desktop.exitCode(), 0);

    QVERIFY2(!watch.touched(), "the program opened the pipe at the settings file's name");
    QVERIFY(QFileInfo(settings).isFile());
    QFile written(settings);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("<key>MainWidth</key>"));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSettingsPipe)
#include "tst_EndToEndSettingsPipe.moc"
