#include "core/PaintingThreads.h"

#include "core/TaskLimits.h"
#include "core/WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// The threads the start asks for: Qt's pool's, one for each core up to 16 (the session
// bus's thread runs already).
std::size_t threadsNeeded(int poolThreads) {
    return std::size_t(std::clamp(poolThreads, 1, 16));
}

// Without trying a thread, whether there is room for needed more under every limit that
// counts this process's threads, by far, as on almost every machine; anything that can't
// be read means trying. The process limit counts this user's threads, which are never more
// than the whole system's (the fourth figure of /proc/loadavg); a control group's limit
// counts the tasks in it, and in each group above it, whatever their user.
bool farBelowThreadLimits(std::size_t needed, const QString& controlGroupFiles) {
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
    const TaskLimits::Room groups = TaskLimits::ofControlGroups(controlGroupFiles);
    return groups.known && (!groups.left || *groups.left >= qint64(needed) * 2);
}

// The room that the user's process limit leaves this user now, the threads of all their
// programs counted; no value where it binds nothing or can't be told. The system holds
// no user to it whose real id is root's.
std::optional<qint64> processRoom() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || ::getuid() == 0)
        return std::nullopt;
    const QByteArray uid = QByteArray::number(::getuid());
    qint64 threads = 0;
    bool ownSeen = false;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (pid.isEmpty() || !pid.front().isDigit())
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        bool ours = false;
        qint64 count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Uid:"))
                ours = line.mid(4).simplified().split(' ').value(0) == uid;
            else if (line.startsWith("Threads:"))
                count = line.mid(8).trimmed().toLongLong();
        }
        if (ours) {
            threads += count;
            ownSeen = ownSeen || pid.toLongLong() == ::getpid();
        }
    }
    // A list of processes that hides this one can't tell.
    if (!ownSeen)
        return std::nullopt;
    return std::max<qint64>(qint64(limit.rlim_cur) - threads, 0);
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

Kept Keep(const QString& controlGroupFiles) {
    QThreadPool* pool = QThreadPool::globalInstance();
    const std::size_t wanted = threadsNeeded(pool->maxThreadCount());
    const bool roomy = farBelowThreadLimits(wanted, controlGroupFiles);
    const std::size_t room = roomy ? wanted : ThreadsThatCanStart(wanted);
    if (room == 0)
        return Kept::TooFew;
    return startPoolThreads(pool, int(std::min(wanted, room))) > 0 ? Kept::Enough : Kept::TooFew;
}

LimitMet WhichLimitMet(const QString& controlGroupFiles) {
    // The pool's own count may have been cut to what was kept: the one it began with.
    const qint64 needed = qint64(threadsNeeded(QThread::idealThreadCount()));
    const std::optional<qint64> process = processRoom();
    const TaskLimits::Room groups = TaskLimits::ofControlGroups(controlGroupFiles);
    const std::optional<qint64> group = groups.known ? groups.left : std::nullopt;
    const bool processMet = process && *process < needed;
    const bool groupMet = group && *group < needed;
    if (processMet && (!groupMet || *process <= *group))
        return LimitMet::ProcessLimit;
    if (groupMet)
        return LimitMet::ControlGroup;
    return LimitMet::Unknown;
}

} // namespace PaintingThreads
