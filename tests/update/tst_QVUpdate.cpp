/*
 * Runs whole update checks against loopback servers and compares what the user would get: the
 * update window, a message or nothing. A test sets the server's answer for the feed path, starts a
 * check, lets the event loop run until QVUpdate::Checking() turns false, and then looks at the
 * window, the recorded messages and the requests the server saw. The HTTPS server is made once and
 * shared; before each test or data row the feed address and the trusted authority are set back to
 * it, so a test may point them elsewhere. Afterwards the window is closed and any check still
 * under way is waited for.
 */
#include "ConnectTestProxy.h"
#include "HttpsTestServer.h"
#include "TestMain.h"
#include "UpdateFixtures.h"
#include "support/ScriptedMessages.h"

#include "core/QVConfig.h"
#include "core/UpdateFeed.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "update/QVUpdate.h"
#include "update/WinUpdates.h"

#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>

#include <new>
#include <system_error>

#include <sys/stat.h>

using UpdateFixtures::feed;
using UpdateFixtures::release;

namespace {
// Both the feed address and the server's routes are built from this path. A path without a route
// is answered with 404, which would look like a failed check.
const QString kFeedPath = QStringLiteral("/releases/updates.xml");
}

class tst_QVUpdate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void initWorksOutVersionsAndPlatform();
    void checkOutcome_data();
    void checkOutcome();
    void secondCheckAbandonsTheFirst();
    void unusableProxyFailsTheCheck_data();
    void unusableProxyFailsTheCheck();
    void lookupThreadNotStartedFailsTheCheck_data();
    void lookupThreadNotStartedFailsTheCheck();
    void feedGoesToAPrivateFolder();
    void linkPlantedAtTheFeedIsNotFollowed();
    void foreignFolderIsRefused();
    void foldersItMakesAreTheUsersAlone();

private:
    // Runs one check and waits until it has been evaluated.
    void check(bool userAsked);

    // Routes and droppedByClient carry over from test to test; only requests is cleared in
    // between. A test whose check should reach this server must therefore call serve() first.
    HttpsTestServer* m_server = nullptr;
};

void tst_QVUpdate::initTestCase() {
    m_server = new HttpsTestServer;
    // A failure here keeps the other tests from running, since none of them can do without the
    // server's certificates.
    QVERIFY2(m_server->ok(), "the loopback HTTPS server could not be set up (is the openssl command installed?)");
    QVUpdate::Init(UpdateFixtures::kBundle);
    QVConfig::Init(QDir::home().filePath(QStringLiteral("Configurations.plist")));
}

// Runs before every data row as well, so a row that trusts another authority or uses another
// address does not affect the next one.
void tst_QVUpdate::init() {
    QVUpdate::setFeedAddressForTests(m_server->url(kFeedPath));
    QVUpdate::setTrustedCertificatesForTests(m_server->authority());
    // Tests compare the exact number or list of requests, so they have to start from none.
    m_server->requests.clear();
}

void tst_QVUpdate::cleanup() {
    // A window left open would be found by the next test, where existing() must be null unless
    // that test's own check opened it.
    if (WinUpdates* w = WinUpdates::existing())
        w->close();
    // A test that failed half way may leave its check running; waiting here keeps its result out
    // of the next test.
    QTRY_VERIFY(!QVUpdate::Checking());
    // Objects handed to deleteLater() are destroyed now instead of in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Only for checks that are still running when CheckUpdate() returns; tests in which a check may
// fail at once call CheckUpdate() themselves. A failed QVERIFY here leaves just this helper, and
// the calling test goes on.
void tst_QVUpdate::check(bool userAsked) {
    QVUpdate::CheckUpdate(userAsked);
    QVERIFY(QVUpdate::Checking());
    QTRY_VERIFY_WITH_TIMEOUT(!QVUpdate::Checking(), 20000);
}

void tst_QVUpdate::initWorksOutVersionsAndPlatform() {
    // The same number as 040200 in the feeds below, without the leading zero: 040105 is older than
    // the program and 040301 is newer.
    QCOMPARE(QVUpdate::AppVersion(), qint64(40200));
    QCOMPARE(QVUpdate::OSVersion(), UpdateFeed::SystemVersionCode(QSysInfo::productVersion()));
    QCOMPARE(QVUpdate::Platform(), QStringLiteral("Linux"));
    QCOMPARE(QVUpdate::BundleID(), UpdateFixtures::kBundle);
}

void tst_QVUpdate::checkOutcome_data() {
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("userAsked");
    QTest::addColumn<QString>("outcome"); // "window", "up to date", "failed" or "nothing"

    // Each scenario runs twice because failures and "nothing newer" are told only to a user who
    // asked. A newer release opens the window in both cases.
    for (bool user : {true, false}) {
        const char* who = user ? "user: " : "automatic: ";
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(who + QString::fromLatin1(name)));
        };
        const QString quiet = QStringLiteral("nothing");
        row("newer release") << "newer" << user << "window";
        row("nothing newer") << "same" << user << (user ? "up to date" : "nothing");
        row("404") << "404" << user << (user ? "failed" : quiet);
        row("500 with a feed as its body") << "500" << user << (user ? "failed" : quiet);
        row("closed port") << "closed port" << user << (user ? "failed" : quiet);
        row("redirect to http") << "to http" << user << (user ? "failed" : quiet);
        row("certificate of an unknown authority") << "untrusted" << user << (user ? "failed" : quiet);
        row("transfer cut short") << "cut" << user << (user ? "failed" : quiet);
    }
}

