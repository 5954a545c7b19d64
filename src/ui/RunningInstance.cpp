#include "ui/RunningInstance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the holder answers once its window is in front.
constexpr char kBroughtForward = '1';

struct Held {
    QString folder;
    // The folder's lock file, when the folder could take one.
    std::unique_ptr<QLockFile> lock;
    // Held open and locked for the whole run: the right to listen at the folder's address.
    int addressGuard = -1;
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

enum class Guard { Taken, HeldByOther, Unavailable };

// One program at a time may listen at the address; the kernel lets the lock go when its
// process ends, however it ends, so this lock is never stale. It lives in the runtime
// folder, which stays writable when the data folder is full or read-only.
Guard takeAddressGuard(const QString& address, int* fd) {
    const QString path = QDir::isAbsolutePath(address) ? address + QStringLiteral(".lock")
                                                       : QDir::tempPath() + u'/' + address + QStringLiteral(".lock");
    *fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (*fd < 0)
        return Guard::Unavailable;
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0)
        return Guard::Taken;
    const bool busy = errno == EWOULDBLOCK;
    ::close(*fd);
    *fd = -1;
    return busy ? Guard::HeldByOther : Guard::Unavailable;
}

// True while a live process, here or on another machine sharing the folder, holds the
// lock file's own lock; a file that is merely there holds nobody out.
bool lockHeldByLiveProcess(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool live = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        live = errno == EWOULDBLOCK;
    else
        ::flock(fd, LOCK_UN);
    // A network file system shows a remote holder as a record lock.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (!live && ::fcntl(fd, F_GETLK, &probe) == 0)
        live = probe.l_type != F_UNLCK;
    ::close(fd);
    return live;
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

// Asks the holder at address to bring its window forward; true once it has. patient
// waits for a holder that has just started and may not listen yet.
bool reachHolder(const QString& address, bool patient) {
    const int attempts = patient ? 30 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(address);
        if (socket.waitForConnected(1000)) {
            // A holder busy with a long save answers late.
            if (!socket.waitForReadyRead(10000))
                return false;
            return socket.read(1) == QByteArray(1, kBroughtForward);
        }
        if (attempt + 1 < attempts)
            QThread::msleep(100);
    }
    return false;
}

void listen(Held& h, const QString& address) {
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the guard is the only one to listen here, so an address left behind
    // is a dead program's; without the guard, claim() found nobody answering there.
    QLocalServer::removeServer(address);
    if (!server->listen(address)) {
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
    if (h.addressGuard >= 0)
        ::close(h.addressGuard);
    h.addressGuard = -1;
    h.folder.clear();
}

// Only a regular file can be a program's lock: QLockFile makes no other kind. Anything at
// path but a regular file or a folder (a FIFO, a socket, a link, dangling or not) is
// removed, the link itself and never what it points to; false when it stays (a
// read-only folder). A folder there only fails QLockFile, as a read-only folder does.
bool removeUnlessFileOrFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0)
        return errno == ENOENT;
    if (S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode))
        return true;
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

// The folder's lock file, taken over from whoever left it when no live process holds it;
// null when it stays someone else's or the folder can't take one. *heldByOther tells
// which.
std::unique_ptr<QLockFile> takeLockFile(const QString& folder, bool* heldByOther) {
    const QString path = folder + QStringLiteral("/Corvane.lock");
    *heldByOther = false;
    // QLockFile opens what it finds at these names to read it, and a FIFO there would
    // keep it waiting for ever.
    for (const QString& name : {path, path + QStringLiteral(".rmlock")}) {
        if (!removeUnlessFileOrFolder(name))
            return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run: only a holder that no longer runs makes it stale, never age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr; // no lock file can be written here
    // Empty (killed as it was made), garbled or another machine's: QLockFile can't tell it
    // is stale, but the file's own lock can. Removing it succeeds only when nobody holds it.
    if (lock->removeStaleLockFile() && lock->tryLock(0))
        return lock;
    *heldByOther = lockHeldByLiveProcess(path);
    return nullptr;
}

} // namespace

namespace RunningInstance {

Start claim(const QString& folder, std::function<QWidget*()> frontWindow) {
    Held& h = held();
    h.frontWindow = std::move(frontWindow);
    if (h.folder == folder && (h.lock || h.addressGuard >= 0 || h.server))
        return Start::First;
    release(h);

    const QString address = serverName(folder);
    int guard = -1;
    switch (takeAddressGuard(address, &guard)) {
    case Guard::HeldByOther:
        // A program on this folder runs here; it may have only just started.
        return reachHolder(address, true) ? Start::OtherBroughtForward : Start::OtherRunning;
    case Guard::Unavailable:
        // Without the guard the address itself is asked first, before any lock file counts.
        if (reachHolder(address, false))
            return Start::OtherBroughtForward;
        break;
    case Guard::Taken:
        break;
    }

    bool heldByOther = false;
    std::unique_ptr<QLockFile> lock = takeLockFile(folder, &heldByOther);
    if (heldByOther) {
        // A live process holds it: a program that did not answer (busy, or on another
        // machine sharing the folder).
        if (guard >= 0)
            ::close(guard);
        return Start::OtherRunning;
    }
    // With or without the lock file (a full or read-only folder), this program listens,
    // so that a later start finds it.
    h.folder = folder;
    h.lock = std::move(lock);
    h.addressGuard = guard;
    listen(h, address);
    return Start::First;
}

bool holdsLockFile(const QString& folder) {
    const Held& h = held();
    return h.folder == folder && h.lock && h.lock->isLocked();
}

} // namespace RunningInstance
