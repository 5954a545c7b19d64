#pragma once

// A real process that holds a write lease on a file, as a file server with opportunistic
// locks or a sync tool does on the files it serves: an open of the file by any other
// process is held by the kernel until the holder lets go, which it does a while after
// the kernel tells it that someone asks. It is forked from the test and does nothing but
// system calls, so it is safe in a process with threads; it ends with the test.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class LeaseHolder {
public:
    LeaseHolder() = default;
    ~LeaseHolder() {
        if (m_report >= 0)
            ::close(m_report);
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    // Takes the lease on path, which nobody else may have open (the kernel grants a write
    // lease only then) and which this user owns; once asked, the holder waits holdMs
    // before it lets go. False, with error(), where the kernel grants no lease here.
    bool start(const QString& path, int holdMs) {
        const QByteArray native = QFile::encodeName(path);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return fail(QStringLiteral("no pipe"));
        m_pid = ::fork();
        if (m_pid < 0)
            return fail(QStringLiteral("no process"));
        if (m_pid == 0) {
            ::close(report[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The kernel's request to let go arrives as a signal, taken here in turn.
            sigset_t asked;
            sigemptyset(&asked);
            sigaddset(&asked, SIGIO);
            sigprocmask(SIG_BLOCK, &asked, nullptr);
            const int fd = ::open(native.constData(), O_RDWR | O_CLOEXEC);
            int code = fd < 0 ? errno : 0;
            if (fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0)
                code = errno;
            if (::write(report[1], &code, sizeof code) != sizeof code || code != 0)
                ::_exit(1);
            timespec wait{30, 0};
            if (sigtimedwait(&asked, nullptr, &wait) != SIGIO)
                ::_exit(1);
            const char was = 'a';
            if (::write(report[1], &was, 1) != 1)
                ::_exit(1);
            timespec hold{holdMs / 1000, long(holdMs % 1000) * 1000000L};
            ::nanosleep(&hold, nullptr);
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::close(fd);
            ::_exit(0);
        }
        ::close(report[1]);
        m_report = report[0];
        int code = -1;
        if (::read(m_report, &code, sizeof code) != sizeof code)
            return fail(QStringLiteral("the holder ended before it took the lease"));
        if (code != 0)
            return fail(QStringLiteral("no lease here: %1").arg(QString::fromLocal8Bit(std::strerror(code))));
        return true;
    }

    // True once the kernel has asked the holder to let go, because someone opened the
    // file; it may take a moment to say so.
    bool asked() {
        pollfd report{m_report, POLLIN, 0};
        char was = 0;
        return ::poll(&report, 1, 2000) == 1 && ::read(m_report, &was, 1) == 1;
    }

    QString error() const { return m_error; }

private:
    bool fail(const QString& why) {
        m_error = why;
        return false;
    }

    pid_t m_pid = -1;
    int m_report = -1;
    QString m_error;
};
