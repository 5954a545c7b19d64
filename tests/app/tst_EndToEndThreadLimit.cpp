#include "TestMain.h"

#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"
#include "support/OwnUser.h"
#include "support/TaskGroup.h"
#include "support/WorkerFailures.h"
#include "ui/GlobaleTexts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

// The real program under a limit on its threads (a process limit set by the administrator,
// or a control group's limit on tasks set by systemd or a container): the record checks,
// the window's thread and Qt's own painting share the few threads there are, and the
// login still reaches a main window that answers. A process limit counts every thread of
// the user and binds no one with root's rights, so the program runs as a user of the
// test's own, whom nothing else on the machine runs as, on a desktop of the test's own.
class tst_EndToEndThreadLimit : public QObject {
    Q_OBJECT
private slots:
    void loginReachesTheMainWindow_data();
    void loginReachesTheMainWindow();
    void tooFewThreadsEndTheStartWithANotice_data();
    void tooFewThreadsEndTheStartWithANotice();
    void idleWindowAnswersOnceNoThreadCanStart();
    void startUnderAControlGroupNeverHangs_data();
    void startUnderAControlGroupNeverHangs();
};

namespace {

using namespace EndToEndKit;

const QString kPassword = QStringLiteral("Cloture 83");

// Enough records for several batches of checks, so that they ask for every core.
QByteArrayList records(int count) {
    QByteArrayList out;
    for (int i = 0; i < count; ++i)
        out << RecordFixtures::element("TP1", QStringLiteral("Compte %1").arg(i), "moi",
                                       QStringLiteral("pw %1").arg(i));
    return out;
}

// Makes a vault in desktop's home and a copy of the program that user may run, and gives
// the home to user; the copy's path, or empty.
QString prepareFor(DesktopSession& desktop, uid_t user) {
    if (!makeVaultWith(desktop, kPassword, records(5000), {{QStringLiteral("CheckForUpdates"), false}}))
        return {};
    // A copy the user can run wherever the build lies (a folder closed to other users).
    const QString program =
        desktop.home() + QStringLiteral("/bin/") + QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName();
    if (!QDir().mkpath(desktop.home() + QStringLiteral("/bin")) ||
        !QFile::copy(QStringLiteral(CORVANE_PROGRAM), program) || !giveToUser(desktop.home(), user))
        return {};
    return program;
}

// Starts program as user; with threads, under a limit of that many threads more than user
// already runs elsewhere, which count against the same limit; with group, in that control
// group, which root moves it into first; as a container, in a group below that one, which
// the program sees through a control-group namespace of its own, with the hierarchy
// mounted anew in it, as container runtimes start a program: its own group is then the
// top of what it sees, and the limit above is out of its sight.
bool launchAs(DesktopSession& desktop, const QString& program, uid_t user, std::optional<int> threads,
              TaskGroup* group = nullptr, bool container = false) {
    const QString id = QString::number(user);
    QStringList args{QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"),
                     QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--")};
    if (threads)
        args << QStringLiteral("prlimit") << QStringLiteral("--nproc=%1").arg(threadsOfUser(user) + *threads)
             << QStringLiteral("--");
    args << program;
    if (group && container) {
        const QString procs = group->makeChild();
        if (procs.isEmpty())
            return false;
        // The namespace's root is the group the shell is in as it unshares; the old mount
        // shows the hierarchy from above it, and is let go in the new mount namespace only.
        const QString mount = group->unified() ? QStringLiteral("mount -t cgroup2 cgroup2 \"$0\"")
                                               : QStringLiteral("mount -t cgroup -o pids pids \"$0\"");
        return desktop.launch(
            QStringLiteral("sh"),
            QStringList{
                QStringLiteral("-c"),
                QStringLiteral("echo $$ > \"$0\" && exec unshare --cgroup --mount --propagation private -- \"$@\""),
                procs, QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("umount -l \"$0\" && ") + mount + QStringLiteral(" && exec \"$@\""), group->hierarchy(),
                QStringLiteral("setpriv")} +
                args);
    }
    if (group)
        return desktop.launch(QStringLiteral("sh"),
                              QStringList{QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\" && exec \"$@\""),
                                          group->procsFile(), QStringLiteral("setpriv")} +
                                  args);
    return desktop.launch(QStringLiteral("setpriv"), args);
}

// Another program in the same control group, of tasks processes that each run one task
// until the test ends.
class OtherProgram {
public:
    OtherProgram(const TaskGroup& group, int tasks) {
        for (int i = 0; i < tasks; ++i) {
            m_processes.push_back(std::make_unique<QProcess>());
            m_processes.back()->start(
                QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("echo $$ > \"$0\" && exec sleep 600"), group.procsFile()});
        }
    }
    ~OtherProgram() {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

// The current row's name as a part of a file name.
QString screenshotName() {
    return QString::fromLatin1(QTest::currentDataTag())
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
}

// Closes the main window with its close box: with nothing to save, that ends the program,
// which only a window that answers does.
void closeAndExpectTheEnd(DesktopSession& desktop, const QString& main, const QString& what) {
    QVERIFY(desktop.activate(main));
    QVERIFY(desktop.key(QStringLiteral("alt+F4")));
    QVERIFY2(desktop.waitForExit(kWait), qPrintable(what + QStringLiteral(":\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
    QCOMPARE(desktop.exitCode(), 0);
}

} // namespace

void tst_EndToEndThreadLimit::loginReachesTheMainWindow_data() {
    QTest::addColumn<int>("threads");
    // Four is the fewest the program runs with: the window's thread, Qt's reader of the
    // display, its thread for the session bus, and one for Qt's painting.
    for (const int threads : {4, 6, 10})
        QTest::addRow("%d threads", threads) << threads;
}

void tst_EndToEndThreadLimit::loginReachesTheMainWindow() {
    QFETCH(int, threads);
    const std::optional<uid_t> user = ownUserId();
    if (!user)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the test runs the program as a "
              "user of its own, which takes root");

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareFor(desktop, *user);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAs(desktop, program, *user, threads), qPrintable(desktop.lastError()));

    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
    // A window that is mapped may still hang in its first paint.
    closeAndExpectTheEnd(desktop, main, QStringLiteral("the program hangs after the login"));
}

void tst_EndToEndThreadLimit::tooFewThreadsEndTheStartWithANotice_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("notice");
    const QString english = QStringLiteral("your account's process limit has been reached");
    // The window's thread, Qt's reader of the display and its thread for the session bus:
    // a notice can be shown, but painting would wait for a thread that never starts.
    QTest::newRow("3 threads, French") << 3 << QStringLiteral("fr") << Globale::Cons_TooFewThreads() << true;
    QTest::newRow("3 threads, English") << 3 << QStringLiteral("en") << english << true;
    // Not even the session bus's thread: no window at all, only a line on the terminal.
    QTest::newRow("2 threads") << 2 << QStringLiteral("en") << english << false;
}

void tst_EndToEndThreadLimit::tooFewThreadsEndTheStartWithANotice() {
    QFETCH(int, threads);
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(bool, notice);
    const std::optional<uid_t> user = ownUserId();
    if (!user)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the test runs the program as a "
              "user of its own, which takes root");