void tst_QVUpdate::checkOutcome() {
    QFETCH(QString, scenario);
    QFETCH(bool, userAsked);
    QFETCH(QString, outcome);

    HttpsTestServer::Response r;
    // Nothing newer is the default, also for the closed port, the unknown authority and the cut
    // transfer. The 500 answer carries 040301, so a check that ignored the status would open a
    // window. The cut transfer announces twice the body's size, say 1200 bytes for 600, and then
    // closes; noLength keeps the server from adding the true length as well.
    r.body = feed({release(QStringLiteral("040200")), release(QStringLiteral("040105"))});
    // The newer release comes second, so a check that read only the first item would miss it.
    if (scenario == QLatin1String("newer"))
        r.body = feed({release(QStringLiteral("040200")), release(QStringLiteral("040301"))});
    else if (scenario == QLatin1String("404"))
        r = {404, "<html>Not Found</html>", {}, false, false};
    else if (scenario == QLatin1String("500"))
        r = {500, feed({release(QStringLiteral("040301"))}), {}, false, false};
    else if (scenario == QLatin1String("to http"))
        r = {302, {}, {{"Location", "http://127.0.0.1:9/releases/updates.xml"}}, false, false};
    else if (scenario == QLatin1String("untrusted"))
        QVUpdate::setTrustedCertificatesForTests(m_server->otherAuthority());
    else if (scenario == QLatin1String("cut"))
        r.headers = {{"Content-Length", QByteArray::number(r.body.size() * 2)}}, r.noLength = true;
    if (scenario == QLatin1String("closed port")) {
        const QString feed = UpdateFixtures::feedOnClosedPort(kFeedPath);
        // An empty address means no port was found, which would make the check fail for another
        // reason than the one tested.
        QVERIFY(!feed.isEmpty());
        QVUpdate::setFeedAddressForTests(feed);
    }
    m_server->serve(kFeedPath, r);

    ScriptedMessages messages;
    check(userAsked);

    WinUpdates* window = WinUpdates::existing();
    // Compared both ways: the window must be there for "window" and must be absent for every other
    // outcome.
    QCOMPARE(window != nullptr, outcome == QLatin1String("window"));
    if (window) {
        QVERIFY(window->isVisible());
        QCOMPARE(window->myLink, QStringLiteral("https://dl.example/c.deb"));
    }
    // The whole list of methods is compared, so a second or unexpected message fails the test too.
    QStringList shown;
    for (const ScriptedMessages::Shown& s : messages.shown)
        shown << s.method;
    if (outcome == QLatin1String("up to date")) {
        QCOMPARE(shown, QStringList{QStringLiteral("Ok")});
        QCOMPARE(messages.shown[0].title, Globale::Cons_UpgradeOk());
        QCOMPARE(messages.shown[0].info, Globale::Cons_UpgradeOkMSG());
        QVERIFY(messages.shown[0].parent.isNull());
    } else if (outcome == QLatin1String("failed")) {
        QCOMPARE(shown, QStringList{QStringLiteral("UpdateFailed")});
        QCOMPARE(messages.shown[0].info, Globale::Cons_UpgradeError());
        QCOMPARE(messages.shown[0].icon, Pictures::PicWarning());
    } else {
        // Reached for "window" as well as "nothing": a window comes without a message.
        QCOMPARE(shown, QStringList());
    }
}

