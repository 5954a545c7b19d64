#pragma once

// A real process that stands where a running program would: it holds a file's lock, a
// record lock on a file (as a holder on another machine shows through a network file
// system) or a local socket that answers every caller as a program brought forward does,
// optionally as another user of the machine; or it watches a folder as another user may,
// opens a file there the moment it is made and keeps it open, to lock it when told. It is
// forked from the test and does nothing but system calls, so it is safe in a process with
// threads; it ends with the test.

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <vector>

// The name a program on folder listens at in its runtime folder; the same rule as the
// program's, written out here so that a test can stand at it first.
inline QString instanceAddressName(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QByteArray digest =
        QCryptographicHash::hash((canonical.isEmpty() ? folder : canonical).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("corvane-") + QString::fromLatin1(digest.toHex().left(24));
}

// The sockets of this user's under any of roots, links not followed: where programs
// listen.
inline QStringList ownSocketsUnder(const QStringList& roots) {
    QStringList found;
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat entry {};
            if (::lstat(QFile::encodeName(path).constData(), &entry) == 0 && S_ISSOCK(entry.st_mode) &&
                entry.st_uid == ::geteuid())
                found << path;
        }
    }
    return found;
}

struct OtherUser {
    uid_t uid;
    gid_t gid;
};

// The machine's own unprivileged user, when the test may become it (only root may).
inline std::optional<OtherUser> nobodyUser() {
    if (::geteuid() != 0)
        return std::nullopt;
    const passwd* pw = ::getpwnam("nobody");
    if (!pw)
        return std::nullopt;
    return OtherUser{pw->pw_uid, pw->pw_gid};
}

class HolderProcess {
public:
    struct Plan {
        // Made with mode 0700, in this order, before anything else.
        QStringList folders;
        // Created when missing and held with flock().
        QString flockFile;
        // Opened for reading only, as by a user who may do no more, and held with flock().
        QString readOnlyFlockFile;
        // Held with an fcntl() record lock only.
        QString recordLockFile;
        // A socket that answers every caller with '1'.
        QString answerAt;
        // Opened for reading whenever something of this name is made in its folder (from
        // the start on), and kept open; lockKept() locks it.
        QString openWhenMade;
        // The user the process runs as; the test's own when none.
        std::optional<OtherUser> as;
    };

    HolderProcess() = default;
    HolderProcess(const HolderProcess&) = delete;
    HolderProcess& operator=(const HolderProcess&) = delete;
    ~HolderProcess() { stop(); }