    DesktopSession desktop;
    desktop.setEnvironmentValue(QStringLiteral("LANGUAGE"), language);
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareFor(desktop, *user);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAs(desktop, program, *user, threads), qPrintable(desktop.lastError()));

    if (notice) {
        // The notice has the program's name for its title, as every plain message has.
        const QString box = desktop.waitForWindow(kMainTitle, kWait);
        QVERIFY2(!box.isEmpty(),
                 qPrintable(QStringLiteral("no notice; windows: ") + desktop.windows(QStringLiteral(".")).join(u' ') +
                            u'\n' + desktop.programOutput()));
        QVERIFY(desktop.windows(kLoginTitle).isEmpty());
        QVERIFY(desktop.activate(box));
        desktop.saveScreenshot(
            QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_too_few_threads_%1.png").arg(screenshotName()));
        QVERIFY(desktop.key(QStringLiteral("Return")));
    }
    QVERIFY2(desktop.waitForExit(kWait), qPrintable(QStringLiteral("the start hangs:\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitCode(), 1);
    // What the notice says stays in the session's log, in the user's language.
    QVERIFY2(desktop.programOutput().contains(text), qPrintable(desktop.programOutput()));

    // The start took nothing of the folder: the next one, with room, is the user's, where a
    // program left hanging would have it told "already running".
    QVERIFY2(launchAs(desktop, program, *user, std::nullopt), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kStartWait).isEmpty(), qPrintable(desktop.programOutput()));
    QVERIFY(desktop.killProgram());
}

// Qt's pool lets idle threads go after 30 s; a limit reached later (tightened, or the
// user's other programs holding the last threads for a moment) must not freeze the
// window at its next large paint.
void tst_EndToEndThreadLimit::idleWindowAnswersOnceNoThreadCanStart() {
    const std::optional<uid_t> user = ownUserId();
    if (!user)
        QSKIP("the limit counts every thread of the user: the test runs the program as a user of its own, which "
              "takes root");

    DesktopSession desktop;
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareFor(desktop, *user);
    QVERIFY(!program.isEmpty());
    QVERIFY2(launchAs(desktop, program, *user, std::nullopt), qPrintable(desktop.lastError()));
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));

    QTest::qWait(35000);
    // Set by the user itself: lowering a limit of one's own process takes no privilege, and
    // root may lack the one that changing another user's takes.
    const QString id = QString::number(*user);
    const auto limited = desktop.runTool(
        QStringLiteral("setpriv"),
        {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id, QStringLiteral("--clear-groups"),
         QStringLiteral("--"), QStringLiteral("prlimit"), QStringLiteral("--pid"), QString::number(desktop.programId()),
         QStringLiteral("--nproc=%1:%1").arg(threadsOfUser(*user))});
    QVERIFY2(limited, qPrintable(desktop.lastError()));

    QVERIFY2(searchFor(desktop, main, QStringLiteral("Compte 4242")), qPrintable(desktop.lastError()));
    for (const QSize& size : {QSize(1100, 800), QSize(700, 520)}) {
        QVERIFY(desktop.runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("windowsize"), main, QString::number(size.width()), QString::number(size.height())}));
        QTest::qWait(500);
    }
    closeAndExpectTheEnd(desktop, main, QStringLiteral("the window froze once no thread could start"));
}

