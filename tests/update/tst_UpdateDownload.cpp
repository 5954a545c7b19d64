/*
 * Drives the update window from the press on Install to the opening of the downloaded installer,
 * against an HTTPS server on this machine. The URL opener, the closers of the other windows and
 * the quitter are replaced by functions that write to m_log, so a test reads there what the
 * program would have done and in what order. A test sets the server's reply, presses Install and
 * waits, with a time limit, for the log or the window to change, since the download goes on in the
 * event loop. After a failure it checks that the log is empty, that the file is gone and that
 * Install can be pressed again.
 */
#include "ConnectTestProxy.h"
#include "HttpsTestServer.h"
#include "TestMain.h"
#include "UpdateFixtures.h"
#include "support/KeyboardKit.h"
#include "support/WorkerFailures.h"

#include "controls/ProgressWheel.h"
#include "core/QVCrypto.h"
#include "ui/GlobaleTexts.h"
#include "ui/UrlOpener.h"
#include "update/QVUpdate.h"
#include "update/UpdateWindows.h"
#include "update/WinUpdates.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>

using UpdateFixtures::release;

namespace {
// The last part of the path is the name the installer is stored under. installerPath and the rows
// of linkPlantedInTheFolderIsNotFollowed repeat it, so change them together.
const QString kPath = QStringLiteral("/dl/corvane-4.3.0.deb");
}

// The installer download over real HTTPS: the check sum decides, the file goes to the
// system through the URL opener, and only then do the other windows close and the
// program quit.
class tst_UpdateDownload : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once before all tests, and init and cleanup around every data row.
    void initTestCase();
    void init();
    void cleanup();

    void verifiedInstallerIsOpenedThenProgramQuits_data();
    void verifiedInstallerIsOpenedThenProgramQuits();
    void installerNotVerifiedIsNeverOpened_data();
    void installerNotVerifiedIsNeverOpened();
    void checksumErrorLetsTheUserTryAgain();
    void installerTooLargeIsRefused();
    void sumRefusedItsThreadOpensNothing();
    void unusableProxyFailsTheDownload_data();
    void unusableProxyFailsTheDownload();
    void cancelStopsAStalledDownload();
    void failedOpenKeepsTheProgram();
    void linkPlantedInTheFolderIsNotFollowed_data();
    void linkPlantedInTheFolderIsNotFollowed();

private:
    // Offers a release of the installer at kPath with checksum and presses Install.
    WinUpdates* install(const QString& checksum, const QString& linkEnd = QString());
    QString installerPath() const { return *QVUpdate::DownloadFolder() + QStringLiteral("/corvane-4.3.0.deb"); }

    // Made once and shared by the tests, so its counters run on from one to the next unless init
    // clears them.
    HttpsTestServer* m_server = nullptr;
    // What the replaced opener, closers and quitter were asked to do, oldest first.
    QStringList m_log;
    // What the replaced opener answers; false plays a system that can't open the file.
    bool m_openResult = true;
    // Starts as a .deb does and is 300022 bytes long, 22 of heading and 300000 of filling.
    const QByteArray m_installer = QByteArray("!<arch>\ndebian-binary\n") + QByteArray(300000, 'x');
};

void tst_UpdateDownload::initTestCase() {
    m_server = new HttpsTestServer;
    // When initTestCase fails, Qt Test skips the tests, so a machine without openssl gives this
    // one message instead of a row of timeouts.
    QVERIFY2(m_server->ok(), "the loopback HTTPS server could not be set up (is the openssl command installed?)");
    QVUpdate::Init(UpdateFixtures::kBundle);
    // The server's certificate comes from an authority of its own, which the system does not know;
    // without this the connections to it would be refused.
    QVUpdate::setTrustedCertificatesForTests(m_server->authority());
    // m_openResult is read at the time of the call, so a test can still change it after this
    // point.
    UrlOpener::setForTests([this](const QString& address) {
        m_log << QStringLiteral("open ") + address;
        return m_openResult;
    });
    // The closers are set in another order than the one verifiedInstallerIsOpenedThenProgramQuits
    // expects in the log (editor, settings, restore), so that order can't come from the order of
    // these calls.
    UpdateWindows::setCloser(UpdateWindows::Closing::Restore, [this] { m_log << QStringLiteral("restore"); });
    UpdateWindows::setCloser(UpdateWindows::Closing::Editor, [this] { m_log << QStringLiteral("editor"); });
    UpdateWindows::setCloser(UpdateWindows::Closing::Settings, [this] { m_log << QStringLiteral("settings"); });
    UpdateWindows::setQuitter([this] { m_log << QStringLiteral("quit"); });
}

