/*
 * Checks the window base class: which saved frames it accepts, and when a press in the band at its
 * top lets the window be dragged. Mouse input comes in two ways, as events sent straight to the
 * widget and as Qt Test clicks and motions on the native window. Two hooks stand in for the window
 * system, one for handing the move to the window manager and one for asking whether the button is
 * still held. Both are static, so cleanup() clears them after each test. A drag goes to the window
 * manager first, and the window moves itself when that declines.
 */
#include "TestMain.h"

#include "ui/QVWin.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {
// A window as the program's windows use the base: a band and, optionally, a subclass
// that takes presses for itself.
class BandWindow : public QVWin {
public:
    // The band covers the rows 0 to topHeight - 1: with 42 the last row that moves the window is
    // 41.
    explicit BandWindow(int topHeight) {
        TopHeight = topHeight;
        resize(400, 300);
    }
    bool handlesPresses = false;
    using QVWin::SetMovable;

protected:
    // Returning true tells the base that the press has been used, and no move follows from it.
    bool MouseDown(int, int) override { return handlesPresses; }
};

// Delivers the event at once, without the platform's input queue, so button states and positions
// are exactly those passed in. The local point also serves as the scene position, as w is a
// top-level window here.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// Presses at y, drags the pointer by (30, 20) and releases; returns how far the window went.
QPoint dragFrom(BandWindow& win, int y) {
    const QPoint start = win.pos();
    const QPoint local(50, y);
    // Worked out before the drag starts, because the window may move during it and the mapping
    // would then give another point.
    const QPoint global = win.mapToGlobal(local);
    sendMouse(&win, QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton);
    // A motion has no button that caused it, so that argument is NoButton; the button being held
    // is told by the second one. The release below is the reverse: the left button causes it and
    // none is held after it.
    sendMouse(&win, QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
    sendMouse(&win, QEvent::MouseButtonRelease, local + QPoint(30, 20), global + QPoint(30, 20), Qt::LeftButton,
              Qt::NoButton);
    // Lets pending events, such as a move still under way, arrive before the position is read.
    QCoreApplication::processEvents();
    return win.pos() - start;
}
} // namespace

class tst_QVWin : public QObject {
    Q_OBJECT
private slots:
    // Runs after failed rows too. The hooks installed by the tests refer to local counters that
    // are gone by then.
    void cleanup() {
        QVWin::setSystemMoveForTests({});
        QVWin::setButtonHeldForTests({});
    }
    void frameFits_data();
    void frameFits();
    void newSizeAppliesOnlyAFrameThatFits();
    void dragInBandMovesWindow_data();
    void dragInBandMovesWindow();
    void dragBelowBandRaisesMouseDrag();
    void movableFollowsPointerAndActivation();
    void windowManagerMoveStartsOnlyOnADrag_data();
    void windowManagerMoveStartsOnlyOnADrag();
    void noMoveOnceTheButtonIsUpAtTheWindowSystem_data();
    void noMoveOnceTheButtonIsUpAtTheWindowSystem();
};