// A control group's limit on tasks binds whatever user the program runs as, root too, and
// leaves the process limit as it was, unlimited as a rule: whatever room the group leaves,
// the start shows the login, or says it can't start, within a few seconds, and never waits
// for a thread that could not start.
void tst_EndToEndThreadLimit::startUnderAControlGroupNeverHangs_data() {
    QTest::addColumn<int>("tasks");
    // Tasks another program in the same group runs: they count against the same limit.
    QTest::addColumn<int>("others");
    // Whether the program runs as a container runtime starts it, in a group below the
    // limited one, which its own namespace shows as the top.
    QTest::addColumn<bool>("container");
    QTest::addColumn<QString>("outcome");
    const QString line = QStringLiteral("line"), notice = QStringLiteral("notice"), login = QStringLiteral("login");
    // The window's thread, then Qt's reader of the display: no window can be shown.
    QTest::newRow("1 task") << 1 << 0 << false << line;
    QTest::newRow("2 tasks") << 2 << 0 << false << line;
    // Room for one thread more: a notice, but no painting.
    QTest::newRow("3 tasks") << 3 << 0 << false << notice;
    for (const int tasks : {4, 6, 10, 12, 16})
        QTest::addRow("%d tasks", tasks) << tasks << 0 << false << login;
    QTest::newRow("10 tasks, 8 of another program's") << 10 << 8 << false << line;
    QTest::newRow("11 tasks, 8 of another program's") << 11 << 8 << false << notice;
    QTest::newRow("12 tasks, 8 of another program's") << 12 << 8 << false << login;
    // The limit is out of the program's sight: it tries threads rather than trust the
    // figures it sees, which show none.
    QTest::newRow("container, 2 tasks") << 2 << 0 << true << line;
    QTest::newRow("container, 3 tasks") << 3 << 0 << true << notice;
    for (const int tasks : {4, 6, 8, 10})
        QTest::addRow("container, %d tasks", tasks) << tasks << 0 << true << login;
}