void tst_UpdateDownload::init() {
    m_log.clear();
    m_openResult = true;
    // Lets a test count only its own requests for kPath.
    m_server->requests.clear();
    // With the file gone at the start, its presence or absence later tells about this test alone.
    // Where there is none, remove just returns false.
    QFile::remove(installerPath());
}

// Closes the window here and not in the tests, since a test that fails returns early and leaves it
// open.
void tst_UpdateDownload::cleanup() {
    if (WinUpdates* w = WinUpdates::existing())
        w->close();
    // Objects given to deleteLater are deleted only when such events are delivered; doing so now
    // keeps an old window from living on into the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Returns straight after the click, with the download still under way, so callers must wait for
// its outcome. linkEnd goes into the release's link only; a test that uses it must set up the
// server's reply to match.
WinUpdates* tst_UpdateDownload::install(const QString& checksum, const QString& linkEnd) {
    WinUpdates* w = WinUpdates::instance();
    w->Display(release(QStringLiteral("040300"), m_server->url(kPath) + linkEnd, checksum), 0);
    w->ButtonInstall->click();
    return w;
}

void tst_UpdateDownload::verifiedInstallerIsOpenedThenProgramQuits_data() {
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<bool>("noLength");
    QTest::addColumn<QString>("linkEnd"); // after the installer's path in the release's link
    QTest::newRow("check sum as given") << false << false << QString();
    QTest::newRow("check sum in lower case") << true << false << QString();
    QTest::newRow("no content length") << false << true << QString();
    // Neither names the stored file: the server never sees a fragment, and the
    // installer is the path's file whatever the query asks of the server.
    QTest::newRow("fragment naming another file") << false << false << "#/evil.desktop";
    QTest::newRow("query holding a path") << false << false << "?next=/x/evil.desktop";
}

void tst_UpdateDownload::verifiedInstallerIsOpenedThenProgramQuits() {
    QFETCH(bool, lowerCase);
    QFETCH(bool, noLength);
    // The server's path is linkEnd up to "#". For "#/evil.desktop" indexOf gives 0 and left(0)
    // nothing, so plain kPath is served. For "?next=/x/evil.desktop" it gives -1, for which left
    // returns the whole text, and the query stays.
    QFETCH(QString, linkEnd);
    HttpsTestServer::Response r;
    r.body = m_installer;
    r.noLength = noLength;
    // What the server is asked for: the link without its fragment.
    m_server->serve(kPath + linkEnd.left(linkEnd.indexOf(QLatin1Char('#'))), r);
    // What an earlier attempt left under that name is replaced.
    QFile old(installerPath());
    // This file gets the usual permissions of a new file, so the check further down that group and
    // others have no access also shows that these are not taken over.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("left over");
    old.close();

    const QString hash = QString::fromLatin1(QVCrypto::Hash(m_installer));
    WinUpdates* w = install(lowerCase ? hash.toLower() : hash, linkEnd);
    // Checked before the event loop runs again: the click itself must disable Install, so that a
    // second press can't start a second download.
    QVERIFY(!w->ButtonInstall->isEnabled());
    QCOMPARE(w->LabelInfo->text(), Globale::Cons_Downloading());
    // Quitting is the last step, so once it is in the log the whole list can be compared.
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("quit")), 20000);

    const QString opened = QStringLiteral("open ") + QUrl::fromLocalFile(installerPath()).toString(QUrl::FullyEncoded);
    // The file is opened before any window closes, so a failed opening can still be shown and
    // nothing has been closed for it.
    QCOMPARE(m_log, (QStringList{opened, QStringLiteral("editor"), QStringLiteral("settings"),
                                 QStringLiteral("restore"), QStringLiteral("quit")}));
    QFile file(installerPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_installer);
    QVERIFY(!(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)));
    QVERIFY(w->ProgressWheel1->isHidden());
    // Without a content length the full size is not known in advance, so the bar's end value is
    // checked only in the other rows.
    if (!noLength)
        QCOMPARE(w->ProgressBar1->value(), m_installer.size());
}

