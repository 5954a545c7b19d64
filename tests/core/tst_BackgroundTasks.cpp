/*
 * Tests that BackgroundTasks runs each posted task once, has them all done when finish() returns,
 * can be used again afterwards, and copes with refused threads and throwing tasks. The tasks count
 * their runs in atomics, since they may run on several threads, and the tests read most totals
 * after finish(). The objects that limit or refuse thread starts are created before the
 * BackgroundTasks they act on, and so outlive it.
 */
#include "TestMain.h"
#include "core/BackgroundTasks.h"
#include "support/WorkerFailures.h"

#include <atomic>
#include <chrono>
#include <new>
#include <optional>
#include <thread>
#include <vector>

class tst_BackgroundTasks : public QObject {
    Q_OBJECT

private slots:
    void everyTaskRunsOnceBeforeFinishReturns_data();
    void everyTaskRunsOnceBeforeFinishReturns();
    void tasksRunWhileThePosterGoesOn();
    void postingAfterAFinishStartsAgain();
    void idleThreadsEndAndNewWorkStartsThemAgain();
    void tasksRunOnTheCallingThreadWhenThreadsCannotStart_data();
    void tasksRunOnTheCallingThreadWhenThreadsCannotStart();
    void aFailingTaskEndsOnlyItself_data();
    void aFailingTaskEndsOnlyItself();
};

void tst_BackgroundTasks::everyTaskRunsOnceBeforeFinishReturns_data() {
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("tasks");
    QTest::newRow("one thread") << 1 << 50;
    QTest::newRow("more threads than tasks") << 8 << 3;
    QTest::newRow("many tasks") << 4 << 500;
}

void tst_BackgroundTasks::everyTaskRunsOnceBeforeFinishReturns() {
    QFETCH(int, threads);
    QFETCH(int, tasks);
    // One counter for each task shows a lost or repeated one, which a total could hide. The vector
    // stands outside the block so that it outlives the tasks and can be read after the destructor.
    std::vector<std::atomic<int>> runs(static_cast<size_t>(tasks));
    {
        BackgroundTasks background(static_cast<size_t>(threads));
        for (int i = 0; i < tasks; ++i)
            background.post([&runs, i] { ++runs[size_t(i)]; });
        background.finish();
        for (int i = 0; i < tasks; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
    }
    // Checked again once the object is destroyed: its destructor must not run a task a second
    // time.
    for (int i = 0; i < tasks; ++i)
        QCOMPARE(runs[size_t(i)].load(), 1);
}

// A task that waits for the thread that posted it: that thread must be free to go on.
void tst_BackgroundTasks::tasksRunWhileThePosterGoesOn() {
    std::atomic<bool> posterWentOn{false};
    std::atomic<bool> taskSawIt{false};
    BackgroundTasks background(1);
    background.post([&] {
        // If post() ran the task itself, posterWentOn could not become true during the wait. The
        // deadline turns that into a failed check after 30 seconds instead of a test that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!posterWentOn && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        taskSawIt = posterWentOn.load();
    });
    posterWentOn = true;
    background.finish();
    QVERIFY(taskSawIt);
}

void tst_BackgroundTasks::postingAfterAFinishStartsAgain() {
    std::atomic<int> runs{0};
    BackgroundTasks background(2);
    background.post([&runs] { ++runs; });
    background.finish();
    background.post([&runs] { ++runs; });
    background.post([&runs] { ++runs; });
    background.finish();
    QCOMPARE(runs.load(), 3);
}

// Threads left with nothing to do end on their own, without a finish(), so that none is
// held idle for the whole run; work posted later starts them again.
void tst_BackgroundTasks::idleThreadsEndAndNewWorkStartsThemAgain() {
    const LimitedThreadStarts limited(64);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs{0};
    std::atomic<int> onCaller{0};
    BackgroundTasks background(3);
    for (int round = 1; round <= 2; ++round) {
        // Taken before posting, so the second round must ask for new threads and can't pass on the
        // starts of the first.
        const int startedBefore = LimitedThreadStarts::asked();
        for (int i = 0; i < 30; ++i) {
            background.post([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++runs;
                if (std::this_thread::get_id() == caller)
                    ++onCaller;
            });
        }
        QVERIFY(LimitedThreadStarts::asked() > startedBefore);
        QTRY_COMPARE_WITH_TIMEOUT(runs.load(), 30 * round, 20000);
        // Waits for the threads to end without calling finish(), which comes only after both
        // rounds. The next round therefore begins with no live thread.
        QTRY_COMPARE_WITH_TIMEOUT(LimitedThreadStarts::live(), 0, 20000);
    }
    background.finish();
    QCOMPARE(onCaller.load(), 0);
}

void tst_BackgroundTasks::tasksRunOnTheCallingThreadWhenThreadsCannotStart_data() {
    QTest::addColumn<int>("threadsAllowed");
    QTest::newRow("no thread starts") << 0;
    QTest::newRow("only the first thread starts") << 1;
}

void tst_BackgroundTasks::tasksRunOnTheCallingThreadWhenThreadsCannotStart() {
    QFETCH(int, threadsAllowed);
    const RefusedThreadStarts refused(threadsAllowed);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs(200);
    std::atomic<int> onCaller{0};
    BackgroundTasks background(4);
    // Tasks may run inside post() or finish() here; the counters only require that each of the 200
    // runs once, on whichever thread.
    for (size_t i = 0; i < runs.size(); ++i) {
        background.post([&, i] {
            ++runs[i];
            if (std::this_thread::get_id() == caller)
                ++onCaller;
        });
    }
    background.finish();
    for (const std::atomic<int>& r : runs)
        QCOMPARE(r.load(), 1);
    // With one thread allowed, the share done by the caller depends on timing, so an exact count
    // is checked only when no thread can start.
    if (threadsAllowed == 0)
        QCOMPARE(onCaller.load(), int(runs.size()));
}

void tst_BackgroundTasks::aFailingTaskEndsOnlyItself_data() {
    QTest::addColumn<bool>("threadsStart");
    QTest::newRow("on the worker threads") << true;
    QTest::newRow("on the calling thread") << false;
}

// A task out of memory, on whichever thread: the others still run, and the program goes on.
void tst_BackgroundTasks::aFailingTaskEndsOnlyItself() {
    QFETCH(bool, threadsStart);
    // Filled only for the row without threads; being declared before the BackgroundTasks, it stays
    // in force until that object is gone.
    std::optional<RefusedThreadStarts> refused;
    if (!threadsStart)
        refused.emplace(0);
    std::vector<std::atomic<int>> runs(300);
    BackgroundTasks background(3);
    for (size_t i = 0; i < runs.size(); ++i) {
        background.post([&runs, i] {
            // Of the 300 tasks, the 43 numbered 0, 7, up to 294 throw before they count, so their
            // counters must stay 0 and the other 257 must reach 1.
            if (i % 7 == 0)
                throw std::bad_alloc();
            ++runs[i];
        });
    }
    background.finish();
    for (size_t i = 0; i < runs.size(); ++i)
        QCOMPARE(runs[i].load(), i % 7 == 0 ? 0 : 1);
    // The same object must still accept and run work after the failures.
    std::atomic<int> after{0};
    background.post([&after] { ++after; });
    background.finish();
    QCOMPARE(after.load(), 1);
}

CORVANE_CORE_TEST_MAIN(tst_BackgroundTasks)
#include "tst_BackgroundTasks.moc"