void tst_QVUpdate::secondCheckAbandonsTheFirst() {
    HttpsTestServer::Response hang;
    hang.body = feed({release(QStringLiteral("040900"), QStringLiteral("https://dl.example/abandoned.deb"))});
    // The server notes the request and then sends nothing, so this body never goes out and the
    // first check can end only by being given up.
    hang.hang = true;
    HttpsTestServer::Response newer;
    newer.body = feed({release(QStringLiteral("040301"))});
    m_server->serve(kFeedPath, hang);
    // Appended after the hanging answer: the first request takes that one off the list, the second
    // gets this.
    m_server->queue(kFeedPath, newer);

    ScriptedMessages messages;
    const int droppedBefore = m_server->droppedByClient;
    QVUpdate::CheckUpdate(true);
    // The first request must have taken the hanging answer before the second check starts, or the
    // second check could receive it.
    QTRY_COMPARE(m_server->requests.size(), 1);
    check(false);

    QCOMPARE(m_server->requests.size(), 2);
    QVERIFY(WinUpdates::existing());
    QCOMPARE(WinUpdates::existing()->myLink, QStringLiteral("https://dl.example/c.deb"));
    // The server counts only stalled connections that close, so one more means the first check's
    // connection was really dropped. The close arrives through the event loop, hence the waiting.
    QTRY_COMPARE(m_server->droppedByClient, droppedBefore + 1);
    // The first check was the user's, yet being replaced is not a failure to report.
    QVERIFY(messages.shown.isEmpty());
}

// A proxy that the environment names and that can't be used, written so that no proxy can
// be read from it or of a kind the program can't speak, fails the check as curl fails:
// the check goes neither around it, straight to the server, nor through it as through an
// HTTP proxy. The feed's server is reachable directly, at this machine's own name (which
// no proxy rule exempts), and the proxy variables' HTTP proxy would lead there too.
void tst_QVUpdate::unusableProxyFailsTheCheck_data() {
    QTest::addColumn<QByteArray>("variable");
    // "%proxy" stands for a working HTTP proxy's host:port.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("userAsked");
    for (bool user : {true, false}) {
        const char* who = user ? "user" : "weekly";
        QTest::addRow("%s: no host", who) << QByteArray("https_proxy") << "http://" << user;
        // Empty user name and password, no host, and a port above the highest possible one, 65535.
        QTest::addRow("%s: no host, a port out of range", who)
            << QByteArray("https_proxy") << "http://:@:99999" << user;
        // Longer than any DNS name may be, so it can't be a real host.
        QTest::addRow("%s: a host of 300 characters", who)
            << QByteArray("https_proxy") << QStringLiteral("http://%1:3128").arg(QString(300, u'p')) << user;
        QTest::addRow("%s: socks5h without a host", who) << QByteArray("all_proxy") << "socks5h://:44185" << user;
        // The proxy behind this address does answer plain HTTP, so a check that ignored the scheme
        // would leave an entry in its tunnels.
        QTest::addRow("%s: an https proxy", who) << QByteArray("https_proxy") << "https://%proxy" << user;
        QTest::addRow("%s: socks4", who) << QByteArray("all_proxy") << "socks4://%proxy" << user;
    }
}

void tst_QVUpdate::unusableProxyFailsTheCheck() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(bool, userAsked);
    HttpsTestServer direct(HttpsTestServer::ownNameAddress());
    QVERIFY2(direct.ok(),
             qPrintable(QStringLiteral("no HTTPS server at this machine's name, %1").arg(QHostInfo::localHostName())));
    HttpsTestServer::Response newer;
    // A newer release, so that a check that got through by either way would also show itself by a
    // window.
    newer.body = feed({release(QStringLiteral("040301"))});
    direct.serve(kFeedPath, newer);
    ConnectTestProxy proxy(direct.port());
    QVERIFY(proxy.ok());
    QVUpdate::setFeedAddressForTests(direct.urlByName(kFeedPath));
    QVUpdate::setTrustedCertificatesForTests(direct.authority());
    value.replace(QLatin1String("%proxy"), QUrl(proxy.address()).authority());
    qputenv(variable.constData(), value.toLocal8Bit());
    // Also runs when a failed comparison returns early; otherwise the following rows and tests
    // would inherit the proxy.
    const auto unset = qScopeGuard([&variable] { qunsetenv(variable.constData()); });
    // A recognisable old time, so that the end of the test can tell whether the check changed it.
    QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, 1.0);

    ScriptedMessages messages;
    // Not through check(), which demands that the check still be running here; this one may
    // already have failed.
    QVUpdate::CheckUpdate(userAsked);
    QTRY_VERIFY_WITH_TIMEOUT(!QVUpdate::Checking(), 20000);

    QCOMPARE(direct.requests, QStringList());
    // The proxy records a CONNECT before it opens the connection onwards, so even an attempt that
    // led nowhere would show.
    QCOMPARE(proxy.tunnels, QStringList());
    QVERIFY(!WinUpdates::existing());
    QStringList shown;
    for (const ScriptedMessages::Shown& s : messages.shown)
        shown << s.method;
    QCOMPARE(shown, userAsked ? QStringList{QStringLiteral("UpdateFailed")} : QStringList());
    // Still due: the next start checks again.
    QCOMPARE(QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck), 1.0);
}

