#include "update/QVUpdate.h"

#include "BuildInfo.h"
#include "core/Clock.h"
#include "core/PrivateFolder.h"
#include "core/QVConfig.h"
#include "core/SecretFile.h"
#include "core/UpdateFeed.h"
#include "core/WorkerThread.h"
#include "ui/GlobaleTexts.h"
#include "ui/QVMsg.h"
#include "update/WinUpdates.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdio>

#include <dirent.h>
#include <unistd.h>

namespace QVUpdate {
namespace {

// A feed is a few kilobytes; a server that sends more is not the update server.
constexpr qint64 kLargestFeed = 4 * 1024 * 1024;
// A transfer that receives nothing for this long is given up.
constexpr int kStallTimeoutMs = 60 * 1000;

qint64 myAppVersion = 0;
qint64 myOSVersion = 0;
QString myBundleID;
QString myPlatform;
QPointer<QNetworkAccessManager> myHTTPS;
bool displayMSG = false;

QPointer<QNetworkReply> sFeedReply;
QString sFeedAddressForTests;
QList<QSslCertificate> sTrustedForTests;

// Stops the check in progress; its completion, which the abort raises, finds it is no
// longer the current check and is ignored.
void abandonCheck() {
    QNetworkReply* reply = sFeedReply;
    sFeedReply = nullptr;
    if (!reply)
        return;
    reply->abort();
    reply->deleteLater();
}

// Whether a thread of this process has the name Qt gave it (the system keeps 15 bytes).
bool threadNamed(const QByteArray& name) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(QString::fromLatin1(entry->d_name)));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name.left(15)) {
            found = true;
            break;
        }
    }
    ::closedir(tasks);
    return found;
}

void reportFailure() {
    if (displayMSG)
        QVMsg::UpdateFailed();
}

} // namespace

void Init(const QString& bundleId) {
    myAppVersion = UpdateFeed::AppVersionCode(BuildInfo::Major, BuildInfo::Minor, BuildInfo::Revision);
    myOSVersion = ReadOSVersion();
    myBundleID = bundleId;
    myPlatform = QStringLiteral("Linux");
    abandonCheck();
    if (myHTTPS)
        myHTTPS->deleteLater();
    myHTTPS = new QNetworkAccessManager(QCoreApplication::instance());
    myHTTPS->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    myHTTPS->setTransferTimeout(kStallTimeoutMs);
}

void StampLastCheck() {
    QVConfig::SetValue(QVConfig::Setting::LastUpdateCheck, static_cast<double>(Clock::NowSeconds()));
    QVConfig::Write();
}

bool CheckUpdate(bool userAsked) {
    displayMSG = userAsked;
    abandonCheck();
    if (!myHTTPS)
        return false;
    const std::optional<QString> folder = DownloadFolder();
    if (!folder) {
        reportFailure();
        return false;
    }
    QFile::remove(*folder + QStringLiteral("/updates.xml"));

    if (!NetworkThreadsCanStart()) {
        reportFailure();
        return false;
    }
    QNetworkReply* reply = myHTTPS->get(SecureRequest(QUrl(FeedAddress())));
    sFeedReply = reply;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
        if (reply->bytesAvailable() > kLargestFeed)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { DownloadComplete(reply); });
    return true;
}

void DownloadComplete(QNetworkReply* reply) {
    if (!reply || reply != sFeedReply)
        return;
    sFeedReply = nullptr;
    reply->deleteLater();

    // Only a complete answer of the feed address with status 200 is a feed: an error
    // page, a refused connection or a cut transfer say nothing about newer releases.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool isFeed =
        reply->error() == QNetworkReply::NoError && status == 200 &&
        reply->request().url().toString().compare(QUrl(FeedAddress()).toString(), Qt::CaseInsensitive) == 0;
    if (!isFeed) {
        reportFailure();
        return;
    }
    const QByteArray feed = reply->readAll();
    // Kept for whoever wants to look at what the server said; the choice does not need it.
    if (const std::optional<QString> folder = DownloadFolder())
        WriteDownloadFile(*folder + QStringLiteral("/updates.xml"), feed);

    const UpdateFeed::Target target{myBundleID, myPlatform, myAppVersion, myOSVersion};
    if (const std::optional<QStringList> candidate = UpdateFeed::Choose(feed, target)) {
        WinUpdates::instance()->Display(*candidate, 0);
        return;
    }
    if (displayMSG)
        QVMsg::Ok(Globale::Cons_UpgradeOk(), Globale::Cons_UpgradeOkMSG());
}

bool Checking() {
    return !sFeedReply.isNull();
}

qint64 ReadOSVersion() {
    return UpdateFeed::SystemVersionCode(QSysInfo::productVersion());
}

qint64 AppVersion() {
    return myAppVersion;
}
qint64 OSVersion() {
    return myOSVersion;
}
QString BundleID() {
    return myBundleID;
}
QString Platform() {
    return myPlatform;
}

QString FeedAddress() {
    return sFeedAddressForTests.isEmpty() ? QStringLiteral(CORVANE_UPDATE_FEED_URL) : sFeedAddressForTests;
}

std::optional<QString> DownloadFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        return std::nullopt;
    const QString path = cache + QStringLiteral("/QuilorSoftware/Corvane/Updates");
    if (!PrivateFolder::MakePath(path))
        return std::nullopt;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return std::nullopt;
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return std::nullopt;
    return info.absoluteFilePath();
}

bool WriteDownloadFile(const QString& path, const QByteArray& bytes) {
    // A new file of a random name is made exclusively, so nothing planted beforehand
    // is opened; the rename then replaces the entry at path, never what a link there
    // points to (a save through SecretFile would follow such a link and write its target).
    const SecretFile::Temporary file = SecretFile::CreateTemporaryFor(path);
    if (file.fd < 0)
        return false;
    const QByteArray temporary = QFile::encodeName(file.path);
    QFile out;
    if (!out.open(file.fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        ::close(file.fd);
    const bool written = out.isOpen() && out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    // What a download killed before its rename left beside it is no longer needed.
    SecretFile::RemoveLeftovers(path);
    return true;
}

QNetworkAccessManager* Network() {
    if (!myHTTPS)
        Init(myBundleID);
    return myHTTPS;
}

// Qt's network access starts threads while a request is made, and none of them may be
// refused: the one that looks the system's proxy settings up (made on first use and kept
// for the run) leaves, when refused, the lookup to run on what that thread never made,
// and the program dies; a refused transfer thread or host-name lookup leaves the
// request waiting for its stall timeout, and a lookup pool that lost a thread waits for
// it for ever at the program's end. So a request is made only while all of them can
// start: the transfer thread of the network access, the proxy lookup's unless it runs
// already, and one for a host-name lookup.
bool NetworkThreadsCanStart() {
    const int proxyLookup = threadNamed(QByteArrayLiteral("QLibProxyWrapper")) ? 0 : 1;
    return SystemThreadsCanStart(std::size_t(2 + proxyLookup));
}

QNetworkRequest SecureRequest(const QUrl& url) {
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!sTrustedForTests.isEmpty())
        tls.addCaCertificates(sTrustedForTests);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

void setFeedAddressForTests(const QString& address) {
    sFeedAddressForTests = address;
}

void setTrustedCertificatesForTests(const QList<QSslCertificate>& authorities) {
    sTrustedForTests = authorities;
    // Connections made under the earlier trust are not reused.
    if (myHTTPS)
        myHTTPS->clearConnectionCache();
}

} // namespace QVUpdate