void tst_UpdateDownload::installerNotVerifiedIsNeverOpened_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("info");
    const QString right = QString::fromLatin1(QVCrypto::Hash(m_installer));
    const QString sumError = QStringLiteral("ChecksumError: please try again.");
    QTest::newRow("wrong check sum") << 200 << QString::fromLatin1(QVCrypto::Hash("other")) << sumError;
    // A release without a check sum must fail like a wrong one, not count as one that needs no
    // check.
    QTest::newRow("empty check sum") << 200 << QString() << sumError;
    QTest::newRow("404") << 404 << right << "HTTPSError: 404";
    QTest::newRow("503") << 503 << right << "HTTPSError: 503";
    // The redirect is reported as an error by its own status and not followed, so the download
    // can't leave HTTPS.
    QTest::newRow("redirect to http") << 302 << right << "HTTPSError: 302";
}

// Whatever the failure, Install (and Return) tries again: the server may answer better.
void tst_UpdateDownload::installerNotVerifiedIsNeverOpened() {
    QFETCH(int, status);
    QFETCH(QString, checksum);
    QFETCH(QString, info);
    HttpsTestServer::Response r;
    r.status = status;
    // The error page would not match the check sum either. That the message names the status shows
    // the status is judged first.
    r.body = status == 200 ? m_installer : QByteArray("<html>no</html>");
    if (status == 302)
        r.headers = {{"Location", QByteArray("http://127.0.0.1:9") + kPath.toLatin1()}};
    m_server->serve(kPath, r);

    WinUpdates* w = install(checksum);
    // The checks below follow at once, so by the time the message shows, the file must be gone and
    // Install enabled.
    QTRY_COMPARE_WITH_TIMEOUT(w->LabelInfo->text(), info, 20000);
    QVERIFY(m_log.isEmpty());
    QVERIFY(!QFile::exists(installerPath()));
    QVERIFY(w->ButtonInstall->isEnabled());
    // With the focus back on Install, Return tries again without the mouse.
    QCOMPARE(w->focusWidget(), w->ButtonInstall);
    QVERIFY(w->ProgressWheel1->isHidden());
    QVERIFY(w->isVisible());
}

// "Please try again" can be taken at its word: Return presses Install once more, which
// downloads the installer again; a whole one this time is opened.
void tst_UpdateDownload::checksumErrorLetsTheUserTryAgain() {
    HttpsTestServer::Response damaged;
    damaged.body = m_installer;
    // One byte in the middle, at 150011, is changed and the length stays the same, so only the
    // check sum can tell.
    damaged.body[damaged.body.size() / 2] = 'y';
    HttpsTestServer::Response whole;
    whole.body = m_installer;
    // The damaged reply answers the first request, the queued one the second.
    m_server->serve(kPath, damaged);
    m_server->queue(kPath, whole);

    WinUpdates* w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
    // The key press below needs the window to be active.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTRY_COMPARE_WITH_TIMEOUT(w->LabelInfo->text(), QStringLiteral("ChecksumError: please try again."), 20000);
    QVERIFY(m_log.isEmpty());
    QVERIFY(w->ButtonInstall->isEnabled());
    QCOMPARE(KeyboardKit::defaultLooking(w), QList<QPushButton*>{w->ButtonInstall});

    KeyboardKit::press(w, Qt::Key_Return);
    QCOMPARE(w->LabelInfo->text(), Globale::Cons_Downloading());
    QVERIFY(!w->ButtonInstall->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("quit")), 20000);
    // Two requests show that the installer was fetched again, not that the damaged copy was summed
    // once more.
    QCOMPARE(m_server->requests.count(kPath), 2);
    QVERIFY(m_log.first().startsWith(QStringLiteral("open ")));
    QFile file(installerPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), m_installer);
}