// The thread that looks the feed's server up can't start: the system refuses it, or runs
// out of memory for it. The check fails as one the network failed, and is over: the next
// one goes out.
void tst_QVUpdate::lookupThreadNotStartedFailsTheCheck_data() {
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("refused") << false;
    QTest::newRow("out of memory") << true;
}

void tst_QVUpdate::lookupThreadNotStartedFailsTheCheck() {
    QFETCH(bool, outOfMemory);
    HttpsTestServer::Response newer;
    newer.body = feed({release(QStringLiteral("040301"))});
    m_server->serve(kFeedPath, newer);
    // A name, not an address: the check looks it up first.
    QVUpdate::setFeedAddressForTests(QStringLiteral("https://localhost:%1%2").arg(m_server->port()).arg(kFeedPath));
    const ThreadStart runsOutOfMemory = [](std::function<void()>) -> std::thread { throw std::bad_alloc(); };
    const ThreadStart refuses = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    QVUpdate::setLookupThreadStartForTests(outOfMemory ? runsOutOfMemory : refuses);
    // Puts the usual thread start back even if a comparison below returns early.
    const auto restore = qScopeGuard([] { QVUpdate::setLookupThreadStartForTests(nullptr); });
    QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, 1.0);

    ScriptedMessages messages;
    bool started = true;
    try {
        started = QVUpdate::CheckUpdate(true);
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QStringLiteral("the check let through: ") + QString::fromLatin1(e.what())));
    }
    // The failure is complete when CheckUpdate() returns: no check is running and the message is
    // already shown, without any turn of the event loop.
    QVERIFY(!started);
    QVERIFY(!QVUpdate::Checking());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].method, QStringLiteral("UpdateFailed"));
    QCOMPARE(QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck), 1.0);
    QVERIFY(m_server->requests.isEmpty());

    QVUpdate::setLookupThreadStartForTests(nullptr);
    // The server still has the newer release, so this check shows that the failed one left nothing
    // behind that blocks the next.
    check(false);
    QCOMPARE(m_server->requests, QStringList{kFeedPath});
    QVERIFY(WinUpdates::existing());
    // A check that succeeds does move the time on, unlike the failed one above.
    QVERIFY(QVConfig::DoubleValue(QVConfig::Setting::LastUpdateCheck) > 1.0);
}

void tst_QVUpdate::feedGoesToAPrivateFolder() {
    const std::optional<QString> folder = QVUpdate::DownloadFolder();
    QVERIFY(folder);
    // Opens the existing folder to reading by everyone (0755), so the check has to tighten it and
    // not merely create it correctly.
    QVERIFY(QFile::setPermissions(*folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                               QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    HttpsTestServer::Response r;
    r.body = feed({release(QStringLiteral("040100"))});
    m_server->serve(kFeedPath, r);
    ScriptedMessages messages;
    check(false);

    QVERIFY(folder->startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)));
    // In QFile::Permissions the last two hex digits are group and others: 0755 gives 0x55 under
    // this mask, and it must come out as 0.
    const QFile::Permissions groupAndOthers(0x0077);
    QCOMPARE(QFileInfo(*folder).permissions() & groupAndOthers, QFile::Permissions());
    QVERIFY(QFileInfo(*folder).permissions().testFlags(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile stored(*folder + QStringLiteral("/updates.xml"));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), r.body);
}