    // Forks the process and waits until it holds all it was told to; false (the step that
    // failed in error()) otherwise.
    bool start(const Plan& plan) {
        std::vector<QByteArray> folders;
        for (const QString& f : plan.folders)
            folders.push_back(QFile::encodeName(f));
        const QByteArray flockFile = QFile::encodeName(plan.flockFile);
        const QByteArray readOnlyFlockFile = QFile::encodeName(plan.readOnlyFlockFile);
        const QByteArray recordLockFile = QFile::encodeName(plan.recordLockFile);
        const QByteArray watchedFolder = QFile::encodeName(QFileInfo(plan.openWhenMade).path());
        const QByteArray watchedName = QFile::encodeName(QFileInfo(plan.openWhenMade).fileName());
        const QByteArray watchedPath = QFile::encodeName(plan.openWhenMade);
        const QByteArray answerAt = QFile::encodeName(plan.answerAt);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (answerAt.size() >= qsizetype(sizeof address.sun_path)) {
            m_error = QStringLiteral("socket path too long");
            return false;
        }
        qstrcpy(address.sun_path, answerAt.constData());

        int ready[2];
        int life[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(life, O_CLOEXEC) != 0)
            return false;
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(life[1]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            const auto tell = [&](char step) { return ::write(ready[1], &step, 1) == 1; };
            const auto failAt = [&](char step) {
                tell(step);
                ::_exit(1);
            };
            if (::getppid() != parent)
                ::_exit(1);
            if (plan.as &&
                (::setgroups(0, nullptr) != 0 || ::setresgid(plan.as->gid, plan.as->gid, plan.as->gid) != 0 ||
                 ::setresuid(plan.as->uid, plan.as->uid, plan.as->uid) != 0))
                failAt('u');
            for (const QByteArray& f : folders) {
                if (::mkdir(f.constData(), 0700) != 0)
                    failAt('d');
            }
            if (!flockFile.isEmpty()) {
                const int fd = ::open(flockFile.constData(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    failAt('f');
            }
            if (!readOnlyFlockFile.isEmpty()) {
                const int fd = ::open(readOnlyFlockFile.constData(), O_RDONLY | O_NOFOLLOW);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    failAt('o');
            }
            if (!recordLockFile.isEmpty()) {
                // A read lock, which a read-only view of the file allows too.
                const int fd = ::open(recordLockFile.constData(), O_RDONLY | O_NOFOLLOW);
                struct flock lock {};
                lock.l_type = F_RDLCK;
                lock.l_whence = SEEK_SET;
                if (fd < 0 || ::fcntl(fd, F_SETLK, &lock) != 0)
                    failAt('r');
            }
            int server = -1;
            if (!answerAt.isEmpty()) {
                server = ::socket(AF_UNIX, SOCK_STREAM, 0);
                if (server < 0 || ::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                    ::listen(server, 16) != 0)
                    failAt('s');
            }
            int watch = -1;
            int kept = -1;
            if (!watchedPath.isEmpty()) {
                watch = ::inotify_init1(IN_NONBLOCK);
                if (watch < 0 || ::inotify_add_watch(watch, watchedFolder.constData(), IN_CREATE | IN_MOVED_TO) < 0)
                    failAt('w');
            }
            if (!tell('+'))
                ::_exit(1);
            // Until the test closes its end of life, or ends.
            pollfd watched[3] = {{life[0], POLLIN, 0}, {watch, POLLIN, 0}, {server, POLLIN, 0}};
            for (;;) {
                if (::poll(watched, 3, -1) < 0 && errno != EINTR)
                    ::_exit(1);
                if (watched[0].revents) {
                    char order = 0;
                    if (::read(life[0], &order, 1) != 1)
                        ::_exit(0);
                    // Asked to lock what it kept: '+' once locked, '-' when it could not, 'n'
                    // when it never had the file open.
                    const char answer = kept < 0 ? 'n' : ::flock(kept, LOCK_EX | LOCK_NB) == 0 ? '+' : '-';
                    if (!tell(answer))
                        ::_exit(1);
                }
                if (watched[1].revents & POLLIN) {
                    alignas(inotify_event) char events[4096];
                    const ssize_t size = ::read(watch, events, sizeof events);
                    for (ssize_t at = 0; at < size;) {
                        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                        if (kept < 0 && event->len > 0 && watchedName == event->name)
                            kept = ::open(watchedPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
                        at += ssize_t(sizeof(inotify_event) + event->len);
                    }
                }
                if (watched[2].revents & POLLIN) {
                    const int caller = ::accept(server, nullptr, nullptr);
                    if (caller >= 0) {
                        const char broughtForward = '1';
                        if (::write(caller, &broughtForward, 1) != 1)
                            ::_exit(1);
                        ::close(caller);
                    }
                }
            }
        }
        ::close(ready[1]);
        ::close(life[0]);
        m_life = life[1];
        m_ready = ready[0];
        char answer = 0;
        const bool readied = ::read(ready[0], &answer, 1) == 1 && answer == '+';
        if (!readied) {
            m_error = QStringLiteral("the holder failed at step '%1'").arg(QLatin1Char(answer));
            stop();
        }
        return readied;
    }

    // Has the process lock, with flock(), the file it opened when it was made; false when
    // it could not, or never had it open (see error()).
    bool lockKept() {
        const char order = 'l';
        char answer = 0;
        if (m_life < 0 || ::write(m_life, &order, 1) != 1 || ::read(m_ready, &answer, 1) != 1)
            answer = '?';
        if (answer == 'n')
            m_error = QStringLiteral("the file was never open");
        else if (answer != '+')
            m_error = QStringLiteral("the kept file could not be locked");
        return answer == '+';
    }

    void stop() {
        if (m_life >= 0)
            ::close(m_life);
        m_life = -1;
        if (m_ready >= 0)
            ::close(m_ready);
        m_ready = -1;
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    QString error() const { return m_error; }

private:
    pid_t m_pid = -1;
    int m_life = -1;
    int m_ready = -1;
    QString m_error;
};
