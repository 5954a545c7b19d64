#include "core/BackgroundTasks.h"

#include "core/WorkerThread.h"

#include <algorithm>
#include <utility>

BackgroundTasks::BackgroundTasks(std::size_t threads) : m_workers(std::max<std::size_t>(1, threads)) {}

BackgroundTasks::~BackgroundTasks() {
    finish();
}

void BackgroundTasks::post(std::function<void()> task) {
    Worker* idle = nullptr;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(task));
        m_closing = false;
        // A thread more only when those waiting can't take every task queued.
        if (m_queue.size() > m_waiting && m_running < m_workers.size()) {
            const auto free = std::find_if(m_workers.begin(), m_workers.end(), [](const Worker& w) { return w.ended; });
            idle = &*free; // fewer threads run than there are slots
            idle->ended = false;
            ++m_running;
        }
    }
    m_posted.notify_one();
    if (!idle)
        return;
    // The thread that last had this slot has left run(): joining it takes no time.
    if (idle->thread.joinable())
        idle->thread.join();
    idle->thread = StartWorkerThread([this, idle] { run(*idle); });
    if (!idle->thread.joinable()) {
        // The system starts no thread: the calling thread runs the task in finish().
        const std::lock_guard<std::mutex> lock(m_mutex);
        idle->ended = true;
        --m_running;
    }
}

void BackgroundTasks::finish() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_posted.notify_all();
    while (const std::function<void()> task = take())
        runOne(task);
    for (Worker& w : m_workers) {
        if (w.thread.joinable())
            w.thread.join();
    }
}

void BackgroundTasks::cancel() {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.clear();
    }
    finish();
}

void BackgroundTasks::run(Worker& self) {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_queue.empty()) {
            std::function<void()> task = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            runOne(task);
            task = nullptr; // what it holds is let go outside the lock
            lock.lock();
            continue;
        }
        if (m_closing)
            break;
        ++m_waiting;
        const bool posted = m_posted.wait_for(lock, kLinger, [this] { return !m_queue.empty() || m_closing; });
        --m_waiting;
        if (!posted)
            break;
    }
    --m_running;
    self.ended = true;
}

void BackgroundTasks::runOne(const std::function<void()>& task) noexcept {
    try {
        task();
    } catch (...) {
        // The task's own output tells its poster it did not finish; this thread goes on.
    }
}

std::function<void()> BackgroundTasks::take() {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return {};
    std::function<void()> task = std::move(m_queue.front());
    m_queue.pop_front();
    return task;
}