void tst_QVUpdate::linkPlantedAtTheFeedIsNotFollowed() {
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QFile precious(target);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("not the feed");
    precious.close();
    HttpsTestServer::Response r;
    r.body = feed({release(QStringLiteral("040100"))});
    m_server->serve(kFeedPath, r);
    ScriptedMessages messages;

    // What a download killed before its rename left goes; a file of another name stays.
    const QString stored = *QVUpdate::DownloadFolder() + QStringLiteral("/updates.xml");
    // The first name looks like an unfinished download and must go; the second only begins like
    // the feed's name and must stay.
    for (const QString& name : {stored + QStringLiteral(".corvane-tmp-Ab12Cd"), stored + QStringLiteral(".backup")}) {
        QFile planted(name);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        QVERIFY(planted.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    // Planted while the feed is on its way, after the check cleared the name.
    QVUpdate::CheckUpdate(false);
    // Creating a link fails if the name is taken, so this also shows that the check had cleared
    // it. The server answers from this thread's event loop, which the next line runs, so the link
    // is there before the feed arrives.
    QVERIFY(QFile::link(target, stored));
    QTRY_VERIFY_WITH_TIMEOUT(!QVUpdate::Checking(), 20000);

    QVERIFY(precious.open(QIODevice::ReadOnly));
    // Had the feed been written through the link, this file would now hold it.
    QCOMPARE(precious.readAll(), QByteArray("not the feed"));
    QVERIFY(!QFileInfo(stored).isSymLink());
    QFile file(stored);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), r.body);
    // QDir::System also lists dangling links and special files. The exact list shows that neither
    // the old temporary file nor one from this check remains.
    QCOMPARE(QDir(*QVUpdate::DownloadFolder()).entryList({QStringLiteral("updates.xml*")}, QDir::Files | QDir::System),
             (QStringList{QStringLiteral("updates.xml"), QStringLiteral("updates.xml.backup")}));
    QFile::remove(stored + QStringLiteral(".backup"));
}

void tst_QVUpdate::foreignFolderIsRefused() {
    const std::optional<QString> folder = QVUpdate::DownloadFolder();
    QVERIFY(folder);
    QTemporaryDir elsewhere;
    const QString moved = *folder + QStringLiteral(".moved");
    QVERIFY(QDir().rename(*folder, moved));
    // The link leads to a folder of the same user, so it is refused for being a link and not for
    // its owner.
    QVERIFY(QFile::link(elsewhere.path(), *folder));
    QVERIFY(!QVUpdate::DownloadFolder());

    // A user check that cannot store the feed says so instead of staying silent.
    ScriptedMessages messages;
    QVUpdate::CheckUpdate(true);
    // No waiting: the check has to fail before CheckUpdate() returns.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].method, QStringLiteral("UpdateFailed"));
    QVERIFY(m_server->requests.isEmpty());

    // Removes the link itself, not the folder it leads to; only then is the name free for the real
    // folder to return.
    QVERIFY(QFile::remove(*folder));
    QVERIFY(QDir().rename(moved, *folder));
}

// Under a umask that takes nothing away, every folder the download folder needs that
// did not exist is made writable by its user alone: another user who could write into
// one could move the installer's folder away and put one of theirs in its place.
void tst_QVUpdate::foldersItMakesAreTheUsersAlone() {
    QTemporaryDir fresh;
    QVERIFY(fresh.isValid());
    const QByteArray cacheBefore = qgetenv("XDG_CACHE_HOME");
    // Neither user nor user/cache exists yet, so the parents have to be created along with the
    // download folder.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(fresh.filePath(QStringLiteral("user/cache"))));
    // The umask and the environment belong to the whole process, so both are put back before the
    // first comparison that could return.
    const mode_t umaskBefore = ::umask(0);
    const std::optional<QString> folder = QVUpdate::DownloadFolder();
    ::umask(umaskBefore);
    qputenv("XDG_CACHE_HOME", cacheBefore);
    QVERIFY(folder);

    // Walks up from the download folder to user, the topmost folder made, and stops at the
    // temporary folder, which existed before.
    for (QString path = *folder; path != fresh.path(); path = QFileInfo(path).path()) {
        struct stat st {};
        // lstat() does not follow links, so a link in place of a folder fails the S_ISDIR test.
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        // The two write bits make 0022: a folder made with 0777 fails, while 0755 or 0700 passes.
        // The message prints the mode as four octal digits.
        QVERIFY2(S_ISDIR(st.st_mode) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0,
                 qPrintable(QStringLiteral("%1 %2").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0')).arg(path)));
    }
}

CORVANE_GUI_TEST_MAIN(tst_QVUpdate)
#include "tst_QVUpdate.moc"