// A server that announces an installer of more than a gigabyte is not sending the
// program's: the transfer stops there, nothing of it is kept, and Install tries again.
void tst_UpdateDownload::installerTooLargeIsRefused() {
    HttpsTestServer::Response r;
    r.body = m_installer;
    // Leaves out the true length, so that the header below, one byte over the limit, is the one
    // sent. The body stays small: the refusal has to come from the announced size, not from
    // counting what arrives.
    r.noLength = true;
    r.headers = {{"Content-Length", QByteArray::number(WinUpdates::kLargestInstaller + 1)}};
    m_server->serve(kPath, r);

    WinUpdates* w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
    QTRY_VERIFY_WITH_TIMEOUT(w->ButtonInstall->isEnabled(), 20000);
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("SizeError: the installer is larger than 1 GiB."));
    QVERIFY(m_log.isEmpty());
    QVERIFY(!QFile::exists(installerPath()));
    QVERIFY(w->ProgressWheel1->isHidden());
}

// The check sum is worked out on a thread of its own, so that the windows go on answering
// while a large installer is read; where the system refuses that thread, the installer
// can't be verified and is never opened, and Install tries again.
void tst_UpdateDownload::sumRefusedItsThreadOpensNothing() {
    HttpsTestServer::Response r;
    r.body = m_installer;
    m_server->serve(kPath, r);

    WinUpdates* w = nullptr;
    {
        // Must live until the wait is over, not just through install: the sum's thread is wanted
        // only after the download, long after the click has returned.
        const RefusedThreadStarts refused;
        w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
        // Waits for either outcome, so an installer opened by mistake ends the wait at once and
        // fails the next check instead of running into the time limit.
        QTRY_VERIFY_WITH_TIMEOUT(w->ButtonInstall->isEnabled() || !m_log.isEmpty(), 20000);
    }
    QCOMPARE(m_log, QStringList());
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("ChecksumError: please try again."));
    QVERIFY(!QFile::exists(installerPath()));
    QVERIFY(w->ProgressWheel1->isHidden());

    // With the thread there, the same installer is verified and opened.
    w->ButtonInstall->click();
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("quit")), 20000);
    QVERIFY(m_log.first().startsWith(QStringLiteral("open ")));
}

void tst_UpdateDownload::unusableProxyFailsTheDownload_data() {
    QTest::addColumn<QByteArray>("variable");
    // "%proxy" stands for a working HTTP proxy's host:port.
    QTest::addColumn<QString>("value");
    QTest::newRow("no host") << QByteArray("https_proxy") << "http://";
    QTest::newRow("socks5h without a host") << QByteArray("all_proxy") << "socks5h://:44185";
    // The proxy behind "%proxy" does work as an HTTP proxy. Were these kinds spoken to as one, a
    // tunnel would be recorded and the download would succeed, which is what the test must notice.
    QTest::newRow("an https proxy") << QByteArray("https_proxy") << "https://%proxy";
    QTest::newRow("socks4a") << QByteArray("all_proxy") << "socks4a://%proxy";
}

// As the check, the installer's download neither goes around a proxy that can't be used
// nor speaks to it as to an HTTP proxy; Install tries again.
void tst_UpdateDownload::unusableProxyFailsTheDownload() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    // A server at the machine's own name and not at loopback, since loopback addresses go past any
    // proxy and the variables would have no effect.
    HttpsTestServer direct(HttpsTestServer::ownNameAddress());
    QVERIFY2(direct.ok(),
             qPrintable(QStringLiteral("no HTTPS server at this machine's name, %1").arg(QHostInfo::localHostName())));
    HttpsTestServer::Response r;
    r.body = m_installer;
    direct.serve(kPath, r);
    ConnectTestProxy proxy(direct.port());
    QVERIFY(proxy.ok());
    QVUpdate::setTrustedCertificatesForTests(direct.authority());
    // A failed check returns early, so guards put back the trusted authority, which the other
    // tests need for m_server, and below remove the variable.
    const auto trustBack = qScopeGuard([this] { QVUpdate::setTrustedCertificatesForTests(m_server->authority()); });
    // authority() leaves host:port of the proxy's address; values without "%proxy" stay as they
    // are.
    value.replace(QLatin1String("%proxy"), QUrl(proxy.address()).authority());
    qputenv(variable.constData(), value.toLocal8Bit());
    const auto unset = qScopeGuard([&variable] { qunsetenv(variable.constData()); });

    // install can't be used, as it links to m_server; this link names the other server by its host
    // name.
    WinUpdates* w = WinUpdates::instance();
    w->Display(
        release(QStringLiteral("040300"), direct.urlByName(kPath), QString::fromLatin1(QVCrypto::Hash(m_installer))),
        0);
    w->ButtonInstall->click();
    QTRY_VERIFY_WITH_TIMEOUT(w->ButtonInstall->isEnabled() || !m_log.isEmpty(), 20000);

    QCOMPARE(m_log, QStringList());
    // No request at the server means the proxy was not gone around, and no tunnel below means it
    // was not used as an HTTP proxy.
    QCOMPARE(direct.requests, QStringList());
    QCOMPARE(proxy.tunnels, QStringList());
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("Error: 7"));
    QVERIFY(!QFile::exists(installerPath()));
}

