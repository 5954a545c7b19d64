#include "ConnectTestProxy.h"
#include "HttpsTestServer.h"
#include "TestMain.h"
#include "UpdateFixtures.h"
#include "support/ScriptedMessages.h"

#include "core/PaintingThreads.h"
#include "core/QVConfig.h"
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
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// The update check and the installer's download when the system refuses one thread
// start, any one: another program of the user may take the last thread at any moment,
// so no look beforehand can rule a refusal out. Each run refuses the Nth thread that
// starts from the moment just before the check (or the download), for every N until a
// run no longer gets that far; every run must end soundly, and promptly. The check runs
// in a process of its own, with the test's thread refuser loaded.
class tst_UpdateRefusedThreads : public QObject {
    Q_OBJECT
private slots:
    void everyRefusedThreadEndsSoundly_data();
    void everyRefusedThreadEndsSoundly();
};

namespace {

const char* const kHelperOption = "--check-refusing-a-thread";
const QString kFeedPath = QUrl(QStringLiteral(CORVANE_UPDATE_FEED_URL)).path();
const QString kInstallerPath = QStringLiteral("/corvane/c.deb");
// Far more than a sound run takes, far less than the network's stall timeout.
constexpr int kPatienceMs = 15000;

// In the helper process: argv[2] the kind (user, weekly, install), argv[3] the
// authority's file, argv[4] the feed's address ("-": the build's), argv[5] the file
// whose making starts the count. Prints what came of the check, and of a second one
// (whose threads are no longer refused).
int checkRefusingAThread(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    // The program keeps its painting threads and starts the session bus's thread at its
    // start, long before any check.
    if (PaintingThreads::Keep() != PaintingThreads::Kept::Enough || !SessionBusThread::start())
        return 4;
    const QString kind = QString::fromLatin1(argv[2]);
    const QString feed = QString::fromLocal8Bit(argv[4]);
    QVConfig::Init(QDir::home().filePath(QStringLiteral("Configurations.plist")));
    QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, 1.0);
    QVUpdate::Init(UpdateFixtures::kBundle);
    QVUpdate::setTrustedCertificatesForTests(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3])));
    if (feed != QLatin1String("-"))
        QVUpdate::setFeedAddressForTests(feed);
    ScriptedMessages messages;
    UrlOpener::setForTests([](const QString&) { return false; });
    QFile from(QString::fromLocal8Bit(argv[5]));
    const QDeadlineTimer deadline(kPatienceMs);

    if (kind == QLatin1String("install")) {
        QUrl link(QVUpdate::FeedAddress());
        link.setPath(kInstallerPath);
        WinUpdates* window = WinUpdates::instance();
        window->Display(UpdateFixtures::release(QStringLiteral("040301"), link.toString()), 0);
        if (!from.open(QIODevice::WriteOnly))
            return 3;
        window->ButtonInstall->click();
        while (window->LabelInfo->text() == Globale::Cons_Downloading() && !deadline.hasExpired())
            QTest::qWait(5);
        const QString first = window->LabelInfo->text().section(u':', 0, 0);
        const bool enabled = window->ButtonInstall->isEnabled();
        const bool file = !window->InstallerFile().isEmpty() && QFile::exists(window->InstallerFile());
        // Pressed again, with no thread refused now, Install fetches the installer.
        QString again;
        if (enabled) {
            QTest::qWait(20);
            window->ButtonInstall->click();
            while (window->LabelInfo->text() == Globale::Cons_Downloading() && !deadline.hasExpired())
                QTest::qWait(5);
            again = window->LabelInfo->text().section(u':', 0, 0);
        }
        std::printf("info=%s install=%d file=%d again=%s\n", qPrintable(first), int(enabled), int(file),
                    qPrintable(again));
    } else {
        if (!from.open(QIODevice::WriteOnly))
            return 3;
        QVUpdate::CheckUpdate(kind == QLatin1String("user"));
        while (QVUpdate::Checking() && !deadline.hasExpired())
            QTest::qWait(5);
        QStringList shown;
        for (const ScriptedMessages::Shown& s : messages.shown)
            shown << s.method;
        const bool stamped = QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck) > 1.0;
        // The next check, with no thread refused now, goes out: nothing of the refused
        // one is left in its way.
        const bool checking = QVUpdate::Checking();
        QTest::qWait(20);
        QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, 1.0);
        QVUpdate::CheckUpdate(false);
        while (QVUpdate::Checking() && !deadline.hasExpired())
            QTest::qWait(5);
        std::printf("checking=%d window=%d shown=%s stamped=%d again=%d\n", int(checking),
                    int(WinUpdates::existing() && WinUpdates::existing()->isVisible()), qPrintable(shown.join(u',')),
                    int(stamped), int(QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck) > 1.0));
    }
    std::fflush(stdout);
    // The program ends this way too, waiting for no thread.
    std::_Exit(0);
}

