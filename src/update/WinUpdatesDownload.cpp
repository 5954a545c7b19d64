#include "controls/ProgressWheel.h"
#include "core/QVCrypto.h"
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
    mInstallerFile = *folder + QLatin1Char('/') + *name;
    QFile::remove(mInstallerFile);
    mDownload = new QFile(mInstallerFile, this);
    if (!mDownload->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
        delete mDownload;
        mDownload = nullptr;
        myHTTPS_Error(QNetworkReply::UnknownContentError);
        return;
    }

    QNetworkReply* reply = QVUpdate::Network()->get(QVUpdate::SecureRequest(QUrl(myLink)));
    mReply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &WinUpdates::myHTTPS_ReceiveProgress);
    connect(reply, &QNetworkReply::readyRead, this, &WinUpdates::writeChunk);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != mReply)
            return;
        writeChunk();
        mReply = nullptr;
        reply->deleteLater();
        mDownload->close();
        delete mDownload;
        mDownload = nullptr;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A server's answer other than 200 is its status; a transfer that broke off,
        // even after a 200, is the network's error.
        if (reply->error() != QNetworkReply::NoError && (status == 0 || status == 200)) {
            QFile::remove(mInstallerFile);
            myHTTPS_Error(reply->error());
            return;
        }
        myHTTPS_DownloadComplete(status);
    });
}

void WinUpdates::writeChunk() {
    if (!mReply || !mDownload || !mReply->isOpen())
        return;
    const QByteArray chunk = mReply->readAll();
    if (mDownload->write(chunk) != chunk.size())
        mReply->abort();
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

void WinUpdates::myHTTPS_DownloadComplete(int status) {
    ProgressWheel1->hide();
    setInfo(Globale::Cons_InstallInfo());
    const QFileInfo file(mInstallerFile);
    if (mInstallerFile.isEmpty() || !file.isFile() || status != 200) {
        // An error page stored under the installer's name is no installer.
        if (!mInstallerFile.isEmpty())
            QFile::remove(mInstallerFile);
        setInfo(QStringLiteral("HTTPSError: ") + QString::number(status));
        return;
    }
    if (!UpdateFeed::ChecksumMatches(SubFileChecksum(mInstallerFile).toLatin1(), myChecksum)) {
        // Never left where the user might open it by hand.
        QFile::remove(mInstallerFile);
        setInfo(QStringLiteral("ChecksumError: please try again."));
        return;
    }
    if (!UrlOpener::Open(QUrl::fromLocalFile(mInstallerFile).toString(QUrl::FullyEncoded))) {
        setInfo(QStringLiteral("OpenError: ") + mInstallerFile);
        return;
    }
    UpdateWindows::CloseAllAndQuit();
}

QString WinUpdates::SubFileChecksum(const QString& path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(QVCrypto::Hash(file.readAll()));
}

void WinUpdates::setInfo(const QString& text) {
    // The installation notice holds paragraph breaks as carriage returns.
    LabelInfo->setText(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void WinUpdates::abortDownload() {
    if (QNetworkReply* reply = mReply) {
        mReply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (mDownload) {
        mDownload->close();
        delete mDownload;
        mDownload = nullptr;
        QFile::remove(mInstallerFile);
    }
}
