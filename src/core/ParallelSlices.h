#pragma once

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

// Runs work(from, to) over [0, count) in one slice per core, or on the calling thread
// alone when count is below threshold (then the threads cost more than they save).
// work must be a pure function of its slice and write only that slice's own slots.
template <typename Work> void ParallelSlices(std::size_t count, std::size_t threshold, const Work& work) {
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 16);
    if (count < threshold || threads == 1) {
        work(std::size_t(0), count);
        return;
    }
    std::vector<std::thread> pool;
    const std::size_t chunk = (count + threads - 1) / threads;
    for (std::size_t from = 0; from < count; from += chunk)
        pool.emplace_back([&work, from, to = std::min(count, from + chunk)] { work(from, to); });
    for (std::thread& t : pool)
        t.join();
}