// What a run printed, and how it ended.
struct Run {
    bool ended = false;
    bool crashed = false;
    int exitCode = -1;
    QString output;
    QString errors;
    int counted = 0;
};

} // namespace

void tst_UpdateRefusedThreads::everyRefusedThreadEndsSoundly_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughProxy");
    // Whether the feed's name can be found: where it can't, every check fails, and must
    // fail at once, never on a lookup of Qt's whose thread was refused.
    QTest::addColumn<bool>("nameFound");
    // Through the proxy, the build's feed host as in the field; directly, a name that
    // this machine looks up itself.
    for (const char* kind : {"user", "weekly", "install"}) {
        QTest::addRow("%s, through the proxy", kind) << QString::fromLatin1(kind) << true << true;
        QTest::addRow("%s, direct", kind) << QString::fromLatin1(kind) << false << true;
    }
    QTest::newRow("user, a name that can't be found") << QStringLiteral("user") << false << false;
}

void tst_UpdateRefusedThreads::everyRefusedThreadEndsSoundly() {
    QFETCH(QString, kind);
    QFETCH(bool, throughProxy);
    QFETCH(bool, nameFound);

    HttpsTestServer server;
    QVERIFY2(server.ok(), "the loopback HTTPS server could not be set up (is the openssl command installed?)");
    HttpsTestServer::Response newer;
    newer.body = UpdateFixtures::feed({UpdateFixtures::release(QStringLiteral("040301"))});
    server.serve(kFeedPath, newer);
    HttpsTestServer::Response installer;
    installer.body = "not the installer";
    server.serve(kInstallerPath, installer);
    ConnectTestProxy proxy(server.port());
    QVERIFY(proxy.ok());

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString authority = home.filePath(QStringLiteral("authority.pem"));
    QFile pem(authority);
    QVERIFY(pem.open(QIODevice::WriteOnly));
    for (const QSslCertificate& certificate : server.authority())
        pem.write(certificate.toPem());
    pem.close();
    const QString feed = throughProxy ? QStringLiteral("-")
                                      : QStringLiteral("https://%1:%2%3")
                                            .arg(nameFound ? QStringLiteral("localhost")
                                                           : QStringLiteral("corvane-no-such-host.invalid"))
                                            .arg(server.port())
                                            .arg(kFeedPath);

    QStringList summary;
    for (int nth = 1; nth < 60; ++nth) {
        const QString runFolder = home.filePath(QStringLiteral("run%1").arg(nth));
        QVERIFY(QDir().mkpath(runFolder + QStringLiteral("/runtime")));
        QFile::setPermissions(runFolder + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString from = runFolder + QStringLiteral("/counting");
        const QString counted = runFolder + QStringLiteral("/counted.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys()) {
            if (name.startsWith(QLatin1String("XDG_")) || name.contains(QLatin1String("proxy"), Qt::CaseInsensitive) ||
                name.startsWith(QLatin1String("DBUS_")) || name == QLatin1String("DISPLAY"))
                env.remove(name);
        }
        env.insert(QStringLiteral("HOME"), runFolder);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), runFolder + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runFolder + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (throughProxy)
            env.insert(QStringLiteral("https_proxy"), proxy.address());
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
        env.insert(QStringLiteral("CORVANE_REFUSE_NTH_THREAD"), QString::number(nth));
        env.insert(QStringLiteral("CORVANE_COUNT_THREADS_FROM"), from);
        env.insert(QStringLiteral("CORVANE_COUNTED_THREADS_LOG"), counted);
        env.insert(QStringLiteral("CORVANE_REFUSED_THREADS_LOG"), runFolder + QStringLiteral("/refused.log"));
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));

        QProcess check;
        check.setProcessEnvironment(env);
        check.setWorkingDirectory(runFolder);
        check.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(kHelperOption), kind, authority, feed, from});
        QVERIFY2(check.waitForStarted(), qPrintable(check.errorString()));
        // The server and the proxy answer from this process's event loop meanwhile.
        QDeadlineTimer deadline(kPatienceMs + 10000);
        while (check.state() != QProcess::NotRunning && !deadline.hasExpired())
            QTest::qWait(10);
        Run run;
        run.ended = check.state() == QProcess::NotRunning;
        if (!run.ended) {
            check.kill();
            check.waitForFinished();
        }
        run.crashed = check.exitStatus() == QProcess::CrashExit;
        run.exitCode = check.exitCode();
        run.output = QString::fromLocal8Bit(check.readAllStandardOutput()).trimmed();
        run.errors = QString::fromLocal8Bit(check.readAllStandardError()).trimmed();
        QFile log(counted);
        if (log.open(QIODevice::ReadOnly))
            run.counted = int(log.readAll().count('\n'));
        QFile refusals(runFolder + QStringLiteral("/refused.log"));
        const QString refused =
            refusals.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(refusals.readAll()) : QString();
        const QString where =
            QStringLiteral("thread %1 of the %2 refused (%3): ").arg(nth).arg(kind, refused.trimmed());

        QVERIFY2(run.ended, qPrintable(where + QStringLiteral("the process did not end; it printed: ") + run.errors));
        QVERIFY2(!run.crashed,
                 qPrintable(where +
                            QStringLiteral("the process ended with signal %1: %2").arg(run.exitCode).arg(run.errors)));
        QVERIFY2(run.exitCode == 0,
                 qPrintable(where + QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(run.errors)));
        const bool offered = run.output.contains(QLatin1String("stamped=1"));
        // The runs count on into the second check: one whose first went out may have its
        // second refused; one whose first was refused has its second go out.
        if (!nameFound) {
            QVERIFY2(run.output == QLatin1String("checking=0 window=0 shown=UpdateFailed stamped=0 again=0"),
                     qPrintable(where + run.output));
        } else if (kind == QLatin1String("install")) {
            // The download ends: on the installer (whose check sum fails here), or on
            // the network's error with Install ready to try again.
            const bool fetched =
                run.output == QLatin1String("info=ChecksumError install=1 file=0 again=ChecksumError") ||
                run.output == QLatin1String("info=ChecksumError install=1 file=0 again=Error");
            const bool failed = run.output == QLatin1String("info=Error install=1 file=0 again=ChecksumError");
            QVERIFY2(fetched || failed, qPrintable(where + run.output));
        } else {
            const bool userAsked = kind == QLatin1String("user");
            const QString succeeded = QStringLiteral("checking=0 window=1 shown= stamped=1 again=");
            const QString failed = QStringLiteral("checking=0 window=1 shown=%1 stamped=0 again=1")
                                       .arg(userAsked ? QStringLiteral("UpdateFailed") : QString());
            QVERIFY2(run.output == succeeded + u'1' || run.output == succeeded + u'0' || run.output == failed,
                     qPrintable(where + run.output));
        }
        summary << QStringLiteral("%1:%2").arg(nth).arg(offered || run.output.startsWith(QLatin1String("info=Checksum"))
                                                            ? QStringLiteral("ok")
                                                            : QStringLiteral("failed"));
        if (run.counted < nth)
            break;
        QVERIFY2(nth < 59, "the runs never stopped reaching the refusal");
    }
    qInfo("%s", qPrintable(summary.join(u' ')));
}

CORVANE_TEST_MAIN_WITH_HELPER(QApplication, tst_UpdateRefusedThreads, kHelperOption, checkRefusingAThread)
#include "tst_UpdateRefusedThreads.moc"
