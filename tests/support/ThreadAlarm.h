#pragma once

// An alarm for the calling thread: a call of this thread that still waits when it rings
// is broken off (it fails with EINTR) instead of holding the test for ever, and rang()
// tells the test that it had to. Unlike alarm(), whose signal may go to any thread of the
// process, it is aimed at the thread that made it.

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/syscall.h>
#include <unistd.h>

class ThreadAlarm {
public:
    ThreadAlarm() {
        rung().store(false);
        struct sigaction ring {};
        ring.sa_handler = &ThreadAlarm::ring;
        sigemptyset(&ring.sa_mask);
        // No SA_RESTART: the waiting call must end.
        ring.sa_flags = 0;
        m_installed = ::sigaction(SIGALRM, &ring, &m_previous) == 0;
        sigevent event{};
        event.sigev_notify = SIGEV_THREAD_ID;
        event.sigev_signo = SIGALRM;
        event._sigev_un._tid = pid_t(::syscall(SYS_gettid));
        m_made = m_installed && ::timer_create(CLOCK_MONOTONIC, &event, &m_timer) == 0;
    }
    ~ThreadAlarm() {
        if (m_made)
            ::timer_delete(m_timer);
        if (m_installed)
            ::sigaction(SIGALRM, &m_previous, nullptr);
    }
    ThreadAlarm(const ThreadAlarm&) = delete;
    ThreadAlarm& operator=(const ThreadAlarm&) = delete;

    bool ready() const { return m_made; }

    // Rings in ms milliseconds, unless set again or stopped before.
    bool set(int ms) { return settime(ms); }
    bool stop() { return settime(0); }

    // True once it has rung since it was made.
    bool rang() const { return rung().load(); }

private:
    static std::atomic<bool>& rung() {
        static std::atomic<bool> r{false};
        return r;
    }
    static void ring(int) { rung().store(true); }

    bool settime(int ms) {
        itimerspec when{};
        when.it_value.tv_sec = ms / 1000;
        when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
        return m_made && ::timer_settime(m_timer, 0, &when, nullptr) == 0;
    }

    struct sigaction m_previous {};
    bool m_installed = false;
    bool m_made = false;
    timer_t m_timer{};
};