void tst_UpdateDownload::cancelStopsAStalledDownload() {
    HttpsTestServer::Response r;
    r.body = m_installer;
    r.hang = true;
    m_server->serve(kPath, r);
    // init does not reset this counter, so only the difference counts.
    const int droppedBefore = m_server->droppedByClient;

    // A QPointer turns null when the window is deleted, which the end of the test waits for.
    QPointer<WinUpdates> w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requests.count(kPath), 1, 20000);
    // The file is there while the reply stalls; without this check, its absence after Cancel would
    // prove nothing.
    QVERIFY(QFile::exists(installerPath()));

    w->ButtonCancel->click();
    // The window must be given up as soon as Cancel is pressed, though the object itself is
    // deleted later, from the event loop.
    QVERIFY(!WinUpdates::existing());
    QVERIFY(!QFile::exists(installerPath()));
    // The server has to see its connection dropped: the transfer is really stopped, not just out
    // of sight.
    QTRY_COMPARE(m_server->droppedByClient, droppedBefore + 1);
    QTRY_VERIFY(w.isNull());
    QVERIFY(m_log.isEmpty());
}

void tst_UpdateDownload::failedOpenKeepsTheProgram() {
    HttpsTestServer::Response r;
    r.body = m_installer;
    m_server->serve(kPath, r);
    m_openResult = false;

    WinUpdates* w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
    QTRY_VERIFY_WITH_TIMEOUT(!m_log.isEmpty(), 20000);
    // The opening is the only entry: no window was closed and the program did not quit.
    QCOMPARE(m_log.size(), 1);
    QVERIFY(m_log[0].startsWith(QStringLiteral("open ")));
    QCOMPARE(w->LabelInfo->text(), QStringLiteral("OpenError: ") + installerPath());
    QVERIFY(w->ButtonInstall->isEnabled());
    QVERIFY(WinUpdates::existing());
    // Unlike after a failed check, the file stays: it was verified, and the message gives its
    // path.
    QVERIFY(QFile::exists(installerPath()));
}

void tst_UpdateDownload::linkPlantedInTheFolderIsNotFollowed_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("release notes") << "index.html";
    QTest::newRow("installer") << "corvane-4.3.0.deb";
}

void tst_UpdateDownload::linkPlantedInTheFolderIsNotFollowed() {
    QFETCH(QString, name);
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("precious"));
    QFile precious(target);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("someone else's file");
    precious.close();
    const QString planted = *QVUpdate::DownloadFolder() + QLatin1Char('/') + name;
    // QFile::link fails where the name is taken, and init removes only the installer, not an
    // index.html from an earlier test.
    QFile::remove(planted);
    QVERIFY(QFile::link(target, planted));
    HttpsTestServer::Response r;
    r.body = m_installer;
    m_server->serve(kPath, r);

    WinUpdates* w = install(QString::fromLatin1(QVCrypto::Hash(m_installer)));
    QTRY_VERIFY_WITH_TIMEOUT(m_log.contains(QStringLiteral("quit")), 20000);

    // Read through the target's own path: a download that wrote through the link would have
    // changed this file.
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArray("someone else's file"));
    // The link must have been replaced by a file of its own. isFile below follows links, so it
    // would not be enough alone.
    QVERIFY(!QFileInfo(planted).isSymLink());
    QVERIFY(QFileInfo(planted).isFile());
    QCOMPARE(w->PageFile(), *QVUpdate::DownloadFolder() + QStringLiteral("/index.html"));
    // init would not remove a planted index.html, so it is done here.
    QFile::remove(planted);
}

// As the tests use widgets, this is the GUI form of the main function; the moc output below again
// needs the class defined above it.
CORVANE_GUI_TEST_MAIN(tst_UpdateDownload)
#include "tst_UpdateDownload.moc"
