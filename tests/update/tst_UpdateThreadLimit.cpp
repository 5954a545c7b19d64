#include "ConnectTestProxy.h"
#include "HttpsTestServer.h"
#include "TestMain.h"
#include "UpdateFixtures.h"
#include "support/OwnUser.h"
#include "support/ScriptedMessages.h"
#include "support/TaskGroup.h"
#include "support/WorkerFailures.h"

#include "core/PaintingThreads.h"
#include "core/WorkerThread.h"

#include "ui/GlobaleTexts.h"
#include "ui/SessionBusThread.h"
#include "ui/UrlOpener.h"
#include "update/QVUpdate.h"
#include "update/WinUpdates.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

// The update check of a program whose user is at, or near, their limit on threads (a
// process limit set by the administrator, a container's): Qt's network access starts
// threads of its own for a request, and the check must fail the ordinary way when they
// can't start, never end the program. The check runs in a process of its own, as a user
// id nothing else on the machine uses, so that the process limit counts that process
// alone, or alone in a control group under a task limit; it reaches the test's feed
// through a proxy given the usual way, so the system's proxy settings are looked up as
// in the field.
class tst_UpdateThreadLimit : public QObject {
    Q_OBJECT
private slots:
    void checkUnderThreadLimit_data();
    void checkUnderThreadLimit();
};

namespace {

const char* const kHelperOption = "--check-with-thread-room";
const QString kFeedPath = QUrl(QStringLiteral(CORVANE_UPDATE_FEED_URL)).path();

// The installer's address, on the feed's host.
QString installerLink() {
    QUrl link(QStringLiteral(CORVANE_UPDATE_FEED_URL));
    link.setPath(QStringLiteral("/corvane/c.deb"));
    return link.toString();
}

// Lets this process start room threads more than it runs now, and no more: under the
// process limit of its user (who runs nothing else), or, with a control group's files, as
// the only member of that group, under its task limit.
bool limitThreads(int room, const QString& groupProcs, const QString& groupMax) {
    if (groupProcs.isEmpty()) {
        const rlim_t threads = rlim_t(threadsOfUser(::geteuid()) + room);
        const rlimit limit{threads, threads};
        return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
    }
    return TaskGroup::writeTo(groupProcs, QByteArray::number(::getpid())) &&
           TaskGroup::writeTo(groupMax, QByteArray::number(ThreadsOfThisProcess() + room));
}

// In the helper process: the release-notes window's Install with room threads more than
// the process runs now; prints what the window says and whether a file was left.
int installWithThreadRoom(int room, const QString& groupProcs, const QString& groupMax) {
    UrlOpener::setForTests([](const QString&) { return false; });
    WinUpdates* window = WinUpdates::instance();
    window->Display(UpdateFixtures::release(QStringLiteral("040301"), installerLink()), 0);
    if (!limitThreads(room, groupProcs, groupMax))
        return groupProcs.isEmpty() ? kNoThreadLimit : kNoTaskGroup;
    window->ButtonInstall->click();
    const QDeadlineTimer deadline(90000);
    while (window->LabelInfo->text() == Globale::Cons_Downloading() && !deadline.hasExpired())
        QTest::qWait(20);
    std::printf("info=%s file=%d install=%d\n", qPrintable(window->LabelInfo->text()),
                int(!window->InstallerFile().isEmpty() && QFile::exists(window->InstallerFile())),
                int(window->ButtonInstall->isEnabled()));
    std::fflush(stdout);
    return 0;
}

// In the helper process: one check, started by the user or by the weekly timer, or the
// installer's download, with room threads more than the process runs now; prints what
// came of it.
int checkWithThreadRoom(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 5)
        return 2;
    // The program keeps its painting threads and starts the session bus's thread at its
    // start: the window that offers a release needs no thread of its own.
    if (PaintingThreads::Keep() != PaintingThreads::Kept::Enough || !SessionBusThread::start())
        return 4;
    const bool userAsked = qstrcmp(argv[2], "user") == 0;
    const int room = QByteArray(argv[3]).toInt();
    const QString groupProcs = argc > 6 ? QString::fromLocal8Bit(argv[5]) : QString();
    const QString groupMax = argc > 6 ? QString::fromLocal8Bit(argv[6]) : QString();
    QVUpdate::Init(UpdateFixtures::kBundle);
    QVUpdate::setTrustedCertificatesForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[4])));
    // A feed reached directly, by a name this machine looks up itself.
    if (const QString direct = qEnvironmentVariable("CORVANE_DIRECT_FEED"); !direct.isEmpty())
        QVUpdate::setFeedAddressForTests(direct);
    ScriptedMessages messages;
    if (qstrcmp(argv[2], "install") == 0)
        return installWithThreadRoom(room, groupProcs, groupMax);

    if (!limitThreads(room, groupProcs, groupMax))
        return groupProcs.isEmpty() ? kNoThreadLimit : kNoTaskGroup;
    QVUpdate::CheckUpdate(userAsked);
    // A request on its way; a check that could not start has already failed.
    const bool started = QVUpdate::Checking();
    const QDeadlineTimer deadline(90000);
    while (QVUpdate::Checking() && !deadline.hasExpired())
        QTest::qWait(20);

    QStringList shown;
    for (const ScriptedMessages::Shown& s : messages.shown)
        shown << s.method;
    std::printf("started=%d checking=%d window=%d shown=%s\n", int(started), int(QVUpdate::Checking()),
                int(WinUpdates::existing() && WinUpdates::existing()->isVisible()), qPrintable(shown.join(u',')));
    std::fflush(stdout);
    return 0;
}

} // namespace

