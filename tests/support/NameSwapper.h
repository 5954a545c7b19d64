#pragma once

// A real process that keeps exchanging what two names stand for, as fast as it can, the
// way another program or a sync tool may replace a file at any moment: whoever looks at
// one of the names finds one entry there, and whoever opens the name a moment later may
// meet the other. It is forked from the test and does nothing but system calls, so it is
// safe in a process with threads; it ends with the test.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

class NameSwapper {
public:
    NameSwapper() = default;
    ~NameSwapper() { stop(); }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Starts exchanging the entries at a and b, which must both exist; false, with
    // error(), where the file system can't exchange two names in one step.
    bool start(const QString& a, const QString& b) {
        const QByteArray first = QFile::encodeName(a);
        const QByteArray second = QFile::encodeName(b);
        // Tried here first, twice, so that both names stand where they stood.
        for (int i = 0; i < 2; ++i) {
            if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) != 0) {
                m_error =
                    QStringLiteral("no exchange of names here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid < 0) {
            m_error = QStringLiteral("no process");
            return false;
        }
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent)
                ::_exit(1);
            for (;;) {
                if (::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) != 0)
                    ::_exit(1);
            }
        }
        return true;
    }

    // Stops the exchanges; either entry may then stand at either name.
    void stop() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }

    QString error() const { return m_error; }

private:
    pid_t m_pid = -1;
    QString m_error;
};
