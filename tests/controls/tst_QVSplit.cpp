/*
 * Drives a splitter divider with hand-made mouse, enter and leave events and checks where it
 * lands, which signals it raises and which override cursor it leaves behind. A fixture puts the
 * divider in a real top-level window and logs its signals in order; its helpers take window
 * coordinates and convert them to the global and local positions a mouse event carries. A drag has
 * to run as press, moves, release, and the expected values depend on where the divider was
 * grabbed. The last test samples the painted colour in both appearances.
 */
#include "TestMain.h"

#include "controls/QVSplit.h"
#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/QVColor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A window away from the screen's corner, so that a divider which forgot to subtract the
// window's position would land somewhere else.
struct Window {
    QWidget top;
    QVSplit* split;
    // Signal names in the order they arrived, so one comparison covers count and order alike.
    QStringList events;

    // The default is a tall divider with its left at 488, inside the bounds 200 and 600. The
    // connected lambdas capture this, so a Window has to stay where it was built.
    explicit Window(QRect dividerGeometry = QRect(488, 42, 3, 366)) {
        top.setGeometry(120, 70, 900, 450);
        split = new QVSplit(&top);
        split->setGeometry(dividerGeometry);
        split->setPosMin(200);
        split->setPosMax(600);
        QObject::connect(split, &QVSplit::Moved, [this] { events << "Moved"; });
        QObject::connect(split, &QVSplit::Finisch, [this] { events << "Finisch"; });
        top.show();
    }

    // A pointer position given in the window's coordinates, as the system reports it.
    void mouse(QEvent::Type type, QPoint inWindow, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The local position is worked out again for each event because the divider moves under
        // the pointer. With its left at 499 after one step, a pointer at window x 450 arrives as
        // local x -49.
        const QPointF global = top.mapToGlobal(QPointF(inWindow));
        const QPointF local = split->mapFromGlobal(global);
        QMouseEvent e(type, local, global, button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(split, &e);
    }
    void press(QPoint p) { mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton); }
    // A move names no button of its own and only lists the left one as held, which is how Qt
    // reports a drag.
    void drag(QPoint p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
};

// No override cursor reads as the arrow here, so an arrow override left on Qt's stack looks the
// same. Tests that care check overrideCursor() for null as well.
Qt::CursorShape appCursor() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

} // namespace

