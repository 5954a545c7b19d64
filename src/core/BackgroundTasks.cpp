#include "core/BackgroundTasks.h"

#include "core/WorkerThread.h"

#include <algorithm>
#include <utility>

BackgroundTasks::BackgroundTasks(std::size_t threads) : m_threadsWanted(std::max<std::size_t>(1, threads)) {
    // A thread once started is kept without a further allocation that could fail.
    m_threads.reserve(m_threadsWanted);
}

BackgroundTasks::~BackgroundTasks() {
    finish();
}

void BackgroundTasks::post(std::function<void()> task) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
        m_closing = false;
    }
    if (m_threads.size() < m_threadsWanted && !m_startRefused) {
        std::thread worker = StartWorkerThread([this] { run(); });
        if (worker.joinable())
            m_threads.push_back(std::move(worker));
        else
            m_startRefused = true;
    }
    m_posted.notify_one();
}

void BackgroundTasks::finish() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_posted.notify_all();
    while (const std::function<void()> task = next(false))
        runOne(task);
    for (std::thread& t : m_threads)
        t.join();
    m_threads.clear();
    m_startRefused = false;
}

void BackgroundTasks::cancel() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    finish();
}

void BackgroundTasks::run() {
    while (const std::function<void()> task = next(true))
        runOne(task);
}

void BackgroundTasks::runOne(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (...) {
        // The task's own output tells its poster it did not finish; this thread goes on.
    }
}

std::function<void()> BackgroundTasks::next(bool wait) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (wait)
        m_posted.wait(lock, [this] { return !m_queue.empty() || m_closing; });
    if (m_queue.empty())
        return {};
    std::function<void()> task = std::move(m_queue.front());
    m_queue.pop_front();
    return task;
}
