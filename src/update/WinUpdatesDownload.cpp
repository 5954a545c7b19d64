#include "controls/ProgressWheel.h"
#include "core/CheckSum.h"
#include "core/RegularFile.h"
#include "core/UpdateFeed.h"
#include "core/WorkerThread.h"
#include "ui/GlobaleTexts.h"
#include "ui/UrlOpener.h"
#include "update/QVUpdate.h"
#include "update/UpdateWindows.h"
#include "update/WinUpdates.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

#include <limits>
#include <system_error>
#include <utility>

namespace {
// The check sum reads the installer a piece at a time: this much memory, whatever its size.
constexpr qint64 kSumPiece = qint64(1) << 20;
// The line names the limit.
static_assert(WinUpdates::kLargestInstaller == qint64(1) << 30);
const QString kTooLarge = QStringLiteral("SizeError: the installer is larger than 1 GiB.");
const QString kChecksumError = QStringLiteral("ChecksumError: please try again.");
} // namespace

void WinUpdates::ButtonInstall_Action() {
    ButtonInstall->setEnabled(false);
    ProgressWheel1->show();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    setInfo(Globale::Cons_Downloading());

    // Only an https address naming a plain file is fetched, and only into the private
    // folder; anything else is refused as the network would refuse an unknown protocol.
    const std::optional<QString> folder = QVUpdate::DownloadFolder();
    const std::optional<QString> name = UpdateFeed::InstallerFileName(myLink);
    if (!folder || !name || !UpdateFeed::IsSecureLink(myLink)) {
        myHTTPS_Error(QNetworkReply::ProtocolUnknownError);
        return;
    }
    abortDownload();
    m_tooLarge = false;
    m_installerFile = *folder + QLatin1Char('/') + *name;
    QFile::remove(m_installerFile);
    m_download = new QFile(m_installerFile, this);
    if (!m_download->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        delete m_download;
        m_download = nullptr;
        myHTTPS_Error(QNetworkReply::UnknownContentError);
        return;
    }

    const quint64 download = ++m_downloads;
    QVUpdate::Fetch(QUrl(myLink), this, [this, download](QNetworkReply* reply) {
        if (download != m_downloads || !m_download) {
            if (reply) {
                reply->abort();
                reply->deleteLater();
            }
            return;
        }
        if (!reply) {
            // A thread the network needs was refused, or the proxy named can't be used:
            // no request went out.
            abortDownload();
            myHTTPS_Error(QNetworkReply::TemporaryNetworkFailureError);
            return;
        }
        receive(reply);
    });
}

void WinUpdates::receive(QNetworkReply* reply) {
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &WinUpdates::myHTTPS_ReceiveProgress);
    // A length announced beyond the limit stops the transfer before it fills the disk.
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64, qint64 total) {
        if (reply == m_reply && total > kLargestInstaller) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, this, &WinUpdates::writeChunk);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != m_reply)
            return;
        writeChunk();
        m_reply = nullptr;
        reply->deleteLater();
        m_download->close();
        delete m_download;
        m_download = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_tooLarge) {
            QFile::remove(m_installerFile);
            failed(kTooLarge);
            return;
        }
        // A server's answer other than 200 is its status; a transfer that broke off,
        // even after a 200, is the network's error.
        if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
            QFile::remove(m_installerFile);
            myHTTPS_Error(reply->error());
            return;
        }
        myHTTPS_DownloadComplete(status);
    });
}

