#include "core/WorkerThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

namespace {
std::atomic<ThreadStart> startForTests{nullptr};
std::atomic<bool> refused{false};
} // namespace

std::thread StartWorkerThread(std::function<void()> work) {
    if (refused.load(std::memory_order_relaxed))
        return {};
    try {
        const ThreadStart start = startForTests.load();
        return start ? start(std::move(work)) : std::thread(std::move(work));
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    refused = true;
    return {};
}

bool ThreadsToSpare(std::size_t count) {
    std::mutex lock;
    std::condition_variable released;
    bool done = false;
    std::vector<std::thread> held;
    try {
        held.reserve(count);
    } catch (const std::bad_alloc&) {
        refused = true;
        return false;
    }
    while (held.size() < count) {
        std::thread t = StartWorkerThread([&] {
            std::unique_lock<std::mutex> hold(lock);
            released.wait(hold, [&] { return done; });
        });
        if (!t.joinable())
            break;
        held.push_back(std::move(t));
    }
    {
        const std::lock_guard<std::mutex> release(lock);
        done = true;
    }
    released.notify_all();
    for (std::thread& t : held)
        t.join();
    return held.size() == count;
}

void SetThreadStartForTests(ThreadStart start) {
    startForTests = start;
    refused = false;
}
