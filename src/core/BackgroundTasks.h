#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Tasks run on other cores while the thread that posts them goes on with its own work:
// the record checks of a database as it is read. Threads start as tasks come and end
// once none is left for them, so that none is held idle for the whole run (near a
// thread limit another part of the program may need it). finish() (also run by the
// destructor) waits until every task posted has run, the calling thread taking its
// share of those still waiting, and all of them when the system would start no thread.
// Tasks must not touch what the calling thread works on: each writes only what it was
// given. A task that throws (out of memory) ends there and the others still run; it
// should hand its output over only once complete, so that what it leaves reads as not
// done. Only the thread that owns the object posts, finishes and cancels.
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
    // A thread left without a task waits this long for another before it ends: the
    // batches of a file being read come a few milliseconds apart.
    static constexpr std::chrono::milliseconds kLinger{10};

    struct Worker {
        std::thread thread;
        // True once its thread has left run(), or before it ever started: the slot is
        // free for another thread once the old one is joined.
        bool ended = true;
    };
    void run(Worker& self);
    static void runOne(const std::function<void()>& task) noexcept;
    // The next task waiting, or an empty function.
    std::function<void()> take();

    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_queue;
    bool m_closing = false;
    std::size_t m_running = 0; // threads started and not yet ended
    std::size_t m_waiting = 0; // of those, the ones waiting for a task
    // One slot per thread wanted, made once: starting a thread again needs no allocation
    // of ours that could fail.
    std::vector<Worker> m_workers;
};