void tst_QVWin::frameFits_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<bool>("fits");

    // Covers x 0 to 1439 and y 23 to 899; the 23 rows above it don't belong to the available area.
    const QRect laptop(0, 23, 1440, 877);
    const QRect rightOfLaptop(1440, 0, 1920, 1080);
    const QRect leftOfLaptop(-1280, 0, 1280, 1024);

    QTest::newRow("inside") << QRect(100, 100, 860, 440) << QList<QRect>{laptop} << true;
    // The edges themselves belong to the area, so an exact fit is accepted.
    QTest::newRow("fills the area exactly") << laptop << QList<QRect>{laptop} << true;
    QTest::newRow("corner on screen, right edge beyond it")
        << QRect(2000, 100, 860, 440) << QList<QRect>{laptop} << false;
    // 581 + 860 = 1441 is one more than the 1440 available; 580 would still fit.
    QTest::newRow("one point past the right edge") << QRect(581, 100, 860, 440) << QList<QRect>{laptop} << false;
    // The area ends at 23 + 877 = 900, and 461 + 440 = 901 passes it by one.
    QTest::newRow("one point past the bottom edge") << QRect(0, 461, 860, 440) << QList<QRect>{laptop} << false;
    QTest::newRow("above the available top") << QRect(0, 22, 860, 440) << QList<QRect>{laptop} << false;
    QTest::newRow("wider than the screen") << QRect(0, 23, 1600, 440) << QList<QRect>{laptop} << false;
    QTest::newRow("on the second screen") << QRect(2000, 100, 860, 440) << QList<QRect>{laptop, rightOfLaptop} << true;
    // Areas may lie at negative coordinates: the frame spans -1000 to -140, inside -1280 to 0.
    QTest::newRow("on a screen left of the main one")
        << QRect(-1000, 50, 860, 440) << QList<QRect>{laptop, leftOfLaptop} << true;
    // One area has to hold the whole frame. This one runs from 1000 to 1860, and although the two
    // screens together cover that width, neither does so alone.
    QTest::newRow("across two screens") << QRect(1000, 100, 860, 440) << QList<QRect>{laptop, rightOfLaptop} << false;
    QTest::newRow("no screens") << QRect(0, 0, 10, 10) << QList<QRect>{} << false;
    // An empty frame is refused even though its corner lies inside the area, so missing sizes
    // don't shrink a window to nothing.
    QTest::newRow("empty frame") << QRect(100, 100, 0, 0) << QList<QRect>{laptop} << false;
}

void tst_QVWin::frameFits() {
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, areas);
    QFETCH(bool, fits);
    QCOMPARE(QVWin::FrameFits(frame, areas), fits);
}

void tst_QVWin::newSizeAppliesOnlyAFrameThatFits() {
    // NewSize() takes only numbers and no areas, so the frames are built from the screen the test
    // really runs on.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    BandWindow win(54);
    // Differs from the saved frame in both position and size, so the first comparison can't pass
    // unless NewSize() has really changed the window.
    const QRect design(area.topLeft() + QPoint(5, 5), QSize(300, 200));
    win.setGeometry(design);

    const QRect saved(area.topLeft() + QPoint(20, 30), QSize(250, 150));
    win.NewSize(saved.x(), saved.y(), saved.width(), saved.height());
    QCOMPARE(win.geometry(), saved);

    // Its corner is on the screen but its right edge is not: the window keeps its frame.
    win.NewSize(area.right() - 100, area.top() + 10, 250, 150);
    // The refused frame begins 100 points before the right edge and is 250 wide. It is dropped as
    // a whole: neither its position nor its size is taken over.
    QCOMPARE(win.geometry(), saved);
    // A single point wider than the area is enough to be refused; the frame is not cut down to
    // fit.
    win.NewSize(area.x(), area.y(), area.width() + 1, 150);
    QCOMPARE(win.geometry(), saved);
}

void tst_QVWin::dragInBandMovesWindow_data() {
    QTest::addColumn<int>("pressY");
    QTest::addColumn<bool>("enableMove");
    QTest::addColumn<bool>("subclassTakesPress");
    QTest::addColumn<bool>("moves");

    QTest::newRow("last row of the band") << 41 << true << false << true;
    QTest::newRow("top row") << 0 << true << false << true;
    QTest::newRow("first row below the band") << 42 << true << false << false;
    QTest::newRow("moving switched off") << 10 << false << false << false;
    // The press lies well inside the band, so it is the subclass's answer alone that stops the
    // move.
    QTest::newRow("press taken by the window") << 10 << true << true << false;
}

