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
#include "update/SystemProxy.h"
#include "update/WinUpdates.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QSysInfo>

#include <chrono>
#include <list>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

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
// The number of the check in progress (0: none), so that the lookup of an abandoned
// check does not go on to a request.
quint64 sCheck = 0;
quint64 sChecks = 0;
// The last check noted in the settings.
quint64 sStamped = 0;
QString sFeedAddressForTests;
ThreadStart sLookupStartForTests = nullptr;
QList<QSslCertificate> sTrustedForTests;

// Stops the check in progress; its completion, which the abort raises, finds it is no
// longer the current check and is ignored.
void abandonCheck() {
    sCheck = 0;
    QNetworkReply* reply = sFeedReply;
    sFeedReply = nullptr;
    if (!reply)
        return;
    reply->abort();
    reply->deleteLater();
}

// The thread Qt starts for the transfers of a network access, named after itself.
constexpr const char* kTransferThread = "QNetworkAccessManager thread";
// How long a transfer thread just started may take to show up in the system's list.
constexpr std::chrono::milliseconds kThreadPatience(1000);

void makeNetwork() {
    if (myHTTPS)
        myHTTPS->deleteLater();
    myHTTPS = new QNetworkAccessManager(QCoreApplication::instance());
    myHTTPS->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    myHTTPS->setTransferTimeout(kStallTimeoutMs);
    // Never Qt's own lookup of the system's proxy: each request is given its proxy.
    myHTTPS->setProxy(QNetworkProxy::NoProxy);
}

// The lookups of names still running. Each is joined once it has handed its answer to
// the window's thread; one still running at the end of the run is let go.
struct Lookups {
    std::list<std::thread> running;
    ~Lookups() {
        for (std::thread& lookup : running)
            lookup.detach();
    }
};
Lookups sLookups;

// Makes the request on the window's thread, once the names it needs are known; nullptr
// where the transfer thread did not start. Qt starts that thread on the first request
// of a network access and keeps it; a request on an access whose thread was refused
// waits for ever, so that access is given up for a new one.
QNetworkReply* request(const QUrl& url, const QNetworkProxy& proxy) {
    Network()->setProxy(proxy);
    QNetworkReply* reply = Network()->get(SecureRequest(url));
    if (ThreadNamedRuns(kTransferThread, kThreadPatience))
        return reply;
    reply->abort();
    reply->deleteLater();
    makeNetwork();
    return nullptr;
}

// Notes once per check that it went out.
void stampCheck(quint64 check) {
    if (check == 0 || check == sStamped)
        return;
    sStamped = check;
    StampLastCheck();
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
    makeNetwork();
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

    const quint64 check = ++sChecks;
    sCheck = check;
    Fetch(QUrl(FeedAddress()), QCoreApplication::instance(), [check](QNetworkReply* reply) {
        if (check != sCheck) {
            if (reply) {
                reply->abort();
                reply->deleteLater();
            }
            return;
        }
        if (!reply) {
            sCheck = 0;
            reportFailure();
            return;
        }
        sFeedReply = reply;
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply] {
            if (reply->bytesAvailable() > kLargestFeed)
                reply->abort();
        });
        // The server was reached: the check went out, whatever its answer, even a
        // certificate that is not trusted.
        QObject::connect(reply, &QNetworkReply::encrypted, reply, [check] { stampCheck(check); });
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [check] { stampCheck(check); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply] { DownloadComplete(reply); });
    });
    return sCheck == check;
}

void DownloadComplete(QNetworkReply* reply) {
    if (!reply || reply != sFeedReply)
        return;
    sFeedReply = nullptr;
    const quint64 check = std::exchange(sCheck, 0);
    reply->deleteLater();

    // Only a complete answer of the feed address with status 200 is a feed: an error
    // page, a refused connection or a cut transfer say nothing about newer releases.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An answer over a connection kept from before raises no encryption of its own.
    if (status != 0)
        stampCheck(check);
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
    return sCheck != 0;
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

void Fetch(const QUrl& url, QObject* context, std::function<void(QNetworkReply*)> done) {
    const std::optional<QNetworkProxy> named = SystemProxy::For(url);
    if (!named) {
        // A proxy the environment names and that can't be used is never gone around.
        done(nullptr);
        return;
    }
    const QNetworkProxy proxy = *named;
    const QStringList names = SystemProxy::NamesToLookUp(url, proxy);
    if (names.isEmpty()) {
        done(request(url, proxy));
        return;
    }
    // Qt's own lookup would run on a thread of its pool, whose refusal nothing sees: the
    // request would wait for its stall timeout. A name looked up here is in Qt's cache of
    // names for a minute, where the connection then finds it at once. Qt keeps that cache
    // on the thread that first uses it, which must be this one.
    QHostInfo::abortHostLookup(0);
    auto& running = sLookups.running;
    QPointer<QObject> receiver(context);
    const int before = ThreadsOfThisProcess();
    std::list<std::thread>::iterator lookup = running.end();
    try {
        lookup = running.emplace(running.end());
        const auto work = [names, url, proxy, receiver, done, lookup, before] {
            // A name that can't be found is not kept in the cache: the connection would look
            // it up again on a thread of Qt's pool, only to fail too. Such a request fails here.
            bool found = true;
            for (const QString& name : names) {
                const QHostInfo info = QHostInfo::fromName(name);
                found = found && info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [url, proxy, receiver, done, lookup, before, found] {
                    lookup->join();
                    sLookups.running.erase(lookup);
                    // The transfer thread may need the very place the lookup had.
                    WaitUntilThreadsGone(before);
                    if (receiver)
                        done(found ? request(url, proxy) : nullptr);
                },
                Qt::QueuedConnection);
        };
        *lookup = sLookupStartForTests ? sLookupStartForTests(work) : std::thread(work);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
        // The system ran out of memory for the thread's start, or for the note of it: the
        // same as a refusal, and the check ends here like any other that fails.
    }
    if (lookup != running.end() && lookup->joinable())
        return;
    if (lookup != running.end())
        running.erase(lookup);
    done(nullptr);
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

void setLookupThreadStartForTests(ThreadStart start) {
    sLookupStartForTests = start;
}

void setTrustedCertificatesForTests(const QList<QSslCertificate>& authorities) {
    sTrustedForTests = authorities;
    // Connections made under the earlier trust are not reused.
    if (myHTTPS)
        myHTTPS->clearConnectionCache();
}

} // namespace QVUpdate
