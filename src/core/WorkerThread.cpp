#include "core/WorkerThread.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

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

void SetThreadStartForTests(ThreadStart start) {
    startForTests = start;
    refused = false;
}
