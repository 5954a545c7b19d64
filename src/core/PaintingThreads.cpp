#include "core/PaintingThreads.h"

#include "core/TaskLimits.h"
#include "core/WorkerThread.h"

#include <QFile>
#include <QList>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <sys/resource.h>

namespace {

// Without trying a thread, whether there is room for needed more under every limit that
// counts this process's threads, by far, as on almost every machine; anything that can't
// be read means trying. The process limit counts this user's threads, which are never more
// than the whole system's (the fourth figure of /proc/loadavg); a control group's limit
// counts the tasks in it, and in each group above it, whatever their user.
bool farBelowThreadLimits(std::size_t needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0)
        return false;
    if (limit.rlim_cur != RLIM_INFINITY) {
        QFile loadavg(QStringLiteral("/proc/loadavg"));
        if (!loadavg.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> fields = loadavg.readAll().split(' ');
        const QList<QByteArray> tasks = fields.size() > 3 ? fields[3].split('/') : QList<QByteArray>();
        bool counted = false;
        const qulonglong threads = tasks.size() == 2 ? tasks[1].toULongLong(&counted) : 0;
        if (!counted || threads + needed >= limit.rlim_cur)
            return false;
    }
    // Other processes of the group start threads too, unseen: only a wide margin is far.
    const TaskLimits::Room groups = TaskLimits::ofControlGroups();
    return groups.known && (!groups.left || *groups.left >= qint64(needed) * 2);
}

// Holds the pool's first tasks until each has a thread of its own.
struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    int arrived = 0;
    bool open = false;
};

// Starts count threads in pool, which keeps them from now on; how many really run. A
// thread the system refuses stays in the pool's books as busy for ever, so the pool is
// never allowed more than it has tried: it then never tries again.
int startPoolThreads(QThreadPool* pool, int count) {
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(count);
    auto gate = std::make_shared<Gate>();
    const int before = ThreadsOfThisProcess();
    for (int i = 0; i < count; ++i) {
        pool->start([gate] {
            std::unique_lock<std::mutex> hold(gate->lock);
            ++gate->arrived;
            gate->changed.notify_all();
            gate->changed.wait(hold, [&] { return gate->open; });
        });
    }
    // Each task waits at the gate, so none of these threads has ended: the system's list
    // tells how many started. Without that list, every thread must arrive.
    const int after = ThreadsOfThisProcess();
    const int started = before > 0 && after > 0 ? std::clamp(after - before, 0, count) : count;
    std::unique_lock<std::mutex> hold(gate->lock);
    const bool allArrived =
        gate->changed.wait_for(hold, std::chrono::seconds(10), [&] { return gate->arrived >= started; });
    const int running = allArrived ? started : gate->arrived;
    gate->open = true;
    gate->changed.notify_all();
    return running;
}

} // namespace

namespace PaintingThreads {

Kept Keep() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const int wanted = std::clamp(pool->maxThreadCount(), 1, 16);
    const bool roomy = farBelowThreadLimits(std::size_t(wanted));
    const std::size_t room = roomy ? std::size_t(wanted) : ThreadsThatCanStart(std::size_t(wanted));
    if (room == 0)
        return Kept::TooFew;
    return startPoolThreads(pool, std::min(wanted, int(room))) > 0 ? Kept::Enough : Kept::TooFew;
}

} // namespace PaintingThreads
