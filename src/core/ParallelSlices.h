#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

// Runs work(from, to) over [0, count) on every core, the calling thread included, or on
// the calling thread alone when count is below threshold (then the threads cost more
// than they save). The range is handed out in small slices, each to the first thread
// that is free: a core held up by other programs takes fewer of them, so the rest never
// wait long for it. work must be a pure function of its slice and write only that
// slice's own slots.
template <typename Work> void ParallelSlices(std::size_t count, std::size_t threshold, const Work& work) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    if (count < threshold || threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    const std::size_t slice = std::max<std::size_t>(1, count / (threads * 16));
    std::atomic<std::size_t> next{0};
    const auto run = [&] {
        for (;;) {
            const std::size_t from = next.fetch_add(slice, std::memory_order_relaxed);
            if (from >= count)
                return;
            work(from, std::min(count, from + slice));
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t t = 1; t < threads && (t - 1) * slice < count; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
}