void tst_UpdateThreadLimit::checkUnderThreadLimit_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("taskLimit");
    QTest::addColumn<QString>("outcome");

    // Without room for the threads of a request, the user hears that the check failed and
    // the weekly check says nothing; the program goes on either way.
    const QString user = QStringLiteral("user");
    const QString weekly = QStringLiteral("weekly");
    const QString install = QStringLiteral("install");
    // A check needs one thread: the network access's transfer thread (the proxy is read
    // from the environment and its address needs no lookup). Without room for it, the
    // user hears that the check failed and the weekly check says nothing; the program
    // goes on either way.
    QTest::newRow("user, no thread") << user << 0 << false << "started=0 checking=0 window=0 shown=UpdateFailed";
    QTest::newRow("weekly, no thread") << weekly << 0 << false << "started=0 checking=0 window=0 shown=";
    // With room for exactly that thread, or more, the same check reaches the feed
    // through the proxy and offers the release.
    QTest::newRow("user, the one thread") << user << 1 << false << "started=1 checking=0 window=1 shown=";
    QTest::newRow("weekly, the one thread") << weekly << 1 << false << "started=1 checking=0 window=1 shown=";
    QTest::newRow("user, room") << user << 8 << false << "started=1 checking=0 window=1 shown=";
    QTest::newRow("weekly, room") << weekly << 8 << false << "started=1 checking=0 window=1 shown=";
    // A feed reached directly needs its name looked up first, on a thread of the check's
    // own, which it lets go before the transfer thread starts: one thread of room still.
    QTest::newRow("direct: user, no thread")
        << "direct user" << 0 << false << "started=0 checking=0 window=0 shown=UpdateFailed";
    QTest::newRow("direct: user, the one thread")
        << "direct user" << 1 << false << "started=1 checking=0 window=1 shown=";
    // The installer's download says that the network failed, as for any network error,
    // leaves no file behind, and can be tried again.
    const QString failed =
        QStringLiteral("info=Error: %1 file=0 install=1").arg(int(QNetworkReply::TemporaryNetworkFailureError));
    QTest::newRow("install, no thread") << install << 0 << false << failed;
    QTest::newRow("install, the one thread")
        << install << 1 << false << "info=ChecksumError: please try again. file=0 install=1";
    // The same under a control group's task limit (as systemd's TasksMax= and container
    // runtimes set), which the process limit knows nothing of.
    QTest::newRow("task limit: user, no thread")
        << user << 0 << true << "started=0 checking=0 window=0 shown=UpdateFailed";
    QTest::newRow("task limit: weekly, no thread") << weekly << 0 << true << "started=0 checking=0 window=0 shown=";
    QTest::newRow("task limit: install, no thread") << install << 0 << true << failed;
    QTest::newRow("task limit: user, the one thread") << user << 1 << true << "started=1 checking=0 window=1 shown=";
}

