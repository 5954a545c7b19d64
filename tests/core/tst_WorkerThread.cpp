#include "TestMain.h"
#include "core/BackgroundTasks.h"
#include "core/ParallelSlices.h"
#include "core/WorkerThread.h"
#include "support/WorkerFailures.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <pthread.h>
#include <thread>
#include <vector>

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
    void aRefusedLookLeavesTheWorkerThreadsFree_data();
    void aRefusedLookLeavesTheWorkerThreadsFree();
    void threadsSharingANameCountOneEach_data();
    void threadsSharingANameCountOneEach();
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

namespace {

const char* const kHelperOption = "--look-while-refused";

// In the helper process, whose every thread start the system refuses while the file
// argv[3] exists: a part of the program that lets Qt start threads looks for argv[2] of
// them and is refused; once the user's other programs let theirs go, a background
// task starts. Prints whether the look was refused and where the task ran.
int lookWhileRefused(int argc, char** argv) {
    if (argc < 4)
        return 2;
    const bool look = SystemThreadsCanStart(std::size_t(QByteArray(argv[2]).toInt()));
    if (!QFile::remove(QString::fromLocal8Bit(argv[3])))
        return 3;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    std::thread task = StartWorkerThread([&] { elsewhere = std::this_thread::get_id() != caller; });
    if (task.joinable())
        task.join();
    std::printf("look=%d elsewhere=%d\n", int(look), int(elsewhere.load()));
    std::fflush(stdout);
    return 0;
}

} // namespace

void tst_WorkerThread::aRefusedLookLeavesTheWorkerThreadsFree_data() {
    QTest::addColumn<int>("count");
    // A file dialog looks for the thread of its list of files; the update check used to
    // look for those of the network.
    QTest::newRow("a file dialog's look") << 1;
    QTest::newRow("a look for three threads") << 3;
}

// A look refused by the system is no refusal of the program's own: the worker threads
// still try theirs later, when the user's other programs may have let threads go.
void tst_WorkerThread::aRefusedLookLeavesTheWorkerThreadsFree() {
    QFETCH(int, count);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString refusing = dir.filePath(QStringLiteral("refusing"));
    QFile trigger(refusing);
    QVERIFY(trigger.open(QIODevice::WriteOnly));
    trigger.close();
    QProcess helper;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_REFUSED_THREADS));
    env.insert(QStringLiteral("CORVANE_REFUSE_THREADS_WHILE"), refusing);
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
    helper.setProcessEnvironment(env);
    helper.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(kHelperOption), QString::number(count), refusing});
    QVERIFY(helper.waitForFinished(60000));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(helper.readAllStandardOutput()).trimmed(), QStringLiteral("look=0 elsewhere=1"));
}

void tst_WorkerThread::threadsSharingANameCountOneEach_data() {
    QTest::addColumn<int>("running");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("found");
    // Qt's two Wayland event threads share theirs: one of them is not both.
    QTest::newRow("one running, two asked for") << 1 << 2 << false;
    QTest::newRow("two running, two asked for") << 2 << 2 << true;
    QTest::newRow("none running, one asked for") << 0 << 1 << false;
    QTest::newRow("one running, one asked for") << 1 << 1 << true;
}

void tst_WorkerThread::threadsSharingANameCountOneEach() {
    QFETCH(int, running);
    QFETCH(int, asked);
    QFETCH(bool, found);
    std::atomic<int> named{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> twins;
    for (int i = 0; i < running; ++i)
        twins.emplace_back([&] {
            ::pthread_setname_np(::pthread_self(), "TwinThreadNamed");
            ++named;
            while (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    while (named < running)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The name as the thread gave it, longer than the 15 bytes the system keeps.
    const bool result = ThreadsNamedRun("TwinThreadNamedTwice", std::size_t(asked), std::chrono::milliseconds(20));
    done = true;
    for (std::thread& t : twins)
        t.join();
    QCOMPARE(result, found);
}

CORVANE_TEST_MAIN_WITH_HELPER(QCoreApplication, tst_WorkerThread, kHelperOption, lookWhileRefused)
#include "tst_WorkerThread.moc"
