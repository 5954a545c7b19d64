#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

// Two starts of the real program on one data folder. Two copies would each save the
// records they loaded and drop what the other had saved, so the second start only brings
// the first one's window to the front and ends, leaving the database and the settings
// file as they were. A program killed outright leaves its lock file behind; the next
// start takes the folder over instead of locking the user out.
class tst_EndToEndSecondStart : public QObject {
    Q_OBJECT
private slots:
    void secondStartBringsTheFirstForwardAndEnds_data();
    void secondStartBringsTheFirstForwardAndEnds();
    void lockOfAKilledProgramDoesNotLockTheUserOut();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Sorbier 12");
const QString kLockName = QStringLiteral("Corvane.lock");

// Each file of the folder the program writes, with its bytes and time of change.
QStringList folderState(const QString& folder) {
    QStringList state;
    for (const char* name : {"CorvaneDB", "Configurations.plist"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly)) {
            state << QLatin1String(name) + QStringLiteral(" missing");
            continue;
        }
        const QByteArray digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        state << QStringLiteral("%1 %2 %3")
                     .arg(QLatin1String(name), QString::fromLatin1(digest),
                          QFileInfo(file).fileTime(QFileDevice::FileModificationTime).toString(Qt::ISODateWithMs));
    }
    return state;
}

bool makeVault(DesktopSession& desktop) {
    // No update check: it would write the settings file while the test watches it.
    return makeVaultWith(desktop, kPassword, {RecordFixtures::element("TP1", "Alpha", "ann", "pw1")},
                         {{QStringLiteral("CheckForUpdates"), false}});
}

} // namespace

void tst_EndToEndSecondStart::secondStartBringsTheFirstForwardAndEnds_data() {
    QTest::addColumn<QString>("hiddenBy");
    QTest::newRow("main window minimised") << QStringLiteral("minimise");
    QTest::newRow("another program's window in front") << QStringLiteral("other program");
}

void tst_EndToEndSecondStart::secondStartBringsTheFirstForwardAndEnds() {
    QFETCH(QString, hiddenBy);
    if (hiddenBy == QLatin1String("other program") &&
        QStandardPaths::findExecutable(QStringLiteral("xmessage")).isEmpty())
        QSKIP("xmessage is not installed (scripts/setup installs it)");
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop));
    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.activate(main));

    QProcess other;
    const auto endOther = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
    });
    if (hiddenBy == QLatin1String("minimise")) {
        QVERIFY(desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main}));
        QVERIFY2(desktop.waitForWindowGone(kMainTitle, kWait), qPrintable(desktop.lastError()));
    } else {
        // Placed over the main window, and the active one.
        other.setProcessEnvironment(desktop.environment());
        other.start(QStringLiteral("xmessage"),
                    {QStringLiteral("-name"), QStringLiteral("other"), QStringLiteral("-geometry"),
                     QStringLiteral("600x400+0+0"), QStringLiteral("Another program")});
        QVERIFY(other.waitForStarted());
        const QString otherWindow = desktop.waitForWindow(QStringLiteral("^other$|^xmessage$"), kWait);
        QVERIFY2(!otherWindow.isEmpty(), qPrintable(desktop.lastError()));
        QVERIFY(desktop.activate(otherWindow));
    }
    QVERIFY(activeWindow(desktop) != main);
    const QString folder = dataFolder(desktop);
    const QStringList before = folderState(folder);

    QProcess second;
    second.setProcessEnvironment(desktop.environment());
    second.setWorkingDirectory(desktop.home());
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    second.start(QStringLiteral(CORVANE_PROGRAM));
    QVERIFY(second.waitForStarted(kWait));
    const bool ended = second.waitForFinished(kWait);
    const QString secondOutput = QString::fromLocal8Bit(second.readAll());
    // A second login window is the copy that would save over the first one's records.
    const bool secondLogin = !desktop.windows(kLoginTitle).isEmpty();
    if (!ended) {
        second.kill();
        second.waitForFinished();
    }
    QVERIFY2(ended, qPrintable(QStringLiteral("the second start still runs%1; its output:\n%2")
                                   .arg(secondLogin ? QStringLiteral(" with its own login window") : QString(),
                                        secondOutput)));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(!secondLogin);

    // The first copy runs on, its window visible again and in front (of the other
    // program's window too, which is still open).
    QVERIFY(desktop.programRunning());
    QVERIFY2(DesktopSession::waitUntil(
                 [&] { return desktop.windows(kMainTitle).contains(main) && activeWindow(desktop) == main; }, kWait),
             qPrintable(QStringLiteral("active window %1, main window %2").arg(activeWindow(desktop), main)));
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_second_start_%1.png")
                               .arg(QString(hiddenBy).replace(QLatin1Char(' '), QLatin1Char('_'))));
    QCOMPARE(folderState(folder), before);
}

void tst_EndToEndSecondStart::lockOfAKilledProgramDoesNotLockTheUserOut() {
    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    QVERIFY(makeVault(desktop));
    const QString lockFile = dataFolder(desktop) + QLatin1Char('/') + kLockName;

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kStartWait).isEmpty(),
             qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(QFileInfo::exists(lockFile), "the running program holds no lock in its data folder");
    QVERIFY(desktop.killProgram());
    QVERIFY2(QFileInfo::exists(lockFile), "the killed program took its lock file away");

    QVERIFY2(desktop.launch(QStringLiteral(CORVANE_PROGRAM)), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(!desktop.waitForWindow(kMainTitle, kWait).isEmpty(),
             qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(QFileInfo::exists(lockFile));
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSecondStart)
#include "tst_EndToEndSecondStart.moc"
