#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/WorkerThread.h"

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QObject;
class QNetworkReply;
class QNetworkRequest;
class QSslCertificate;
class QUrl;

// The update checker: fetches the update feed over HTTPS, chooses the newest release
// that fits this program and system, and offers it in the release-notes window. This is
// the program's only use of the network; every connection verifies the server's
// certificate.
namespace QVUpdate {

// Prepares the checker with the program's bundle identifier: the version codes of the
// program and of the system, and a fresh network access (an earlier one is dropped
// with whatever it was fetching).
void Init(const QString& bundleId);
// Starts a check and returns at once; a check still running is abandoned. userAsked
// says the user chose it: only then is the user told that nothing newer exists, or
// that the check failed. A check whose connection to the server is made notes that in
// the settings (StampLastCheck); one that never gets that far leaves the weekly check
// due. False when the check could not even be started (no private folder, or a thread
// the network needs refused): it has failed already.
bool CheckUpdate(bool userAsked);
// Notes in the settings file that a check went out now, so the weekly check counts from
// here. A note that can't be written only makes the next start check again.
void StampLastCheck();
// Evaluates the finished feed download (connected by CheckUpdate).
void DownloadComplete(QNetworkReply* reply);
// True while a check waits for the feed (or for the lookup of its server's name).
bool Checking();

// The system's version code, from the version text Qt reports.
qint64 ReadOSVersion();

// What Init worked out.
qint64 AppVersion();
qint64 OSVersion();
QString BundleID();
QString Platform();

// The address of the feed: the build's, unless a test set another.
QString FeedAddress();

// The folder that holds the feed, the release-notes page and the installer: private
// to the user (created owner-only, refused when someone else owns it or it is a
// link). Nothing when it cannot be had.
std::optional<QString> DownloadFolder();

// Writes bytes as the file path of the download folder: into a new file beside it,
// made there for this write alone, then renamed over path. Whatever stood at path, a
// link included, is replaced and never written through. False when not done.
bool WriteDownloadFile(const QString& path, const QByteArray& bytes);

// The one network access of the checker and of the installer download, and a request
// for url on it: TLS 1.2 or later, the peer always verified, never redirected to a
// less safe address.
QNetworkAccessManager* Network();
QNetworkRequest SecureRequest(const QUrl& url);
// Sends a request for url on that network access, through the proxy the environment
// names, and calls done with its reply on the window's thread; with nullptr where the
// environment names a proxy that can't be used, a thread the request needs was refused
// (a user's process limit, a control group's task limit, another program that took the
// last one), or a name it needs can't be found: then nothing of it is left running or
// waiting. Names are first looked up on a thread of the checker's own, so that Qt finds
// them known and starts no lookup of its own; done may be called before Fetch returns.
// Nothing is called once context is gone.
void Fetch(const QUrl& url, QObject* context, std::function<void(QNetworkReply*)> done);

// Tests point the checker at a server of their own and trust its certificate
// authority, in addition to the system's. Empty values restore the build's.
void setFeedAddressForTests(const QString& address);
void setTrustedCertificatesForTests(const QList<QSslCertificate>& authorities);
// Tests start the threads that look names up through start (nullptr: the system's), to
// have one refused or run out of memory; a start that throws is the system's refusal.
void setLookupThreadStartForTests(ThreadStart start);

} // namespace QVUpdate