void tst_QVWin::dragInBandMovesWindow() {
    QFETCH(int, pressY);
    QFETCH(bool, enableMove);
    QFETCH(bool, subclassTakesPress);
    QFETCH(bool, moves);

    BandWindow win(42);
    win.handlesPresses = subclassTakesPress;
    win.SetEnableMove(enableMove);
    win.move(100, 100);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));

    const QPoint moved = dragFrom(win, pressY);
    // The window follows the pointer by the full distance, with nothing lost to the way before the
    // move began.
    QCOMPARE(moved, moves ? QPoint(30, 20) : QPoint(0, 0));
}

void tst_QVWin::dragBelowBandRaisesMouseDrag() {
    BandWindow win(54);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    QSignalSpy drags(&win, &QVWin::MouseDrag);
    // The signal carries the pointer's place in the window: the press at (50, 100) and the motion
    // by (30, 20) give 80 and 120. One motion raises it once; the press and the release don't.
    dragFrom(win, 100);
    QCOMPARE(drags.count(), 1);
    QCOMPARE(drags.at(0).at(0).toInt(), 80);
    QCOMPARE(drags.at(0).at(1).toInt(), 120);
}

void tst_QVWin::movableFollowsPointerAndActivation() {
    BandWindow win(54);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    auto hover = [&win](int y) {
        // No button is held, so this is plain hovering, which already decides whether the window
        // counts as movable.
        sendMouse(&win, QEvent::MouseMove, QPoint(10, y), win.mapToGlobal(QPoint(10, y)), Qt::NoButton, Qt::NoButton);
    };

    hover(60);
    QVERIFY(!win.isMovable());
    hover(53);
    QVERIFY(win.isMovable());

    // Takes effect at once, without waiting for the next motion, and hovering over the band
    // afterwards does not bring it back.
    win.SetEnableMove(false);
    QVERIFY(!win.isMovable());
    hover(20);
    QVERIFY(!win.isMovable());
    // Allowed again: movable at once, even with the pointer below the band.
    hover(200);
    win.SetEnableMove(true);
    QVERIFY(win.isMovable());

    QSignalSpy deactivated(&win, &QVWin::Deactivate);
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is settled by the window system some time later, so the state is polled rather
    // than read once.
    QTRY_VERIFY(!win.isActiveWindow());
    QVERIFY(deactivated.count() >= 1);
    QVERIFY(!win.isMovable());
    // The window is still inactive here; pointing at its band is enough to make it movable again.
    hover(10);
    QVERIFY(win.isMovable());
}

void tst_QVWin::windowManagerMoveStartsOnlyOnADrag_data() {
    // What the pointer does, as steps: "press" and "release" of the left button where
    // the pointer is, "move dx dy" to that offset from the press point (the button held
    // or not, as the steps before left it).
    QTest::addColumn<int>("pressY");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("moves");

    // Derived from the platform's drag distance so that the steps stay on the right side of it.
    // With a distance of 10, far is 30, beyond reads "move 30 15" and within reads "move 9 0".
    const int far = QApplication::startDragDistance() + 20;
    const QString beyond = QStringLiteral("move %1 %2").arg(far).arg(far / 2);
    const QString within = QStringLiteral("move %1 0").arg(QApplication::startDragDistance() - 1);
    QTest::newRow("a press alone") << 10 << QStringList{"press"} << 0;
    QTest::newRow("a tap: press and release at once") << 10 << QStringList{"press", "release"} << 0;
    QTest::newRow("a tap, then the pointer goes on without a button")
        << 10 << QStringList{"press", "release", beyond} << 0;
    QTest::newRow("the button held, the pointer within the drag distance")
        << 10 << QStringList{"press", within, "release"} << 0;
    QTest::newRow("the button held past the drag distance") << 10 << QStringList{"press", within, beyond} << 1;
    // The second motion goes on with the same press, and the window manager must not be asked
    // again for it.
    QTest::newRow("a drag goes on: the move starts once")
        << 10 << QStringList{"press", beyond, QStringLiteral("move %1 %1").arg(2 * far), "release"} << 1;
    // The tap must leave nothing behind: the second press starts afresh, and its drag counts once.
    QTest::newRow("one drag after a tap") << 10 << QStringList{"press", "release", "press", beyond} << 1;
    QTest::newRow("a drag below the band") << 60 << QStringList{"press", beyond, "release"} << 0;
}