void tst_EndToEndThreadLimit::startUnderAControlGroupNeverHangs() {
    QFETCH(int, tasks);
    QFETCH(int, others);
    QFETCH(bool, container);
    QFETCH(QString, outcome);
    const QString line = QStringLiteral("line"), login = QStringLiteral("login");
    // The user of its own keeps the test's files apart from root's.
    const std::optional<uid_t> user = ownUserId();
    if (!user)
        QSKIP("a control group of the test's own takes root, and so does a user of its own");
    // Made before the desktop, so that it is removed after the program has ended.
    TaskGroup group;
    if (!group.made())
        QSKIP(qPrintable(QStringLiteral("no control group of the test's own can limit the program's tasks here: ") +
                         group.whyNot()));
    if (container) {
        // A machine that is itself a locked-down container may refuse new namespaces even
        // to root.
        QProcess probe;
        probe.start(QStringLiteral("unshare"),
                    {QStringLiteral("--cgroup"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
                     QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("true")});
        if (!probe.waitForFinished(kWait) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP(qPrintable(QStringLiteral("this machine lets the test make no control-group namespace: ") +
                             QString::fromLocal8Bit(probe.readAllStandardError()) + probe.errorString()));
    }
    QVERIFY(group.setMax(tasks));
    // One task each, in the group before the program starts.
    OtherProgram otherProgram(group, others);
    QVERIFY(DesktopSession::waitUntil([&] { return TaskGroup::readNumber(group.currentFile()) == others; }, kWait));

    DesktopSession desktop;
    desktop.setEnvironmentValue(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
    QVERIFY2(desktop.start(), qPrintable(desktop.lastError()));
    const QString program = prepareFor(desktop, *user);
    QVERIFY(!program.isEmpty());
    QElapsedTimer started;
    started.start();
    QVERIFY2(launchAs(desktop, program, *user, std::nullopt, &group, container), qPrintable(desktop.lastError()));

    // A few seconds at most, even for a program built with sanitizers on a busy machine.
    constexpr int kFewSeconds = 15000;
    const QString windows = outcome == login ? kLoginTitle : kMainTitle;
    if (outcome != line) {
        const QString window = desktop.waitForWindow(windows, kFewSeconds);
        QVERIFY2(!window.isEmpty(),
                 qPrintable(QStringLiteral("no window after %1 ms; windows: %2\n%3")
                                .arg(started.elapsed())
                                .arg(desktop.windows(QStringLiteral(".")).join(u' '), desktop.programOutput())));
        if (outcome == login) {
            QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
            const QString main = desktop.waitForWindow(kMainTitle, kWait);
            QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError()));
            closeAndExpectTheEnd(desktop, main, QStringLiteral("the program hangs after the login"));
            return;
        }
        QVERIFY(desktop.windows(kLoginTitle).isEmpty());
        QVERIFY(desktop.activate(window));
        desktop.saveScreenshot(
            QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_too_few_threads_%1.png").arg(screenshotName()));
        QVERIFY(desktop.key(QStringLiteral("Return")));
    }
    QVERIFY2(desktop.waitForExit(kFewSeconds),
             qPrintable(QStringLiteral("the start hangs:\n") + desktop.programOutput()));
    QCOMPARE(desktop.exitCode(), 1);
    // The group's limit is what was met, where the program can see it; in a container it
    // can only say that the system refused.
    const QString met = container ? QStringLiteral("though no known limit has been reached")
                                  : QStringLiteral("its control group's task limit has been reached");
    QVERIFY2(desktop.programOutput().contains(met), qPrintable(desktop.programOutput()));

    // The start took nothing of the folder: the next one, out of the group, reaches the login.
    QVERIFY2(launchAs(desktop, program, *user, std::nullopt), qPrintable(desktop.lastError()));
    QVERIFY2(!desktop.waitForWindow(kLoginTitle, kStartWait).isEmpty(), qPrintable(desktop.programOutput()));
    QVERIFY(desktop.killProgram());
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndThreadLimit)
#include "tst_EndToEndThreadLimit.moc"
