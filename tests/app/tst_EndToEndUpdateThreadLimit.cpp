#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/DesktopSession.h"
#include "support/EndToEndKit.h"
#include "support/OwnUser.h"
#include "support/RecordFixtures.h"
#include "support/WorkerFailures.h"
#include "update/ConnectTestProxy.h"
#include "update/HttpsTestServer.h"
#include "update/UpdateFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <optional>

#include <unistd.h>

// The real program's update check under a limit on the user's threads: the weekly check
// that follows the login, and the settings window's button once the limit is reached
// later. Qt's network access starts threads for a request; where they can't start the
// check fails the ordinary way, the program goes on and keeps the unsaved change. The
// program runs as a user id nothing else on the machine uses, so that the limit counts
// it alone, and reaches the network only through a local proxy given the usual way.
class tst_EndToEndUpdateThreadLimit : public QObject {
    Q_OBJECT
private slots:
    void weeklyCheckAfterTheLoginKeepsTheProgram_data();
    void weeklyCheckAfterTheLoginKeepsTheProgram();
    void updateButtonWithoutThreadsShowsTheFailure_data();
    void updateButtonWithoutThreadsShowsTheFailure();
};

namespace {

using namespace EndToEndKit;

const QString kPassword = QStringLiteral("Genet 52");
const QString kSettingsTitle = QStringLiteral("^Pr.+f.+rences$");
constexpr int kRowHeight = 52;

// What each test sets up: a desktop whose programs reach the network through the proxy,
// which leads to the test's feed; a vault of two records; a copy of the program that uid
// may run, in a home that uid owns.
struct Stage {
    HttpsTestServer server;
    ConnectTestProxy proxy{server.port()};
    DesktopSession desktop;
    uid_t uid = 0;
    QString program;
    QString settings;

    bool prepare(bool weeklyDue) {
        const std::optional<uid_t> free = ownUserId();
        if (!free || !server.ok() || !proxy.ok())
            return false;
        uid = *free;
        HttpsTestServer::Response same;
        same.body = UpdateFixtures::feed({UpdateFixtures::release(QStringLiteral("040200"))});
        server.serve(QUrl(QStringLiteral(CORVANE_UPDATE_FEED_URL)).path(), same);
        desktop.setEnvironmentValue(QStringLiteral("https_proxy"), proxy.address());
        if (!desktop.start())
            return false;
        QByteArrayList records;
        for (const char* name : {"Alpha", "Beta"})
            records << RecordFixtures::element("TP1", QString::fromLatin1(name), "user", "pw");
        const double monthAgo = double(QDateTime::currentSecsSinceEpoch() - 30 * 24 * 3600);
        if (!makeVaultWith(
                desktop, kPassword, records,
                {{QStringLiteral("CheckForUpdates"), weeklyDue}, {QStringLiteral("LastUpdateCheck"), monthAgo}}))
            return false;
        settings = dataFolder(desktop) + QStringLiteral("/Configurations.plist");
        program = desktop.home() + QStringLiteral("/bin/") + QFileInfo(QStringLiteral(CORVANE_PROGRAM)).fileName();
        return QDir().mkpath(desktop.home() + QStringLiteral("/bin")) &&
               QFile::copy(QStringLiteral(CORVANE_PROGRAM), program) && giveToUser(desktop.home(), uid);
    }

    // Starts the program as uid; with threads, under a limit of that many threads.
    bool launch(std::optional<int> threads) {
        const QString user = QString::number(uid);
        QStringList args{QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                         QStringLiteral("--clear-groups"), QStringLiteral("--pdeathsig=KILL"), QStringLiteral("--")};
        if (threads)
            args << QStringLiteral("prlimit") << QStringLiteral("--nproc=%1").arg(*threads) << QStringLiteral("--");
        return desktop.launch(QStringLiteral("setpriv"), args << program);
    }

    // Deletes the first record from the main window: a change not saved yet.
    bool deleteFirstRecord(const QString& main) {
        if (!desktop.activate(main) || !desktop.click(main, 300, kTitleBand + 42 + kRowHeight / 2) ||
            !desktop.key(QStringLiteral("Delete")) || waitForMessage(desktop, main).isEmpty())
            return false;
        // The question's Yes is the button after No.
        return desktop.key(QStringLiteral("Tab")) && desktop.key(QStringLiteral("space")) &&
               waitForMessageGone(desktop, main);
    }

    // Closes the main window and saves at its question: the deletion must still be there
    // to be saved, and the program ends.
    void closeSavingTheChange(const QString& main) {
        QVERIFY(desktop.activate(main));
        QVERIFY(desktop.key(QStringLiteral("alt+F4")));
        QVERIFY2(!waitForMessage(desktop, main).isEmpty(), "no save question at close");
        QVERIFY(desktop.key(QStringLiteral("Return")));
        QVERIFY2(desktop.waitForExit(kWait),
                 qPrintable(QStringLiteral("the program still runs after its close:\n") + desktop.programOutput()));
        QCOMPARE(desktop.exitStatus(), QProcess::NormalExit);
        QCOMPARE(desktop.exitCode(), 0);
        QCOMPARE(designationsInFile(), QStringList{QStringLiteral("Beta")});
        // The end tears nothing down that would complain of what the check left.
        QVERIFY2(!desktop.programOutput().contains(QLatin1String("QObject::")), qPrintable(desktop.programOutput()));
    }

    // How the program ended and what it printed, for a test that finds it gone.
    QString ending() {
        return QStringLiteral("(%1 %2):\n")
                   .arg(desktop.exitStatus() == QProcess::CrashExit ? QStringLiteral("signal")
                                                                    : QStringLiteral("exit code"))
                   .arg(desktop.exitCode()) +
               desktop.programOutput();
    }

