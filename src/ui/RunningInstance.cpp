#include "ui/RunningInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <memory>

namespace {

// What the holder answers once its window is in front.
constexpr char kBroughtForward = '1';

struct Held {
    QString folder;
    std::unique_ptr<QLockFile> lock;
    QPointer<QLocalServer> server;
    std::function<QWidget*()> frontWindow;
};

// Kept until the process ends; the lock file goes with it at a normal end.
Held& held() {
    static Held h;
    return h;
}

// The address later starts reach the holder at: in the user's runtime folder, named
// after the data folder, so that programs on other folders don't meet.
QString serverName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray key =
        QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const QString name = QStringLiteral("corvane-") + QString::fromLatin1(key);
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : runtime + QLatin1Char('/') + name;
}

void bringForward(QWidget* window) {
    if (!window || !window->isVisible())
        return;
    // The windows it stands on come back from the dock with it.
    for (QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    }
    window->raise();
    window->activateWindow();
}

void listen(Held& h) {
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = serverName(h.folder);
    // Only the lock's holder listens, so an address left behind is a killed holder's.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) {
        delete server;
        return;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* caller = server->nextPendingConnection()) {
            QObject::connect(caller, &QLocalSocket::disconnected, caller, &QObject::deleteLater);
            const Held& current = held();
            bringForward(current.frontWindow ? current.frontWindow() : nullptr);
            caller->write(&kBroughtForward, 1);
            caller->disconnectFromServer();
        }
    });
    h.server = server;
}

void release(Held& h) {
    delete h.server;
    h.lock.reset();
    h.folder.clear();
}

// Asks the holder of folder to bring its window forward; true once it has.
bool reachHolder(const QString& folder) {
    const QString name = serverName(folder);
    // A holder that has just taken the lock may not listen yet.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(name);
        if (socket.waitForConnected(1000)) {
            // A holder busy with a long save answers late.
            if (!socket.waitForReadyRead(10000))
                return false;
            return socket.read(1) == QByteArray(1, kBroughtForward);
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

namespace RunningInstance {

Start claim(const QString& folder, std::function<QWidget*()> frontWindow) {
    Held& h = held();
    h.frontWindow = std::move(frontWindow);
    if (h.lock && h.folder == folder)
        return Start::First;
    release(h);

    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral("/Corvane.lock"));
    // Held for the whole run: only a holder that no longer runs makes it stale, never age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() == QLockFile::LockFailedError)
            return reachHolder(folder) ? Start::OtherBroughtForward : Start::OtherRunning;
        return Start::First;
    }
    h.folder = folder;
    h.lock = std::move(lock);
    listen(h);
    return Start::First;
}

} // namespace RunningInstance
