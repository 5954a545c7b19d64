#pragma once

#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Notes every open, read or write of a file (through links: of the file they lead to) by
// anyone, from the watch's making on. An open that still waits for the other end of a
// pipe is not seen until it ends.
class OpenWatch {
public:
    explicit OpenWatch(const QString& path) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        m_watching = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(path).constData(),
                                                      IN_OPEN | IN_ACCESS | IN_MODIFY) >= 0;
    }
    ~OpenWatch() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    bool watching() const { return m_watching; }
    // The file's removal (its last name replaced) ends the watch, which is no use of it.
    bool touched() const {
        alignas(inotify_event) char events[4096];
        bool used = false;
        for (ssize_t got; (got = ::read(m_fd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                used = used || (event->mask & (IN_OPEN | IN_ACCESS | IN_MODIFY)) != 0;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return used;
    }

private:
    int m_fd;
    bool m_watching = false;
};
