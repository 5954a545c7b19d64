#include "TestMain.h"
#include "core/BackgroundTasks.h"
#include "core/ParallelSlices.h"
#include "core/WorkerThread.h"
#include "support/WorkerFailures.h"

#include <atomic>
#include <thread>

// Near a thread limit every thread the program takes may be the one Qt's painting needs
// next: once the system has refused one, nothing in the program asks for another.
class tst_WorkerThread : public QObject {
    Q_OBJECT

private slots:
    void afterARefusalNoThreadIsAskedFor_data();
    void afterARefusalNoThreadIsAskedFor();
    void threadsThatCanStartCountsThreadsRunningAtOnce_data();
    void threadsThatCanStartCountsThreadsRunningAtOnce();
    void memoryRunningOutWhileThreadsAreHeldFindsNoRoom_data();
    void memoryRunningOutWhileThreadsAreHeldFindsNoRoom();
};

namespace {
enum class Starter { Own, RecordChecks, Slices };
} // namespace

void tst_WorkerThread::afterARefusalNoThreadIsAskedFor_data() {
    QTest::addColumn<Starter>("starter");
    QTest::newRow("a thread of its own") << Starter::Own;
    QTest::newRow("the record checks") << Starter::RecordChecks;
    QTest::newRow("parallel slices") << Starter::Slices;
}

void tst_WorkerThread::afterARefusalNoThreadIsAskedFor() {
    QFETCH(Starter, starter);
    const LimitedThreadStarts limited(0);
    QVERIFY(!StartWorkerThread([] {}).joinable());
    QCOMPARE(LimitedThreadStarts::asked(), 1);
    // The user's other programs end and there would be room again.
    LimitedThreadStarts::setLimit(64);

    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<int> elsewhere{0};
    const auto work = [&] {
        ++runs;
        if (std::this_thread::get_id() != caller)
            ++elsewhere;
    };
    int expected = 0;
    switch (starter) {
    case Starter::Own: {
        std::thread t = StartWorkerThread(work);
        if (t.joinable())
            t.join();
        break;
    }
    case Starter::RecordChecks: {
        BackgroundTasks background(4);
        for (expected = 0; expected < 200; ++expected)
            background.post(work);
        background.finish();
        break;
    }
    case Starter::Slices:
        expected = 20000;
        ParallelSlices(size_t(expected), 1, [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                work();
        });
        break;
    }
    QCOMPARE(runs.load(), expected);
    QCOMPARE(elsewhere.load(), 0);
    QCOMPARE(LimitedThreadStarts::asked(), 1);
}

void tst_WorkerThread::threadsThatCanStartCountsThreadsRunningAtOnce_data() {
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("upTo");
    QTest::addColumn<int>("counted");
    QTest::newRow("room for all") << 12 << 12 << 12;
    QTest::newRow("more room than asked") << 20 << 12 << 12;
    QTest::newRow("one too few") << 11 << 12 << 11;
    QTest::newRow("room for one at a time") << 1 << 12 << 1;
    QTest::newRow("no room") << 0 << 1 << 0;
}

void tst_WorkerThread::threadsThatCanStartCountsThreadsRunningAtOnce() {
    QFETCH(int, limit);
    QFETCH(int, upTo);
    QFETCH(int, counted);
    const LimitedThreadStarts limited(limit);
    QCOMPARE(ThreadsThatCanStart(size_t(upTo)), size_t(counted));
    QCOMPARE(LimitedThreadStarts::live(), 0);
    // A refusal while counting is a refusal like any other.
    LimitedThreadStarts::setLimit(64);
    std::thread after = StartWorkerThread([] {});
    const bool started = after.joinable();
    if (started)
        after.join();
    QCOMPARE(started, counted == upTo);
}

void tst_WorkerThread::memoryRunningOutWhileThreadsAreHeldFindsNoRoom_data() {
    QTest::addColumn<int>("held");
    QTest::newRow("at the first start") << 0;
    QTest::newRow("with one thread held") << 1;
    QTest::newRow("with five threads held") << 5;
}

// A look that runs out of memory knows no room: it answers none, and lets go of every
// thread it held, rather than leave one behind that would end the process.
void tst_WorkerThread::memoryRunningOutWhileThreadsAreHeldFindsNoRoom() {
    QFETCH(int, held);
    const int before = ThreadsOfThisProcess();
    QVERIFY(before > 0);
    {
        const ThreadStartsRunOutOfMemory outOfMemory(held);
        QCOMPARE(ThreadsThatCanStart(8), size_t(0));
    }
    QCOMPARE(ThreadsOfThisProcess(), before);
}

CORVANE_CORE_TEST_MAIN(tst_WorkerThread)
#include "tst_WorkerThread.moc"
