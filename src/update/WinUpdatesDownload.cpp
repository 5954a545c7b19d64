#include "controls/ProgressWheel.h"
#include "core/QVCrypto.h"
#include "core/RegularFile.h"
#include "core/UpdateFeed.h"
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
            // A thread the network needs was refused: no request went out.
            abortDownload();
            networkFailed(QNetworkReply::TemporaryNetworkFailureError);
            return;
        }
        receive(reply);
    });
}

void WinUpdates::receive(QNetworkReply* reply) {
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &WinUpdates::myHTTPS_ReceiveProgress);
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
        // A server's answer other than 200 is its status; a transfer that broke off,
        // even after a 200, is the network's error.
        if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
            QFile::remove(m_installerFile);
            networkFailed(reply->error());
            return;
        }
        myHTTPS_DownloadComplete(status);
    });
}

void WinUpdates::writeChunk() {
    if (!m_reply || !m_download || !m_reply->isOpen())
        return;
    const QByteArray chunk = m_reply->readAll();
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
    ProgressWheel1->hide();
    setInfo(QStringLiteral("Error: ") + QString::number(code));
}

void WinUpdates::networkFailed(int code) {
    myHTTPS_Error(code);
    // The network may work again: Install (and Return) tries the download again.
    ButtonInstall->setEnabled(true);
    ButtonInstall->setFocus();
}

void WinUpdates::myHTTPS_DownloadComplete(int status) {
    ProgressWheel1->hide();
    setInfo(Globale::Cons_InstallInfo());
    const QFileInfo file(m_installerFile);
    if (m_installerFile.isEmpty() || !file.isFile() || status != 200) {
        // An error page stored under the installer's name is no installer.
        if (!m_installerFile.isEmpty())
            QFile::remove(m_installerFile);
        setInfo(QStringLiteral("HTTPSError: ") + QString::number(status));
        return;
    }
    if (!UpdateFeed::ChecksumMatches(SubFileChecksum(m_installerFile).toLatin1(), myChecksum)) {
        // Never left where the user might open it by hand.
        QFile::remove(m_installerFile);
        setInfo(QStringLiteral("ChecksumError: please try again."));
        // As the line says: Install (and Return) downloads the installer again.
        ButtonInstall->setEnabled(true);
        ButtonInstall->setFocus();
        return;
    }
    if (!UrlOpener::Open(QUrl::fromLocalFile(m_installerFile).toString(QUrl::FullyEncoded))) {
        setInfo(QStringLiteral("OpenError: ") + m_installerFile);
        return;
    }
    UpdateWindows::CloseAllAndQuit();
}

QString WinUpdates::SubFileChecksum(const QString& path) {
    QFile file;
    if (path.isEmpty() || !RegularFile::OpenForReading(file, path))
        return QString();
    return QString::fromLatin1(QVCrypto::Hash(file.readAll()));
}

void WinUpdates::setInfo(const QString& text) {
    // The installation notice holds paragraph breaks as carriage returns.
    LabelInfo->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void WinUpdates::abortDownload() {
    ++m_downloads;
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
