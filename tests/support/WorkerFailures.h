#pragma once

#include "core/DecodedRecordCache.h"
#include "core/QVCrypto.h"
#include "core/WorkerThread.h"
#include "support/OwnUser.h"
#include "support/TaskGroup.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// While one lives, the system starts only the first allowed worker threads and refuses
// the rest, as it does once a user's process limit or the memory is reached.
class RefusedThreadStarts {
public:
    explicit RefusedThreadStarts(int allowed = 0) {
        s_allowed = allowed;
        SetThreadStartForTests(&start);
    }
    ~RefusedThreadStarts() { SetThreadStartForTests(nullptr); }
    RefusedThreadStarts(const RefusedThreadStarts&) = delete;
    RefusedThreadStarts& operator=(const RefusedThreadStarts&) = delete;

private:
    static std::thread start(std::function<void()> work) {
        if (s_allowed.fetch_sub(1) > 0)
            return std::thread(std::move(work));
        // What the standard library throws when pthread_create fails with EAGAIN.
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    static inline std::atomic<int> s_allowed{0};
};

// While one lives, the system starts only the first allowed worker threads, and then runs
// out of memory as the next one starts: what the standard library throws when it can't
// allocate the new thread's state.
class ThreadStartsRunOutOfMemory {
public:
    explicit ThreadStartsRunOutOfMemory(int allowed) {
        s_allowed = allowed;
        SetThreadStartForTests(&start);
    }
    ~ThreadStartsRunOutOfMemory() { SetThreadStartForTests(nullptr); }
    ThreadStartsRunOutOfMemory(const ThreadStartsRunOutOfMemory&) = delete;
    ThreadStartsRunOutOfMemory& operator=(const ThreadStartsRunOutOfMemory&) = delete;

private:
    static std::thread start(std::function<void()> work) {
        if (s_allowed.fetch_sub(1) > 0)
            return std::thread(std::move(work));
        throw std::bad_alloc();
    }
    static inline std::atomic<int> s_allowed{0};
};

// While one lives, at most limit worker threads run at once, as under a user's process
// limit: a start beyond them is refused. The limit can change meanwhile, as the room a
// user has does when their other programs start or end.
class LimitedThreadStarts {
public:
    explicit LimitedThreadStarts(int limit) {
        s_limit = limit;
        s_live = 0;
        s_asked = 0;
        SetThreadStartForTests(&start);
    }
    ~LimitedThreadStarts() { SetThreadStartForTests(nullptr); }
    LimitedThreadStarts(const LimitedThreadStarts&) = delete;
    LimitedThreadStarts& operator=(const LimitedThreadStarts&) = delete;

    static void setLimit(int limit) { s_limit = limit; }
    // The worker threads whose work has not returned yet.
    static int live() { return s_live; }
    // How many starts were asked for, refused or not.
    static int asked() { return s_asked; }

private:
    static std::thread start(std::function<void()> work) {
        ++s_asked;
        if (s_live.fetch_add(1) >= s_limit) {
            --s_live;
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        try {
            return std::thread([work = std::move(work)] {
                work();
                --s_live;
            });
        } catch (...) {
            --s_live;
            throw;
        }
    }
    static inline std::atomic<int> s_limit{0};
    static inline std::atomic<int> s_live{0};
    static inline std::atomic<int> s_asked{0};
};

// While one lives, the record checks' first decode of element fails, as one that runs
// out of memory does; the decodes after it succeed.
class DecodeFailsOnce {
public:
    explicit DecodeFailsOnce(const QByteArray& element) {
        s_element = element;
        s_failed = false;
        DecodedRecordCache::setDecodeForTests(&decode);
    }
    ~DecodeFailsOnce() {
        DecodedRecordCache::setDecodeForTests(nullptr);
        s_failed = false;
    }
    DecodeFailsOnce(const DecodeFailsOnce&) = delete;
    DecodeFailsOnce& operator=(const DecodeFailsOnce&) = delete;