class tst_QVSplit : public QObject {
    Q_OBJECT

private slots:
    void orientationIsDecidedAtOpen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vertical");
        QTest::newRow("tall") << QSize(3, 366) << true;
        QTest::newRow("square stays horizontal") << QSize(10, 10) << false;
        QTest::newRow("wide") << QSize(300, 3) << false;
    }
    void orientationIsDecidedAtOpen() {
        QFETCH(QSize, size);
        QFETCH(bool, vertical);
        QWidget top;
        auto* split = new QVSplit(&top);
        split->resize(size);
        // Starts as the wrong answer, so the comparison fails if Open is not raised at all.
        bool verticalAtOpen = !vertical;
        int opens = 0;
        connect(split, &QVSplit::Open, [&] {
            ++opens;
            verticalAtOpen = split->isVertical();
        });
        // Shown twice with a hide between, yet Open may be counted only once.
        top.show();
        top.hide();
        top.show();
        QCOMPARE(opens, 1);
        QCOMPARE(verticalAtOpen, vertical);
    }

    // Left after each drag step of a press at pressX (window coordinates), with the bounds
    // 200 and 600 and the divider starting at 488.
    void dragFollowsWithinBounds_data() {
        QTest::addColumn<int>("pressX");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<int>>("lefts");

        // Grabbed at 489 with the left at 488, the offset is 1, so a pointer at 500 gives 499. A
        // row needs at least one step and one left per step.
        QTest::newRow("follows keeping the grab offset") << 489 << QList<int>{500, 450} << QList<int>{499, 449};
        // Hitting a bound drops the grab offset: on the way back, pointer 599 gives left 599, not
        // 598.
        QTest::newRow("held at the upper bound, jumps back under the pointer")
            << 489 << QList<int>{700, 650, 600, 599, 589} << QList<int>{600, 600, 600, 599, 589};
        QTest::newRow("a step onto the bound is followed") << 489 << QList<int>{601, 602} << QList<int>{600, 600};
        QTest::newRow("held at the lower bound")
            << 489 << QList<int>{100, 200, 201, 250} << QList<int>{200, 200, 201, 250};
        // Grabbed at its right edge: the step that crosses the bound finds the pointer
        // already back inside and puts the divider under it at once.
        QTest::newRow("bound crossed with the pointer inside") << 490 << QList<int>{201} << QList<int>{201};
        QTest::newRow("no movement") << 489 << QList<int>{489} << QList<int>{488};
    }
    void dragFollowsWithinBounds() {
        QFETCH(int, pressX);
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, lefts);
        Window w;
        // At the screen's origin, global and window coordinates would be equal and the test would
        // prove nothing about the conversion.
        QVERIFY(w.top.mapToGlobal(QPoint()) != QPoint());
        QVERIFY(w.split->isVertical());

        w.press(QPoint(pressX, 100));
        QVERIFY(w.events.isEmpty());
        for (int i = 0; i < steps.size(); ++i) {
            // The pointer also drifts down a pixel per step, while y must stay at 42. Moved is
            // expected for held steps too, where the divider does not change place.
            w.drag(QPoint(steps[i], 100 + i));
            QCOMPARE(w.split->x(), lefts[i]);
            QCOMPARE(w.split->y(), 42);
            QCOMPARE(w.events.size(), i + 1);
        }
        w.release(QPoint(steps.last(), 100));
        QCOMPARE(w.events, QStringList(steps.size(), "Moved") << "Finisch");
    }

    void horizontalDividerMovesItsTop() {
        Window w(QRect(100, 300, 400, 3));
        QVERIFY(!w.split->isVertical());
        w.press(QPoint(250, 301));
        // The offset is 1 again, so 350 gives a top of 349. The pointer's x of 900 must have no
        // effect.
        w.drag(QPoint(900, 350));
        QCOMPARE(w.split->y(), 349);
        QCOMPARE(w.split->x(), 100);
        w.drag(QPoint(10, 150));
        QCOMPARE(w.split->y(), 200);
    }

    void pressAndReleaseRaiseOnlyFinisch() {
        Window w;
        w.press(QPoint(489, 100));
        w.release(QPoint(489, 100));
        QCOMPARE(w.events, QStringList({"Finisch"}));
        QCOMPARE(w.split->x(), 488);
    }

    void stepsAfterTheReleaseMoveNothing() {
        Window w;
        w.press(QPoint(489, 100));
        w.release(QPoint(489, 100));
        // drag() still reports the left button as held, so the divider has to remember that its
        // own drag has ended.
        w.drag(QPoint(520, 100));
        QCOMPARE(w.split->x(), 488);
    }

    void pointerShowsResizeArrowsWhileOverOrDragging() {
        Window w;
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(w.split, &enter);
        QCOMPARE(appCursor(), Qt::SplitHCursor);
        w.press(QPoint(489, 100));
        QCOMPARE(appCursor(), Qt::SplitHCursor);
        // Released over the divider: the arrow until the pointer leaves and comes back.
        w.release(QPoint(489, 100));
        QCOMPARE(appCursor(), Qt::ArrowCursor);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w.split, &leave);
        QCOMPARE(appCursor(), Qt::ArrowCursor);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void pointerIsGivenBackWhenTheDividerGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("disabled") << "disabled";
        QTest::newRow("hidden") << "hidden";
    }
    void pointerIsGivenBackWhenTheDividerGoes() {
        QFETCH(QString, how);
        auto w = std::make_unique<Window>();
        w->press(QPoint(489, 100));
        QCOMPARE(appCursor(), Qt::SplitHCursor);
        // Deleting the child directly is fine with Qt: it leaves its parent's list, so the window
        // does not delete it a second time.
        if (how == "deleted")
            delete w->split;
        else if (how == "disabled")
            w->split->setEnabled(false);
        else
            w->split->hide();
        QVERIFY(!QGuiApplication::overrideCursor());
        // The drag helper dereferences split, which dangles after the delete.
        if (how != "deleted") {
            // A drag step that still arrives moves nothing.
            w->drag(QPoint(520, 100));
            QCOMPARE(w->split->x(), 488);
        }
    }

    void fillFollowsTheAppearance() {
        // In either appearance the divider is a line darker than the panes on both sides
        // of it (the list's rows, the detail panel); a switch while it is shown repaints it.
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.top));
        // Light comes twice so that the switch is tested in both directions.
        for (bool dark : {false, true, false}) {
            Appearance::setDarkForTests(dark);
            AppearanceWatcher::Event_AppearanceChanged();
            const QColor fill = w.split->grab().toImage().pixelColor(1, 100);
            if (!dark)
                QCOMPARE(fill, QColor(0xCC, 0xCC, 0xCC));
            // The darker pane sets the limit. The light fill 0xCC has lightness 204, so both panes
            // need at least 228.
            const int panes = std::min(QVColor::row.lightness(), QVColor::frameBackground.lightness());
            QVERIFY2(fill.lightness() + 24 <= panes,
                     qPrintable(
                         QStringLiteral("%1: fill %2, panes %3").arg(dark ? "dark" : "light", fill.name()).arg(panes)));
        }
        Appearance::setDarkForTests(std::nullopt);
    }
};

CORVANE_GUI_TEST_MAIN(tst_QVSplit)
#include "tst_QVSplit.moc"
