#include "TestMain.h"
#include "core/BackgroundTasks.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

class tst_BackgroundTasks : public QObject {
    Q_OBJECT

private slots:
    void everyTaskRunsOnceBeforeFinishReturns_data();
    void everyTaskRunsOnceBeforeFinishReturns();
    void tasksRunWhileThePosterGoesOn();
    void postingAfterAFinishStartsAgain();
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
    std::vector<std::atomic<int>> runs(static_cast<size_t>(tasks));
    {
        BackgroundTasks background(static_cast<size_t>(threads));
        for (int i = 0; i < tasks; ++i)
            background.post([&runs, i] { ++runs[size_t(i)]; });
        background.finish();
        for (int i = 0; i < tasks; ++i)
            QCOMPARE(runs[size_t(i)].load(), 1);
    }
    for (int i = 0; i < tasks; ++i)
        QCOMPARE(runs[size_t(i)].load(), 1);
}

// A task that waits for the thread that posted it: that thread must be free to go on.
void tst_BackgroundTasks::tasksRunWhileThePosterGoesOn() {
    std::atomic<bool> posterWentOn{false};
    std::atomic<bool> taskSawIt{false};
    BackgroundTasks background(1);
    background.post([&] {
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

CORVANE_CORE_TEST_MAIN(tst_BackgroundTasks)
#include "tst_BackgroundTasks.moc"