    // Whether the decode has failed yet (never once this is gone).
    static bool failed() { return s_failed; }

private:
    static QByteArray decode(const QByteArray& element) {
        if (element == s_element && !s_failed.exchange(true))
            throw std::bad_alloc();
        return QVCrypto::Decode(element, {});
    }
    static inline QByteArray s_element;
    static inline std::atomic<bool> s_failed{false};
};

// What runWithThreadRoom returns when this system sets no such limit for the test,
// and when the body threw.
constexpr int kNoThreadLimit = 125;
constexpr int kBodyThrew = 126;

// How many threads run as uid now, all processes together: what its limit already counts.
inline int threadsOfUser(uid_t uid) {
    int count = 0;
    for (const QByteArray& status : processStatuses()) {
        bool ours = false;
        int threads = 0;
        for (const QByteArray& line : status.split('\n')) {
            if (line.startsWith("Uid:"))
                ours = line.mid(4).simplified().split(' ').value(0).toUInt() == uid;
            else if (line.startsWith("Threads:"))
                threads = line.mid(8).trimmed().toInt();
        }
        if (ours)
            count += threads;
    }
    return count;
}

// What runWithThreadRoom returns when no control group of the test's own can be made.
constexpr int kNoTaskGroup = 124;

// The kinds of limit on threads that a system sets: on a user's threads (the process
// limit), or on the tasks of a control group (systemd's TasksMax=, a container's).
enum class ThreadLimit { User, ControlGroup };

struct ThreadRoom {
    // How many threads more than the child runs the system lets it start.
    int room = 0;
    ThreadLimit limit = ThreadLimit::User;
    // Threads the child starts before the limit is set, and that run on meanwhile, as a
    // user's other programs do: they count against the same limit.
    int alreadyRunning = 0;
};

namespace WorkerFailuresDetail {
inline TaskGroup*& childGroup() {
    static TaskGroup* group = nullptr;
    return group;
}
} // namespace WorkerFailuresDetail

// In the child of runWithThreadRoom: makes the limit leave no room from now on, as when
// it is tightened or another program takes the last threads. False when it can't.
inline bool closeThreadRoom() {
    if (TaskGroup* group = WorkerFailuresDetail::childGroup()) {
        const qint64 current = TaskGroup::readNumber(group->currentFile());
        return current > 0 && group->setMax(current);
    }
    const rlimit none{0, 0};
    return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}

// Runs body in a child process that the system lets start plan.room threads more than it
// runs now, and no more, as it does a user near their process limit or a process in a
// control group near its task limit; returns what body returned (a number below 124; -1
// when the child ended by a signal). A process limit binds no one with root's rights:
// root's child becomes a user of its own, whom nothing else on the machine runs as, so
// that no other program eats the room. Nothing may leave the child but that number: the
// test's own machinery is the parent's.
inline int runWithThreadRoom(const ThreadRoom& plan, const std::function<int()>& body) {
    std::optional<TaskGroup> group;
    std::optional<uid_t> user;
    if (plan.limit == ThreadLimit::ControlGroup) {
        group.emplace();
        if (!group->made())
            return kNoTaskGroup;
    } else if (::geteuid() == 0) {
        user = ownUserId();
        if (!user)
            return kNoThreadLimit;
    }
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (user && !becomeUser(*user))
            ::_exit(kNoThreadLimit);
        if (group && !TaskGroup::writeTo(group->procsFile(), "0"))
            ::_exit(kNoTaskGroup);
        WorkerFailuresDetail::childGroup() = group ? &*group : nullptr;
        std::mutex lock;
        std::condition_variable released;
        bool done = false;
        std::vector<std::thread> others;
        try {
            while (others.size() < std::size_t(plan.alreadyRunning))
                others.emplace_back([&] {
                    std::unique_lock<std::mutex> hold(lock);
                    released.wait(hold, [&] { return done; });
                });
        } catch (const std::system_error&) {
            ::_exit(kNoThreadLimit);
        }
        if (group) {
            const qint64 current = TaskGroup::readNumber(group->currentFile());
            if (current <= 0 || !group->setMax(current + plan.room))
                ::_exit(kNoTaskGroup);
        } else {
            const rlimit limit{rlim_t(threadsOfUser(::geteuid()) + plan.room),
                               rlim_t(threadsOfUser(::geteuid()) + plan.room)};
            if (::setrlimit(RLIMIT_NPROC, &limit) != 0)
                ::_exit(kNoThreadLimit);
        }
        // Each probe waits for the last to be tried, so that none makes room by ending.
        const int before = ThreadsOfThisProcess();
        std::atomic<bool> tried{false};
        std::vector<std::thread> probes;
        try {
            while (probes.size() <= std::size_t(plan.room))
                probes.emplace_back([&tried] {
                    while (!tried)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                });
        } catch (const std::system_error&) {
        }
        tried = true;
        const bool bound = probes.size() == std::size_t(plan.room);
        for (std::thread& probe : probes)
            probe.join();
        WaitUntilThreadsGone(before);
        if (!bound)
            ::_exit(group ? kNoTaskGroup : kNoThreadLimit);
        int outcome = kBodyThrew;
        try {
            outcome = body();
        } catch (...) {
        }
        {
            const std::lock_guard<std::mutex> release(lock);
            done = true;
        }
        released.notify_all();
        for (std::thread& other : others)
            other.join();
        ::_exit(outcome);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Why a test that ran its body through runWithThreadRoom is to be skipped: the reason when
// outcome says that this system let it set no limit, empty otherwise.
inline QString whyNoThreadRoom(int outcome) {
    if (outcome == kNoThreadLimit)
        return QStringLiteral("this system sets no limit on a user's threads for the test (it takes root, to run as a "
                              "user of its own)");
    if (outcome == kNoTaskGroup)
        return QStringLiteral("no control group of the test's own can limit its tasks here: ") + TaskGroup().whyNot();
    return {};
}

inline int runWithThreadRoom(int room, const std::function<int()>& body) {
    return runWithThreadRoom(ThreadRoom{room}, body);
}

// Runs body in a child process that the system itself lets start no thread, as it does a
// user at their process limit.
inline int runWhereNoThreadStarts(const std::function<int()>& body) {
    return runWithThreadRoom(0, body);
}
