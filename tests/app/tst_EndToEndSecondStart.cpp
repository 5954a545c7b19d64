#include "TestMain.h"

#include "support/EndToEndKit.h"
#include "support/RecordFixtures.h"
#include "ui/GlobaleTexts.h"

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
#include <sys/types.h>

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
    void secondStartRefusedAThreadStillBringsTheFirstForward_data();
    void secondStartRefusedAThreadStillBringsTheFirstForward();
};

using namespace EndToEndKit;

namespace {

const QString kPassword = QStringLiteral("Sorbier 12");
const QString kLockName = QStringLiteral("Corvane.lock");
// The threads a second start asks for before it reaches the first copy, at least.
constexpr int kSecondStartThreads = 8;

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

// How a second start of the program, in environment, ended.
struct SecondStart {
    bool ended = false;
    int exitCode = -1; // -1 unless it ended normally
    QString output;
    // Its login window while it ran: the copy that would save over the first one's records.
    bool login = false;
};

SecondStart startSecond(DesktopSession& desktop, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(desktop.home());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process.start(QStringLiteral(CORVANE_PROGRAM));
    SecondStart result;
    if (!process.waitForStarted(kWait))
        return result;
    result.ended = process.waitForFinished(kWait);
    result.output = QString::fromLocal8Bit(process.readAll());
    result.login = !desktop.windows(kLoginTitle).isEmpty();
    if (!result.ended) {
        process.kill();
        process.waitForFinished();
    }
    if (result.ended && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    return result;
}

bool makeVault(DesktopSession& desktop) {
    // No update check: it would write the settings file while the test watches it.
    return makeVaultWith(desktop, kPassword, {RecordFixtures::element("TP1", "Alpha", "ann", "pw1")},
                         {{QStringLiteral("CheckForUpdates"), false}});
}

// The first copy on a fresh desktop and vault, logged in: its main window, or an empty
// text when it did not come (desktop.lastError() and its output say why).
QString firstCopyLoggedIn(DesktopSession& desktop) {
    if (!desktop.start() || !makeVault(desktop) || !desktop.launch(QStringLiteral(CORVANE_PROGRAM)) ||
        !logIn(desktop, kPassword))
        return {};
    return desktop.waitForWindow(kMainTitle, kWait);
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
    const QString main = firstCopyLoggedIn(desktop);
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

    const SecondStart second = startSecond(desktop, desktop.environment());
    QVERIFY2(second.ended, qPrintable(QStringLiteral("the second start still runs%1; its output:\n%2")
                                          .arg(second.login ? QStringLiteral(" with its own login window") : QString(),
                                               second.output)));
    QCOMPARE(second.exitCode, 0);
    QVERIFY(!second.login);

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

void tst_EndToEndSecondStart::secondStartRefusedAThreadStillBringsTheFirstForward_data() {
    // The Nth thread the second start asks for is refused: the session bus's, X11's
    // event reader, the painting threads, and what comes after them.
    QTest::addColumn<int>("n");
    // Whether the first copy answers; one that doesn't (busy, here stopped) holds the
    // folder all the same, and the second start says that the program runs.
    QTest::addColumn<bool>("answers");
    for (int n = 1; n <= kSecondStartThreads; ++n)
        QTest::addRow("thread %d refused", n) << n << true;
    for (int n = 1; n <= 2; ++n)
        QTest::addRow("thread %d refused, the first copy not answering", n) << n << false;
}

void tst_EndToEndSecondStart::secondStartRefusedAThreadStillBringsTheFirstForward() {
    // A second start that the system refuses a thread is still a second start: the first
    // copy comes to the front, and the second ends with 0, never saying that the program
    // can't start while it runs.
    QFETCH(int, n);
    QFETCH(bool, answers);
    DesktopSession desktop;
    const QString main = firstCopyLoggedIn(desktop);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), main}));
    QVERIFY2(desktop.waitForWindowGone(kMainTitle, kWait), qPrintable(desktop.lastError()));
    const QString folder = dataFolder(desktop);
    const QStringList before = folderState(folder);

    const QString refused = desktop.home() + QStringLiteral("/refused-threads.log");
    QProcessEnvironment environment = desktop.environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
    environment.insert(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString::number(n));
    environment.insert(QStringLiteral("CORVANE_REFUSED_THREADS_LOG"), refused);
    // In the sanitizer build libasan would want to be loaded first.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
    if (!answers)
        QVERIFY(::kill(pid_t(desktop.programId()), SIGSTOP) == 0);
    const SecondStart second = startSecond(desktop, environment);
    if (!answers)
        ::kill(pid_t(desktop.programId()), SIGCONT);
    QFile log(refused);
    QVERIFY2(
        log.open(QIODevice::ReadOnly) && !log.readAll().isEmpty(),
        qPrintable(
            QStringLiteral("thread %1 was never asked for; the second start said:\n%2").arg(n).arg(second.output)));
    QVERIFY2(second.ended, qPrintable(QStringLiteral("the second start still runs; it said:\n") + second.output));
    QVERIFY2(
        second.exitCode == 0,
        qPrintable(
            QStringLiteral("the second start ended with %1; it said:\n%2").arg(second.exitCode).arg(second.output)));
    QVERIFY2(!second.output.contains(QStringLiteral("ne peut pas d\u00e9marrer")), qPrintable(second.output));
    QVERIFY(!second.login);
    QVERIFY(desktop.programRunning());
    if (!answers) {
        QVERIFY2(second.output.contains(Globale::Cons_AlreadyRunning()), qPrintable(second.output));
        QCOMPARE(folderState(folder), before);
        return;
    }
    QVERIFY2(DesktopSession::waitUntil(
                 [&] { return desktop.windows(kMainTitle).contains(main) && activeWindow(desktop) == main; }, kWait),
             qPrintable(QStringLiteral("the first copy's window did not come forward; the second start said:\n") +
                        second.output));
    QCOMPARE(folderState(folder), before);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndSecondStart)
#include "tst_EndToEndSecondStart.moc"
