#include "core/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<ThreadStart> startForTests{nullptr};
std::atomic<bool> refused{false};
} // namespace

namespace {

// As StartWorkerThread, but an allocation failure reaches the caller, after it has counted
// as a refusal.
std::thread startWorkerThreadOrThrow(std::function<void()> work) {
    if (refused.load(std::memory_order_relaxed))
        return {};
    try {
        const ThreadStart start = startForTests.load();
        return start ? start(std::move(work)) : std::thread(std::move(work));
    } catch (const std::system_error&) {
        refused = true;
        return {};
    } catch (const std::bad_alloc&) {
        refused = true;
        throw;
    }
}

} // namespace

std::thread StartWorkerThread(std::function<void()> work) {
    try {
        return startWorkerThreadOrThrow(std::move(work));
    } catch (const std::bad_alloc&) {
        return {};
    }
}

namespace {

// Starts up to upTo threads through start, each waiting for the others so that they all
// run at once, and ends them again; returns how many ran, once the system counts them as
// gone. start gives a thread that is not joinable where the system refuses one. Where
// memory runs out meanwhile, in start or here, no room is known: no value, once every
// thread held is let go and joined (a joinable thread left behind would end the process).
std::optional<std::size_t> holdThreads(std::size_t upTo, ThreadStart start) {
    const int before = ThreadsOfThisProcess();
    struct Hold {
        std::mutex lock;
        std::condition_variable released;
        bool done = false;
    } hold;
    std::vector<std::thread> held;
    bool outOfMemory = false;
    try {
        held.reserve(upTo);
        while (held.size() < upTo) {
            // One reference: small enough for the function to keep without allocating.
            std::thread t = start([&hold] {
                std::unique_lock<std::mutex> wait(hold.lock);
                hold.released.wait(wait, [&hold] { return hold.done; });
            });
            if (!t.joinable())
                break;
            held.push_back(std::move(t));
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    {
        const std::lock_guard<std::mutex> release(hold.lock);
        hold.done = true;
    }
    hold.released.notify_all();
    for (std::thread& t : held)
        t.join();
    if (!held.empty())
        WaitUntilThreadsGone(before);
    if (outOfMemory)
        return std::nullopt;
    return held.size();
}

} // namespace

std::size_t ThreadsThatCanStart(std::size_t upTo) {
    const std::optional<std::size_t> room = holdThreads(upTo, &startWorkerThreadOrThrow);
    if (!room) {
        refused = true;
        return 0;
    }
    return *room;
}

bool SystemThreadsCanStart(std::size_t count) {
    const std::optional<std::size_t> room = holdThreads(count, [](std::function<void()> work) {
        try {
            return std::thread(std::move(work));
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return std::thread();
    });
    return room && *room == count;
}

void WaitUntilThreadsGone(int before) {
    if (before <= 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ThreadsOfThisProcess() > before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

int ThreadsOfThisProcess() {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    ::closedir(tasks);
    return count;
}

namespace {

// How many threads named name the system lists for this process, up to count; nullopt
// where the list can't be read.
std::optional<int> threadsNamedListed(std::string_view name, int count) {
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return std::nullopt;
    const std::string_view kept = name.substr(0, 15);
    int found = 0;
    while (found < count) {
        const dirent* entry = ::readdir(tasks);
        if (!entry)
            break;
        if (entry->d_name[0] == '.')
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/comm", entry->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        char comm[32];
        const ssize_t size = ::read(fd, comm, sizeof comm);
        ::close(fd);
        std::string_view read(comm, size > 0 ? std::size_t(size) : 0);
        if (!read.empty() && read.back() == '\n')
            read.remove_suffix(1);
        if (read == kept)
            ++found;
    }
    ::closedir(tasks);
    return found;
}

} // namespace

bool ThreadNamedRuns(std::string_view name, std::chrono::milliseconds wait, int count) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const std::optional<int> listed = threadsNamedListed(name, count);
        if (!listed || *listed >= count)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SetThreadStartForTests(ThreadStart start) {
    startForTests = start;
    refused = false;
}