void WinUpdates::writeChunk() {
    if (!m_reply || !m_download || !m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
    if (m_download->size() + chunk.size() > kLargestInstaller) {
        m_tooLarge = true;
        m_reply->abort();
        return;
    }
    if (m_download->write(chunk) != chunk.size())
        m_reply->abort();
}

void WinUpdates::ButtonCancel_Action() {
    close();
}

void WinUpdates::myHTTPS_ReceiveProgress(qint64 received, qint64 total) {
    if (total <= 0) {
        // No length announced: the bar shows activity, not a share.
        ProgressBar1->setRange(0, 0);
        return;
    }
    // The bar counts in int; past 2 GB both figures are scaled down alike.
    int shift = 0;
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    ProgressBar1->setRange(0, int(total >> shift));
    ProgressBar1->setValue(int(qMin(received, total) >> shift));
}

void WinUpdates::myHTTPS_Error(int code) {
    failed(QStringLiteral("Error: ") + QString::number(code));
}

void WinUpdates::failed(const QString& line) {
    ProgressWheel1->hide();
    setInfo(line);
    // The server, the network or the file may do better next time: Install (and Return)
    // downloads the installer again.
    ButtonInstall->setEnabled(true);
    ButtonInstall->setFocus();
}

void WinUpdates::myHTTPS_DownloadComplete(int status) {
    const QFileInfo file(m_installerFile);
    if (m_installerFile.isEmpty() || !file.isFile() || status != 200) {
        // An error page stored under the installer's name is no installer.
        if (!m_installerFile.isEmpty())
            QFile::remove(m_installerFile);
        failed(QStringLiteral("HTTPSError: ") + QString::number(status));
        return;
    }
    if (file.size() > kLargestInstaller) {
        QFile::remove(m_installerFile);
        failed(kTooLarge);
        return;
    }
    // The line still says the download is on its way until the installer is verified.
    sumInstaller(m_downloads);
}

void WinUpdates::sumInstaller(quint64 download) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_sumStop = stop;
    // The window goes on answering while a large installer is read through.
    m_sumThread = StartWorkerThread([this, download, stop, path = m_installerFile] {
        const QString sum = SubFileChecksum(path, stop.get());
        if (*stop)
            return;
        // The window waits for this thread before it goes: it is still there.
        QMetaObject::invokeMethod(
            this,
            [this, download, sum] {
                if (download != m_downloads)
                    return;
                m_sumThread.join();
                m_sumStop.reset();
                verdict(sum);
            },
            Qt::QueuedConnection);
    });
    if (!m_sumThread.joinable()) {
        // Refused: the installer can't be verified, so it is never opened.
        m_sumStop.reset();
        QFile::remove(m_installerFile);
        failed(kChecksumError);
    }
}

void WinUpdates::stopSum() {
    if (!m_sumStop)
        return;
    *m_sumStop = true;
    if (m_sumThread.joinable())
        m_sumThread.join();
    m_sumStop.reset();
    // Not verified: never left where the user might open it by hand.
    QFile::remove(m_installerFile);
}

void WinUpdates::verdict(const QString& sum) {
    if (!UpdateFeed::ChecksumMatches(sum.toLatin1(), myChecksum)) {
        // Never left where the user might open it by hand.
        QFile::remove(m_installerFile);
        failed(kChecksumError);
        return;
    }
    ProgressWheel1->hide();
    setInfo(Globale::Cons_InstallInfo());
    if (!UrlOpener::Open(QUrl::fromLocalFile(m_installerFile).toString(QUrl::FullyEncoded))) {
        failed(QStringLiteral("OpenError: ") + m_installerFile);
        return;
    }
    UpdateWindows::CloseAllAndQuit();
}

QString WinUpdates::SubFileChecksum(const QString& path, const std::atomic<bool>* stop) {
    QFile file;
    if (path.isEmpty() || !RegularFile::OpenForReading(file, path))
        return QString();
    // The sum of the whole file, as one read of it gave, without holding it: PBKDF2 takes
    // a password longer than a block of SHA-256 by its digest, which is had a piece at a
    // time (see CheckSum).
    if (file.size() > kLargestInstaller)
        return QString();
    CheckSum sum;
    QByteArray piece(kSumPiece, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (stop && *stop)
            return QString();
        const qint64 read = file.read(piece.data(), kSumPiece);
        if (read < 0)
            return QString();
        if (read == 0)
            break;
        // Also where the file grows while it is read.
        total += read;
        if (total > kLargestInstaller)
            return QString();
        sum.add(piece.constData(), read);
    }
    return QString::fromLatin1(sum.result());
}

void WinUpdates::setInfo(const QString& text) {
    // The installation notice holds paragraph breaks as carriage returns.
    LabelInfo->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void WinUpdates::abortDownload() {
    ++m_downloads;
    stopSum();
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (m_download) {
        m_download->close();
        delete m_download;
        m_download = nullptr;
        QFile::remove(m_installerFile);
    }
}