void tst_UpdateThreadLimit::checkUnderThreadLimit() {
    QFETCH(QString, kind);
    // "direct user": the user's check of a feed reached without a proxy.
    const bool direct = kind.startsWith(QLatin1String("direct "));
    if (direct)
        kind = kind.mid(7);
    QFETCH(int, room);
    QFETCH(bool, taskLimit);
    QFETCH(QString, outcome);
    if (::geteuid() != 0)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the check runs as a user id of its "
              "own, which takes root");

    HttpsTestServer server;
    QVERIFY2(server.ok(), "the loopback HTTPS server could not be set up (is the openssl command installed?)");
    HttpsTestServer::Response newer;
    newer.body = UpdateFixtures::feed({UpdateFixtures::release(QStringLiteral("040301"))});
    server.serve(kFeedPath, newer);
    HttpsTestServer::Response installer;
    installer.body = "not the installer";
    server.serve(QUrl(installerLink()).path(), installer);
    ConnectTestProxy proxy(server.port());
    QVERIFY(proxy.ok());

    const std::optional<uid_t> uid = ownUserId();
    QVERIFY2(uid, "no free user id found");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString program = home.filePath(QStringLiteral("check"));
    const QString authority = home.filePath(QStringLiteral("authority.pem"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    QFile pem(authority);
    QVERIFY(pem.open(QIODevice::WriteOnly));
    for (const QSslCertificate& certificate : server.authority())
        pem.write(certificate.toPem());
    pem.close();
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A task limit binds root too: the check then runs as root, in a group of its own.
    std::optional<TaskGroup> group;
    if (taskLimit) {
        group.emplace();
        if (!group->made())
            QSKIP(qPrintable(QStringLiteral("this system lets the test make no control group with a task limit: ") +
                             group->whyNot()));
    } else {
        QVERIFY(giveToUser(home.path(), *uid));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith(QLatin1String("XDG_")) || name.contains(QLatin1String("proxy"), Qt::CaseInsensitive) ||
            name.startsWith(QLatin1String("DBUS_")) || name == QLatin1String("DISPLAY"))
            env.remove(name);
    }
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (direct)
        env.insert(QStringLiteral("CORVANE_DIRECT_FEED"),
                   QStringLiteral("https://localhost:%1%2").arg(server.port()).arg(kFeedPath));
    else
        env.insert(QStringLiteral("https_proxy"), proxy.address());
    QProcess check;
    check.setProcessEnvironment(env);
    check.setWorkingDirectory(home.path());
    const QString user = QString::number(*uid);
    const QStringList helper{program, QString::fromLatin1(kHelperOption), kind, QString::number(room), authority};
    if (taskLimit)
        check.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--")} +
                                                   helper + QStringList{group->procsFile(), group->maxFile()});
    else
        check.start(QStringLiteral("setpriv"),
                    QStringList{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                                QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=KILL"),
                                QStringLiteral("--")} +
                        helper);
    QVERIFY2(check.waitForStarted(), qPrintable(check.errorString()));
    // The server and the proxy answer from this process's event loop meanwhile.
    QTRY_VERIFY_WITH_TIMEOUT(check.state() == QProcess::NotRunning, 120000);

    const QString output = QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
    const QString errors = QString::fromLocal8Bit(check.readAllStandardError());
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == kNoThreadLimit)
        QSKIP("this system sets no limit on the threads of a user");
    if (check.exitStatus() == QProcess::NormalExit && check.exitCode() == kNoTaskGroup)
        QSKIP("the check could not be moved into the control group or be given its task limit there");
    QVERIFY2(check.exitStatus() == QProcess::NormalExit && check.exitCode() == 0,
             qPrintable(QStringLiteral("the program ended (%1 %2): %3")
                            .arg(check.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal")
                                                                           : QStringLiteral("exit code"))
                            .arg(check.exitCode())
                            .arg(errors)));
    QCOMPARE(output, outcome);
    const bool reached = outcome.contains(QLatin1String("window=1")) || outcome.contains(QLatin1String("Checksum"));
    // Nothing was asked of the network where its threads could not start.
    const QString path = kind == QLatin1String("install") ? QUrl(installerLink()).path() : kFeedPath;
    QCOMPARE(server.requests, reached ? QStringList{path} : QStringList());
    // The system's proxy settings were followed to the build's feed host.
    QCOMPARE(proxy.tunnels, reached && !direct ? QStringList{QUrl(QStringLiteral(CORVANE_UPDATE_FEED_URL)).host() +
                                                             QStringLiteral(":443")}
                                               : QStringList());
}

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_UpdateThreadLimit, kHelperOption, checkWithThreadRoom)
#include "tst_UpdateThreadLimit.moc"
