#include "ui/RunningInstance.h"

#include "core/PrivateFolder.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What the holder answers once its window is in front.
constexpr char kBroughtForward = '1';

// How long a later start looks for a holder that does not answer, in milliseconds.
constexpr int kPatienceMs = 1000;

// The folder's lock file while this program holds it, locked with flock() (which a
// network file system passes on as a record lock); it goes at a normal end.
class LockFile {
public:
    LockFile(QByteArray path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    ~LockFile() {
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

private:
    QByteArray m_path;
    int m_fd;
};

struct Held {
    QString folder;
    // The folder's lock file, when the folder could take one.
    std::unique_ptr<LockFile> lock;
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

// True when path itself, not a link, is a folder of this user that nobody else may write
// into, inside one where nobody else may move it away: no one else can then put an
// address or a guard there. A folder's owner may move anything out of it, and so may
// whoever else may write into it unless it is sticky.
bool usersOwnFolder(const QString& path) {
    struct stat folder {};
    struct stat parent {};
    if (::lstat(QFile::encodeName(path).constData(), &folder) != 0 ||
        ::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &parent) != 0)
        return false;
    const bool othersMayMoveIt = (parent.st_uid != 0 && parent.st_uid != ::geteuid()) ||
                                 ((parent.st_mode & (S_IWGRP | S_IWOTH)) && !(parent.st_mode & S_ISVTX));
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() && !(folder.st_mode & (S_IWGRP | S_IWOTH)) &&
           !othersMayMoveIt;
}

// The address later starts reach the holder at, named after the data folder so that
// programs on other folders don't meet; empty when there is no place for it. It lies in
// a folder nobody else can write into, found by the same rule at every start of this
// user: the user's runtime folder; else, when someone else took the temporary folder's
// name for it, a folder of the program's own there; else, when that name is taken too,
// one in the user's cache folder.
QString serverName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray key =
        QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    const QString name = QStringLiteral("corvane-") + QString::fromLatin1(key);

    const auto fits = [&](const QString& place) {
        // Qt takes no local address that leaves less than two bytes of a socket address
        // free: one for the terminating null and one for its abstract addresses' leading one.
        return !place.isEmpty() &&
               QFile::encodeName(place + u'/' + name).size() + 2 <= qsizetype(sizeof(sockaddr_un::sun_path));
    };
    // Qt offers the session's runtime folder, or its own in the temporary folder, only
    // when that is a folder of this user's, not a link, that nobody else may enter; it
    // does not ask who may move it away.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (fits(runtime) && usersOwnFolder(runtime))
        return runtime + u'/' + name;
    QStringList ownPlaces{QDir::tempPath() + QStringLiteral("/corvane-") + QString::number(::geteuid())};
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (QDir::isAbsolutePath(cache))
        ownPlaces << cache + QStringLiteral("/QuilorSoftware/Corvane");
    for (const QString& place : std::as_const(ownPlaces)) {
        if (fits(place) && PrivateFolder::MakePath(place) && usersOwnFolder(place))
            return place + u'/' + name;
    }
    return {};
}

enum class Guard { Taken, HeldByOther, Unavailable };

// One program at a time may listen at the address; the kernel lets the lock go when its
// process ends, however it ends, so this lock is never stale. It lives beside the
// address, which stays writable when the data folder is full or read-only.
Guard takeAddressGuard(const QString& address, int* fd) {
    *fd = -1;
    if (address.isEmpty())
        return Guard::Unavailable;
    const QString path = address + QStringLiteral(".lock");
    *fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (*fd < 0)
        return Guard::Unavailable;
    // Only a file of this user's is a guard: nobody else may decide who starts.
    struct stat file {};
    if (::fstat(*fd, &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()) {
        ::close(*fd);
        *fd = -1;
        return Guard::Unavailable;
    }
    if (::flock(*fd, LOCK_EX | LOCK_NB) == 0)
        return Guard::Taken;
    const bool busy = errno == EWOULDBLOCK;
    ::close(*fd);
    *fd = -1;
    return busy ? Guard::HeldByOther : Guard::Unavailable;
}

// True when the file open at fd is one that only this user could ever open: this user's,
// made owner-only. Only a lock on such a file can be a program's of this user: whoever
// else once opened it may lock it for as long as they like.
bool onlyUsersOwn(int fd) {
    struct stat file {};
    return ::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_uid == ::geteuid() &&
           !(file.st_mode & (S_IRWXG | S_IRWXO));
}

// True while a live process of this user, here or on another machine sharing the folder,
// holds the lock file's own lock; a file that is merely there holds nobody out.
bool lockHeldByLiveProcess(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool live = false;
    if (onlyUsersOwn(fd)) {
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
    }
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

// True when the process that listens at the other end of socket runs as this user.
bool sameUser(const QLocalSocket& socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

enum class Answer { BroughtForward, None, HolderGone };

// Asks the holder at address to bring its window forward. When guard is given, the holder
// is the one that holds the address guard: a holder that is ending may take the call and
// let go of the guard without answering, and then HolderGone says that *guard is this
// program's now.
Answer askHolder(const QString& address, int* guard) {
    if (address.isEmpty())
        return Answer::None;
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(1000))
        return Answer::None;
    // Only a program of this user's counts, whatever else answers there.
    if (!sameUser(socket))
        return Answer::None;
    // A holder busy with a long save answers late.
    const QDeadlineTimer late(10000);
    while (!late.hasExpired()) {
        if (socket.bytesAvailable() > 0 || socket.waitForReadyRead(100))
            return socket.read(1) == QByteArray(1, kBroughtForward) ? Answer::BroughtForward : Answer::None;
        if (guard && takeAddressGuard(address, guard) == Guard::Taken)
            return Answer::HolderGone;
        if (socket.state() != QLocalSocket::ConnectedState)
            return Answer::None;
    }
    return Answer::None;
}

void listen(Held& h, const QString& address) {
    if (address.isEmpty())
        return;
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

// Only a regular file can be a program's lock. Anything at path but a regular file or a
// folder (a FIFO, a socket, a link, dangling or not) is removed, the link itself and never
// what it points to; false when it stays (a read-only folder). A folder there only keeps
// a lock file from being made, as a read-only folder does.
bool removeUnlessFileOrFolder(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) != 0)
        return errno == ENOENT;
    if (S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode))
        return true;
    return ::unlink(native.constData()) == 0 || errno == ENOENT;
}

// True when path, not followed, still names the file open at fd.
bool stillAt(const QByteArray& path, int fd) {
    struct stat named {};
    struct stat open {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// Writes what Qt's own lock files hold, so that anything that reads one knows who holds
// it: process number, program, machine, the machine's and its boot's ids.
bool writeLockContents(int fd) {
    const QByteArray contents = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n' +
                                QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
                                QSysInfo::bootUniqueId() + '\n';
    for (qsizetype at = 0; at < contents.size();) {
        const ssize_t written = ::write(fd, contents.constData() + at, size_t(contents.size() - at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
    }
    ::fdatasync(fd);
    return true;
}

enum class LeftLock { Removed, Replaced, Held, Stays };

// Removes the lock file at path when no live program of this user can hold it: nobody
// holds its lock, or others could have opened it and so may be the ones who lock it.
// Replaced when another start at the same work removed it, and maybe made its own,
// meanwhile; Held while a live process of this user holds it; Stays when it is no file
// or in a folder that keeps it.
LeftLock removeLeftLockFile(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? LeftLock::Replaced : LeftLock::Stays;
    struct stat file {};
    LeftLock result = LeftLock::Stays;
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) {
        const bool held = onlyUsersOwn(fd) && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (held)
            result = errno == EWOULDBLOCK ? LeftLock::Held : LeftLock::Stays;
        else if (!stillAt(path, fd))
            result = LeftLock::Replaced;
        else if (::unlink(path.constData()) == 0 || errno == ENOENT)
            result = LeftLock::Removed;
    }
    ::close(fd);
    return result;
}

// The folder's lock file, made owner-only from the start (whoever else opened it even
// for a moment could lock it for ever after) and taken over from whoever left it when no
// live program of this user can hold it; null when it stays someone else's or the folder
// can't take one. *heldByOther tells which.
std::unique_ptr<LockFile> takeLockFile(const QString& folder, bool* heldByOther) {
    const QString path = folder + QStringLiteral("/Corvane.lock");
    const QByteArray native = QFile::encodeName(path);
    *heldByOther = false;
    if (!removeUnlessFileOrFolder(path))
        return nullptr;
    // Each round makes the file, or removes one that was left; other starts at the same
    // work may take the file, or remove it, in between, so there are a few. A file that
    // went from under this start was another start's: the next round looks at what
    // stands there now, never takes the folder for one that can't hold a lock file.
    for (int round = 0; round < 10; ++round) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return nullptr; // no lock file can be made here
        if (fd < 0) {
            const LeftLock left = removeLeftLockFile(native);
            if (left == LeftLock::Held) {
                *heldByOther = true;
                return nullptr;
            }
            if (left == LeftLock::Stays) {
                *heldByOther = lockHeldByLiveProcess(path);
                return nullptr;
            }
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillAt(native, fd)) {
            ::close(fd);
            continue;
        }
        if (writeLockContents(fd))
            return std::make_unique<LockFile>(native, fd);
        // A full folder: a lock file that says nothing would only be left behind.
        ::unlink(native.constData());
        ::close(fd);
        return nullptr;
    }
    // Other starts are still at it: one of them is about to hold the file.
    *heldByOther = true;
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
    // A holder that does not answer is looked for again for a while before the start
    // gives way: one that has just started may not listen yet, and one that is ending
    // lets go of the folder a moment later.
    const QDeadlineTimer patience(kPatienceMs);
    int guard = -1;
    std::unique_ptr<LockFile> lock;
    for (;;) {
        Guard state = takeAddressGuard(address, &guard);
        if (state == Guard::HeldByOther) {
            // A program on this folder runs here.
            switch (askHolder(address, &guard)) {
            case Answer::BroughtForward:
                return Start::OtherBroughtForward;
            case Answer::HolderGone:
                state = Guard::Taken;
                break;
            case Answer::None:
                break;
            }
        } else if (state == Guard::Unavailable && askHolder(address, nullptr) == Answer::BroughtForward) {
            // Without the guard the address itself is asked first, before any lock file counts.
            return Start::OtherBroughtForward;
        }
        if (state != Guard::HeldByOther) {
            bool heldByOther = false;
            lock = takeLockFile(folder, &heldByOther);
            if (!heldByOther)
                break;
            // A live process holds it: a program that did not answer (busy, ending, or on
            // another machine sharing the folder).
            if (guard >= 0)
                ::close(guard);
            guard = -1;
        }
        if (patience.hasExpired())
            return Start::OtherRunning;
        QThread::msleep(100);
    }
    // With or without the lock file (a full or read-only folder), this program listens,
    // so that a later start finds it.
    h.folder = folder;
    h.lock = std::move(lock);
    h.addressGuard = guard;
    listen(h, address);
    return Start::First;
}

Start askRunningCopy(const QString& folder) {
    const QString address = serverName(folder);
    if (askHolder(address, nullptr) == Answer::BroughtForward)
        return Start::OtherBroughtForward;
    int guard = -1;
    const Guard state = takeAddressGuard(address, &guard);
    if (guard >= 0)
        ::close(guard);
    if (state == Guard::HeldByOther || lockHeldByLiveProcess(folder + QStringLiteral("/Corvane.lock")))
        return Start::OtherRunning;
    return Start::First;
}

bool holdsLockFile(const QString& folder) {
    const Held& h = held();
    return h.folder == folder && h.lock;
}

bool takeLockFileNow(const QString& folder) {
    if (holdsLockFile(folder))
        return true;
    bool heldByOther = false;
    std::unique_ptr<LockFile> lock = takeLockFile(folder, &heldByOther);
    Held& h = held();
    if (lock && h.folder == folder)
        h.lock = std::move(lock);
    return !heldByOther;
}

void letGo() {
    release(held());
}

} // namespace RunningInstance
