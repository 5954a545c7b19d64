#include "TestMain.h"
#include "core/PaintingThreads.h"
#include "support/WorkerFailures.h"

#include <QSemaphore>
#include <QThreadPool>

#include <sys/resource.h>

// Qt's painting hands pieces of a large fill to its global pool and waits for all of
// them: after start-up, the pool must never need a thread the system may refuse.
class tst_PaintingThreads : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatTheLimitAllows_data();
    void keepsWhatTheLimitAllows();
};

namespace {

// What a child reports: the verdict in the low bits, and whether a paint-like job of many
// pieces then finished with no thread left to start.
constexpr int kPainted = 8;

int verdictCode(PaintingThreads::Kept kept) {
    switch (kept) {
    case PaintingThreads::Kept::Enough:
        return 0;
    case PaintingThreads::Kept::TooFew:
        return 1;
    case PaintingThreads::Kept::None:
        return 2;
    }
    return 3;
}

// Hands pieces to the pool as the raster engine does and waits for them, a while at most.
bool paintInPieces(int pieces) {
    QSemaphore done;
    for (int i = 0; i < pieces; ++i)
        QThreadPool::globalInstance()->start([&done] { done.release(); });
    return done.tryAcquire(pieces, 10000);
}

} // namespace

void tst_PaintingThreads::keepsWhatTheLimitAllows_data() {
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("verdict");
    QTest::addRow("no room") << 0 << verdictCode(PaintingThreads::Kept::None);
    // The one thread there is stays for the session bus.
    QTest::addRow("room for the session bus alone") << 1 << verdictCode(PaintingThreads::Kept::TooFew);
    QTest::addRow("room for one painter") << 2 << verdictCode(PaintingThreads::Kept::Enough);
    QTest::addRow("room for a few") << 4 << verdictCode(PaintingThreads::Kept::Enough);
    QTest::addRow("room for all") << 40 << verdictCode(PaintingThreads::Kept::Enough);
}

void tst_PaintingThreads::keepsWhatTheLimitAllows() {
    QFETCH(int, room);
    QFETCH(int, verdict);
    const int outcome = runWithThreadRoom(room, [] {
        const PaintingThreads::Kept kept = PaintingThreads::Keep();
        int code = verdictCode(kept);
        if (kept == PaintingThreads::Kept::Enough) {
            // Whatever the room was, from now on no thread can start, as when the limit
            // is tightened or the user's other programs take the last threads.
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) == 0 && paintInPieces(64) && paintInPieces(64))
                code |= kPainted;
        }
        return code;
    });
    if (outcome == kNoThreadLimit)
        QSKIP("this system sets no limit on a user's threads for the test");
    QCOMPARE(outcome & ~kPainted, verdict);
    if (verdict == verdictCode(PaintingThreads::Kept::Enough))
        QVERIFY2(outcome & kPainted, "a paint waited for a thread that could not start");
}

CORVANE_CORE_TEST_MAIN(tst_PaintingThreads)
#include "tst_PaintingThreads.moc"