    double lastCheck() const {
        QVConfig::Init(settings);
        QVConfig::SetDefaults(QRect(0, 0, 1280, 1024));
        QVConfig::Read();
        return QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck"));
    }
};

} // namespace

void tst_EndToEndUpdateThreadLimit::weeklyCheckAfterTheLoginKeepsTheProgram_data() {
    QTest::addColumn<int>("threads");
    // Limits under which the login is reached and the main window works, but the check
    // finds few threads or none for its request.
    for (const int threads : {4, 6, 10})
        QTest::addRow("%d threads", threads) << threads;
    // Without a limit the check goes out, through the proxy the desktop gives.
    QTest::newRow("no limit") << 0;
}

void tst_EndToEndUpdateThreadLimit::weeklyCheckAfterTheLoginKeepsTheProgram() {
    QFETCH(int, threads);
    if (::geteuid() != 0)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the program runs as a user id of "
              "its own, which takes root");
    Stage stage;
    QVERIFY2(stage.prepare(true), qPrintable(stage.desktop.lastError()));
    const double before = stage.lastCheck();
    QVERIFY2(stage.launch(threads > 0 ? std::optional<int>(threads) : std::nullopt),
             qPrintable(stage.desktop.lastError()));
    DesktopSession& desktop = stage.desktop;

    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(stage.deleteFirstRecord(main), qPrintable(desktop.lastError() + desktop.programOutput()));
    // The weekly check starts two seconds after the main window opened.
    QTest::qWait(5000);
    QVERIFY2(desktop.programRunning(),
             qPrintable(QStringLiteral("the program ended at the weekly update check ") + stage.ending()));
    // A quiet check: no notice, whatever came of it.
    QCOMPARE(desktop.windows(kMainTitle), QStringList{main});
    stage.closeSavingTheChange(main);
    // Only a check that went out counts as the last one; one that could not start is due
    // again at the next start.
    qInfo("the weekly check %s", stage.proxy.tunnels.isEmpty() ? "could not start" : "went out");
    if (threads == 0)
        QCOMPARE(stage.proxy.tunnels.size(), 1);
    if (stage.proxy.tunnels.isEmpty())
        QCOMPARE(stage.lastCheck(), before);
    else
        QVERIFY(stage.lastCheck() > before);
}

void tst_EndToEndUpdateThreadLimit::updateButtonWithoutThreadsShowsTheFailure_data() {
    QTest::addColumn<int>("room");
    QTest::newRow("no thread") << 0;
    QTest::newRow("one thread") << 1;
}

void tst_EndToEndUpdateThreadLimit::updateButtonWithoutThreadsShowsTheFailure() {
    QFETCH(int, room);
    if (::geteuid() != 0)
        QSKIP("a limit of a few threads binds only a user who runs nothing else: the program runs as a user id of "
              "its own, which takes root");
    Stage stage;
    QVERIFY2(stage.prepare(false), qPrintable(stage.desktop.lastError()));
    QVERIFY2(stage.launch(std::nullopt), qPrintable(stage.desktop.lastError()));
    DesktopSession& desktop = stage.desktop;
    QVERIFY2(logIn(desktop, kPassword), qPrintable(desktop.lastError() + desktop.programOutput()));
    const QString main = desktop.waitForWindow(kMainTitle, kWait);
    QVERIFY2(!main.isEmpty(), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY2(stage.deleteFirstRecord(main), qPrintable(desktop.lastError() + desktop.programOutput()));
    QVERIFY(desktop.key(QStringLiteral("ctrl+comma")));
    const QString settings = desktop.waitForWindow(kSettingsTitle, kWait);
    QVERIFY2(!settings.isEmpty(), qPrintable(desktop.lastError()));

    // The limit reached meanwhile: set by the user itself, as lowering one's own limit
    // takes no privilege.
    const QString user = QString::number(stage.uid);
    QVERIFY2(desktop.runTool(QStringLiteral("setpriv"),
                             {QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), QStringLiteral("prlimit"),
                              QStringLiteral("--pid"), QString::number(desktop.programId()),
                              QStringLiteral("--nproc=%1:%1").arg(threadsOfUser(stage.uid) + room)}),
             qPrintable(desktop.lastError()));

    // "Rechercher des mises à jour"
    QVERIFY(desktop.activate(settings));
    QVERIFY(desktop.click(settings, 474, 30));
    QString notice;
    DesktopSession::waitUntil(
        [&] {
            for (const QString& id : desktop.windows(kMainTitle))
                if (id != main)
                    notice = id;
            return !notice.isEmpty() || !desktop.programRunning();
        },
        kWait);
    QVERIFY2(desktop.programRunning(),
             qPrintable(QStringLiteral("the program ended at the update check ") + stage.ending()));
    QVERIFY2(!notice.isEmpty(), "no notice after the update check");
    desktop.saveScreenshot(QStringLiteral(CORVANE_SCREENSHOT_DIR "/EndToEnd_update_check_without_threads.png"));
    // The check needs one thread, the network's transfer thread: with none, nothing went
    // out. With that one it goes out, and fails all the same on the test's server, which
    // the program does not trust.
    if (room == 0)
        QVERIFY(stage.proxy.tunnels.isEmpty());
    QVERIFY(desktop.activate(notice));
    QVERIFY(desktop.key(QStringLiteral("Return")));
    QVERIFY(waitForMessageGone(desktop, main));
    QVERIFY(desktop.activate(settings));
    QVERIFY(desktop.key(QStringLiteral("Escape")));
    QVERIFY(desktop.waitForWindowGone(kSettingsTitle, kWait));
    stage.closeSavingTheChange(main);
}

CORVANE_GUI_TEST_MAIN(tst_EndToEndUpdateThreadLimit)
#include "tst_EndToEndUpdateThreadLimit.moc"