void tst_QVWin::windowManagerMoveStartsOnlyOnADrag() {
    // A window manager asked to move the window after the button came up keeps it on
    // the pointer: the move is asked for only while the button is held and moving.
    QFETCH(int, pressY);
    QFETCH(QStringList, steps);
    QFETCH(int, moves);

    int started = 0;
    // Answering true means that the window manager has taken the move over. The count shows how
    // often it was asked.
    QVWin::setSystemMoveForTests([&started](QWindow&) {
        ++started;
        return true;
    });
    BandWindow win(54);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));
    // The native window exists only after show(). The clicks go to it rather than to the widget,
    // so that Qt itself keeps track of which button is held.
    QWindow* window = win.windowHandle();
    const QPoint press(50, pressY);
    QPoint at = press;
    for (const QString& step : std::as_const(steps)) {
        const QStringList parts = step.split(QLatin1Char(' '));
        if (parts[0] == QLatin1String("press")) {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at);
        } else if (parts[0] == QLatin1String("release")) {
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at);
        } else {
            // Counted from the press point and not from the last place: "move 9 0" followed by
            // "move 30 15" ends 30 points to the right, not 39.
            at = press + QPoint(parts[1].toInt(), parts[2].toInt());
            QTest::mouseMove(window, at);
        }
    }
    QCOMPARE(started, moves);
}

void tst_QVWin::noMoveOnceTheButtonIsUpAtTheWindowSystem_data() {
    QTest::addColumn<bool>("heldAtWindowSystem");
    QTest::addColumn<bool>("windowManagerMoves");
    QTest::addColumn<int>("systemMoves");
    QTest::addColumn<QPoint>("movedByHand");
    QTest::newRow("held: the window manager moves it") << true << true << 1 << QPoint(0, 0);
    // The window manager is asked once and declines, so the window moves itself by the whole drag
    // of (30, 20).
    QTest::newRow("held: moved by hand") << true << false << 1 << QPoint(30, 20);
    // The queued events still say "held", the window system no longer does.
    QTest::newRow("released: no move is asked for") << false << true << 0 << QPoint(0, 0);
    // Moving by hand is the fallback for a declined request, but a released button rules out both
    // ways.
    QTest::newRow("released: not moved by hand either") << false << false << 0 << QPoint(0, 0);
}

void tst_QVWin::noMoveOnceTheButtonIsUpAtTheWindowSystem() {
    // A flick's press, motion and release come in together; by the time the motion is
    // handled the button is up, and a window manager asked to move the window then
    // keeps it on the pointer until the next click.
    QFETCH(bool, heldAtWindowSystem);
    QFETCH(bool, windowManagerMoves);
    QFETCH(int, systemMoves);
    QFETCH(QPoint, movedByHand);

    int asked = 0;
    // Takes the place of the question to the window system. The events sent by dragFrom() say that
    // the button is held in every row, so the rows differ in this answer and not in the events.
    QVWin::setButtonHeldForTests([&asked, heldAtWindowSystem] {
        ++asked;
        return heldAtWindowSystem;
    });
    int started = 0;
    QVWin::setSystemMoveForTests([&started, windowManagerMoves](QWindow&) {
        ++started;
        return windowManagerMoves;
    });
    BandWindow win(54);
    win.move(100, 100);
    win.show();
    QVERIFY(QTest::qWaitForWindowExposed(&win));

    QCOMPARE(dragFrom(win, 10), movedByHand);
    QCOMPARE(started, systemMoves);
    // The drag consists of one press, one motion and one release, and the held state is asked for
    // once in the whole of it, whatever the answer is.
    QCOMPARE(asked, 1);
}

CORVANE_GUI_TEST_MAIN(tst_QVWin)
#include "tst_QVWin.moc"
