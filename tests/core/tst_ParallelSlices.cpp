/*
 * Checks that ParallelSlices covers indices 0 to 19999 with no slot skipped or done twice, whether
 * threads start or are refused, and what it does with a slice that throws. The coverage tests
 * count writes per slot, while the failure tests store a computed value, because a slice that is
 * run again would upset a count. Refusal comes either from a RefusedThreadStarts object in this
 * process or from running the body through runWhereNoThreadStarts.
 */
#include "TestMain.h"
#include "core/ParallelSlices.h"
#include "support/WorkerFailures.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <optional>
#include <vector>

class tst_ParallelSlices : public QObject {
    Q_OBJECT

private slots:
    void everySlotIsWrittenWhateverThreadsStart_data();
    void everySlotIsWrittenWhateverThreadsStart();
    void everySlotIsWrittenUnderTheSystemsThreadLimit();
    void aSliceThatFailsOnceIsDoneAgain();
    void aSliceThatKeepsFailingReachesTheCaller();
};

namespace {
constexpr size_t kCount = 20000;

// Neighbouring slots get different values, so a result stored one place off shows: valueOf(1) is
// 7919 and valueOf(2) is 15838 % 10007 = 5831.
size_t valueOf(size_t i) {
    return i * 7919 % 10007;
}
} // namespace

void tst_ParallelSlices::everySlotIsWrittenWhateverThreadsStart_data() {
    QTest::addColumn<int>("threadsAllowed");
    QTest::newRow("every thread starts") << -1;
    QTest::newRow("no thread starts") << 0;
    QTest::newRow("only the first thread starts") << 1;
}

void tst_ParallelSlices::everySlotIsWrittenWhateverThreadsStart() {
    QFETCH(int, threadsAllowed);
    std::optional<RefusedThreadStarts> refused;
    // With -1 the optional stays empty; otherwise its object lives until the function returns and
    // so spans the call below.
    if (threadsAllowed >= 0)
        refused.emplace(threadsAllowed);
    // Atomic, so that two threads writing the same slot would be counted as 2 rather than lose one
    // of the writes.
    std::vector<std::atomic<int>> writes(kCount);
    ParallelSlices(kCount, 1, [&writes](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            ++writes[i];
    });
    for (const std::atomic<int>& w : writes)
        QCOMPARE(w.load(), 1);
}

// The same through the system's own refusal rather than the test's: the calling thread
// does all the work, whatever way the threads were asked for.
void tst_ParallelSlices::everySlotIsWrittenUnderTheSystemsThreadLimit() {
    enum Outcome { Written = 0, Missed = 1 };
    const int outcome = runWhereNoThreadStarts([] {
        std::vector<int> writes(kCount, 0);
        ParallelSlices(kCount, 1, [&writes](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i)
                ++writes[i];
        });
        return std::all_of(writes.cbegin(), writes.cend(), [](int w) { return w == 1; }) ? Written : Missed;
    });
    // Results that are no Outcome are sorted out first, so a skip, a throw and a signal each get
    // their own message.
    if (outcome == kNoThreadLimit)
        QSKIP("this system sets no thread limit for the test");
    QVERIFY2(outcome != kBodyThrew, "the refusal reached the caller");
    QVERIFY2(outcome != -1, "the child ended by a signal");
    QCOMPARE(outcome, int(Written));
}

// Out of memory half-way through a slice, on whichever thread takes it.
void tst_ParallelSlices::aSliceThatFailsOnceIsDoneAgain() {
    std::vector<size_t> out(kCount, 0);
    std::atomic<bool> failed{false};
    ParallelSlices(kCount, 1, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            // exchange returns false only the first time, so index 10000 throws once and passes
            // when its slice is run again.
            if (i == kCount / 2 && !failed.exchange(true))
                throw std::bad_alloc();
            out[i] = valueOf(i);
        }
    });
    QVERIFY(failed);
    for (size_t i = 0; i < kCount; ++i)
        QCOMPARE(out[i], valueOf(i));
}

void tst_ParallelSlices::aSliceThatKeepsFailingReachesTheCaller() {
    std::vector<size_t> out(kCount, 0);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, ParallelSlices(kCount, 1, [&](size_t from, size_t to) {
                                 for (size_t i = from; i < to; ++i) {
                                     // Index 6666 throws on each attempt, so doing the slice again
                                     // can't help and the exception has to come out of the call.
                                     if (i == kCount / 3)
                                         throw std::bad_alloc();
                                     out[i] = valueOf(i);
                                 }
                             }));
}

CORVANE_CORE_TEST_MAIN(tst_ParallelSlices)
#include "tst_ParallelSlices.moc"
