#include "core/WorkerThread.h"

#include <atomic>
#include <new>
#include <system_error>
#include <utility>

namespace {
std::atomic<ThreadStart> startForTests{nullptr};
} // namespace

std::thread StartWorkerThread(std::function<void()> work) {
    try {
        const ThreadStart start = startForTests.load();
        return start ? start(std::move(work)) : std::thread(std::move(work));
    } catch (const std::system_error&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void SetThreadStartForTests(ThreadStart start) {
    startForTests = start;
}
