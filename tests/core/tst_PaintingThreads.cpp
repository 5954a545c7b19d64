#include "TestMain.h"
#include "core/PaintingThreads.h"
#include "support/WorkerFailures.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include <system_error>
#include <thread>

Q_DECLARE_METATYPE(ThreadLimit)

// Qt's painting hands pieces of a large fill to its global pool and waits for all of
// them: after start-up, the pool must never need a thread the system may refuse.
class tst_PaintingThreads : public QObject {
    Q_OBJECT

private slots:
    void keepsWhatTheLimitAllows_data();
    void keepsWhatTheLimitAllows();
    void namesTheLimitThatWasMet_data();
    void namesTheLimitThatWasMet();
};

namespace {

// What a child reports: the verdict in the low bits; whether the pool counts none of its
// threads as busy once they are idle (a thread the system refused stays busy in its books
// for ever); whether a paint-like job of many pieces then finished with no thread left to
// start.
constexpr int kNoneBusy = 4;
constexpr int kPainted = 8;

int verdictCode(PaintingThreads::Kept kept) {
    switch (kept) {
    case PaintingThreads::Kept::Enough:
        return 0;
    case PaintingThreads::Kept::TooFew:
        return 1;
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

// Whether the pool's threads all went back to waiting, a while at most.
bool noPoolThreadBusy() {
    return QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 5000);
}

} // namespace

void tst_PaintingThreads::keepsWhatTheLimitAllows_data() {
    QTest::addColumn<int>("room");
    QTest::addColumn<ThreadLimit>("limit");
    QTest::addColumn<int>("alreadyRunning");
    QTest::addColumn<int>("verdict");
    // Whether the control groups' figures are out of the program's sight, as from a
    // container whose runtime hides the groups above.
    QTest::addColumn<bool>("outOfSight");
    const int tooFew = verdictCode(PaintingThreads::Kept::TooFew);
    const int enough = verdictCode(PaintingThreads::Kept::Enough);
    for (const auto& [limit, name] :
         {std::pair{ThreadLimit::User, "process limit"}, std::pair{ThreadLimit::ControlGroup, "control group"}}) {
        QTest::addRow("%s, no room", name) << 0 << limit << 0 << tooFew << false;
        QTest::addRow("%s, room for one painter", name) << 1 << limit << 0 << enough << false;
        QTest::addRow("%s, room for two painters", name) << 2 << limit << 0 << enough << false;
        QTest::addRow("%s, room for a few", name) << 4 << limit << 0 << enough << false;
        QTest::addRow("%s, room for all", name) << 40 << limit << 0 << enough << false;
        // A limit far above what the pool wants is no room when other threads already
        // fill most of it.
        QTest::addRow("%s, room for one painter beside many threads", name) << 2 << limit << 40 << enough << false;
    }
    // A room that can't be read is no room to trust: the start tries threads.
    QTest::newRow("control group out of sight, no room") << 0 << ThreadLimit::ControlGroup << 0 << tooFew << true;
    QTest::newRow("control group out of sight, room for one painter")
        << 1 << ThreadLimit::ControlGroup << 0 << enough << true;
}

void tst_PaintingThreads::keepsWhatTheLimitAllows() {
    QFETCH(int, room);
    QFETCH(ThreadLimit, limit);
    QFETCH(int, alreadyRunning);
    QFETCH(int, verdict);
    QFETCH(bool, outOfSight);
    // An empty folder in place of the system's files: nothing there can be read.
    QTemporaryDir nothing;
    QVERIFY(nothing.isValid());
    const QString controlGroupFiles = outOfSight ? nothing.path() : QStringLiteral("/");
    const int outcome = runWithThreadRoom(ThreadRoom{room, limit, alreadyRunning}, [&controlGroupFiles] {
        const PaintingThreads::Kept kept = PaintingThreads::Keep(controlGroupFiles);
        int code = verdictCode(kept);
        if (kept == PaintingThreads::Kept::Enough) {
            if (noPoolThreadBusy())
                code |= kNoneBusy;
            // Whatever the room was, from now on no thread can start, as when the limit
            // is tightened or the user's other programs take the last threads.
            if (closeThreadRoom() && paintInPieces(64) && paintInPieces(64))
                code |= kPainted;
        }
        return code;
    });
    if (const QString why = whyNoThreadRoom(outcome); !why.isEmpty())
        QSKIP(qPrintable(why));
    QCOMPARE(outcome & ~(kPainted | kNoneBusy), verdict);
    if (verdict == verdictCode(PaintingThreads::Kept::Enough)) {
        QVERIFY2(outcome & kNoneBusy, "the pool counts a thread the system refused as busy");
        QVERIFY2(outcome & kPainted, "a paint waited for a thread that could not start");
    }
}

namespace {
int limitCode(PaintingThreads::LimitMet met) {
    return int(met);
}
} // namespace

void tst_PaintingThreads::namesTheLimitThatWasMet_data() {
    QTest::addColumn<int>("room");
    QTest::addColumn<ThreadLimit>("limit");
    QTest::addColumn<bool>("outOfSight");
    QTest::addColumn<int>("met");
    const int processLimit = limitCode(PaintingThreads::LimitMet::ProcessLimit);
    const int controlGroup = limitCode(PaintingThreads::LimitMet::ControlGroup);
    const int unknown = limitCode(PaintingThreads::LimitMet::Unknown);
    QTest::newRow("process limit, no room") << 0 << ThreadLimit::User << false << processLimit;
    QTest::newRow("process limit, room for one") << 1 << ThreadLimit::User << false << processLimit;
    // Far more room than the start asks for: the system refused for another reason.
    QTest::newRow("process limit far away") << 40 << ThreadLimit::User << false << unknown;
    QTest::newRow("control group, no room") << 0 << ThreadLimit::ControlGroup << false << controlGroup;
    QTest::newRow("control group, room for one") << 1 << ThreadLimit::ControlGroup << false << controlGroup;
    QTest::newRow("control group far away") << 40 << ThreadLimit::ControlGroup << false << unknown;
    QTest::newRow("control group out of sight") << 0 << ThreadLimit::ControlGroup << true << unknown;
}

// The notice tells the user what to close or to raise: the limit that leaves too few
// threads, as the system counts it now.
void tst_PaintingThreads::namesTheLimitThatWasMet() {
    QFETCH(int, room);
    QFETCH(ThreadLimit, limit);
    QFETCH(bool, outOfSight);
    QFETCH(int, met);
    QTemporaryDir nothing;
    QVERIFY(nothing.isValid());
    const QString controlGroupFiles = outOfSight ? nothing.path() : QStringLiteral("/");
    const int outcome = runWithThreadRoom(ThreadRoom{room, limit, 0}, [&controlGroupFiles] {
        return limitCode(PaintingThreads::WhichLimitMet(controlGroupFiles));
    });
    if (const QString why = whyNoThreadRoom(outcome); !why.isEmpty())
        QSKIP(qPrintable(why));
    QCOMPARE(outcome, met);
}

CORVANE_CORE_TEST_MAIN(tst_PaintingThreads)
#include "tst_PaintingThreads.moc"
