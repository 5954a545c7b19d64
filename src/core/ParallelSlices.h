#pragma once

#include "core/WorkerThread.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Runs work(from, to) over [0, count) on every core, the calling thread included, or on
// the calling thread alone when count is below threshold (then the threads cost more
// than they save). The range is handed out in small slices, each to the first thread
// that is free: a core held up by other programs takes fewer of them, so the rest never
// wait long for it, and the calling thread takes them all when the system starts no
// thread. work must be a pure function of its slice and write only that slice's own
// slots: a slice that throws (out of memory) is done again on the calling thread once
// the others are done, and throws to the caller only if it fails there too.
template <typename Work> void ParallelSlices(std::size_t count, std::size_t threshold, const Work& work) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    if (count < threshold || threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t slice = std::max<std::size_t>(1, count / (threads * 16));
    std::atomic<std::size_t> next{0};
    std::mutex failedLock;
    std::vector<std::size_t> failed;
    failed.reserve(count / slice + 1); // room for every slice: noting a failure never allocates
    const auto run = [&] {
        for (;;) {
            const std::size_t from = next.fetch_add(slice, std::memory_order_relaxed);
            if (from >= count)
                return;
            try {
                work(from, std::min(count, from + slice));
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failedLock);
                failed.push_back(from);
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads && (t - 1) * slice < count; ++t) {
        std::thread worker = StartWorkerThread(run);
        if (!worker.joinable())
            break;
        pool.push_back(std::move(worker));
    }
    run();
    for (std::thread& t : pool)
        t.join();
    for (const std::size_t from : failed)
        work(from, std::min(count, from + slice));
}
