#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Tasks run on other cores while the thread that posts them goes on with its own work:
// the record checks of a database as it is read. The threads start with the first task.
// finish() (also run by the destructor) waits until every task posted has run, the
// calling thread taking its share of those still waiting, and all of them when the
// system would start no thread. Tasks must not touch what the calling thread works on:
// each writes only what it was given. A task that throws (out of memory) ends there and
// the others still run; it should hand its output over only once complete, so that
// what it leaves reads as not done.
class BackgroundTasks {
public:
    // At most threads threads, at least one.
    explicit BackgroundTasks(std::size_t threads);
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    void post(std::function<void()> task);
    void finish();
    // Forgets the tasks that have not started, then finishes.
    void cancel();

private:
    void run();
    static void runOne(const std::function<void()>& task) noexcept;
    // The next task, or an empty function once closing and none is left.
    std::function<void()> next(bool wait);

    std::size_t m_threadsWanted;
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
    bool m_closing = false;
    bool m_startRefused = false;
    std::vector<std::thread> m_threads;
};
