// The list's mouse and keyboard: what a press selects and raises, double clicks by
// time and distance, Shift and Ctrl selection, the release, row drags, the gutter,
// the row under the pointer, the key table and clicks on the heading strip.

#include "TestMain.h"
#include "controls/ListBoxTestKit.h"
#include "core/Clock.h"
#include "support/ManualClock.h"

#include <QPointer>
#include <QSignalSpy>

using namespace ListKit;

namespace {

// Row r covers y from r * 21 to r * 21 + 20 while the list is unscrolled. The lists and the press
// points both build on this value, so the expected rows follow from it.
constexpr int kRow = 21;

// Gives a point near the middle of a row: row 2 gives y 52, inside 42 to 62. It knows nothing of
// the scroll value, so it names the right row only while the list is at 0.
QPoint rowPoint(int row, int x = 50) {
    return QPoint(x, row * kRow + 10);
}

// Ten rows of 21 points in a 400 x 105 list (five rows visible), with a recording holder
// and a clock the test moves by hand.
struct Fixture {
    std::unique_ptr<QVListBox> list;
    RecordingHolder holder;
    // Time in ticks, turned into milliseconds by the constructor's clock. The division rounds
    // down, so 1 is added: 1000 ticks give 16666 + 1 = 16667 ms, or 1000.02 ticks, while 16666 ms
    // would be 999.96 and fall into the tick before.
    qint64 ticks = 1000;

    // With the defaults the rows are 210 points tall in a 105-point view, so the scroll range is
    // 105. The holder is attached last, which keeps the events of the setup out of its record.
    explicit Fixture(int rows = 10, int height = 105, bool multiSelect = true) {
        list = makeList(400, height, rows, kRow);
        list->SetMultiSelect(multiSelect);
        // The program's clock in milliseconds, read by the list in ticks of 1/60 s.
        Clock::setForTests([this] { return ticks * 1000 / 60 + 1; });
        holder.attach(list.get());
    }
    // The clock function captures this fixture, so it has to be taken away before the fixture
    // dies; a later clock reading would otherwise use a dead object.
    ~Fixture() { Clock::setForTests({}); }
    // A copy would leave the clock function pointing at the first fixture's ticks, so copying is
    // ruled out.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    // Mouse and key events are sent to this inner widget, not to the list itself.
    QWidget* canvas() const { return list->CanvasList(); }
    void clear() { holder.events.clear(); }
};

} // namespace

// Qt Test runs the private slots one by one. A slot with the suffix _data fills a table first, and
// the test of the same name then runs once for each row of it. Each test builds its own lists, so
// no state passes from one to the next.
class tst_QVListBoxInput : public QObject {
    Q_OBJECT

private slots:
    void pressRaisesItsEventsInOrder_data();
    void pressRaisesItsEventsInOrder();
    void doubleClickByTicksAndDistance_data();
    void doubleClickByTicksAndDistance();
    void doubleClickNeedsExactlyOneSelectedRow();
    void thirdPressWithinTheTicksIsAnotherDoubleClick();
    void qtDoubleClickEventGoesThroughTheSameTest();
    void shiftPressExtendsFromTheCurrentRow();
    void ctrlPressToggles();
    void metaPressTogglesEvenWithoutMultiSelect();
    void releaseDeselectsUnlessDraggedOrModified_data();
    void releaseDeselectsUnlessDraggedOrModified();
    void pressBelowTheRowsLeavesNothingSelected();
    void dragThresholdRaisesDragDocument();
    void gutterPressJumpsAndDragMovesTheThumb_data();
    void gutterPressJumpsAndDragMovesTheThumb();
    void gutterPressWhenRowsFitStaysAtTheTop();
    void pointerMoveTracksTheRowUnderIt();
    void leavingTheControlOverTheGutterArmsTheHideDelay();
    void keyTable_data();
    void keyTable();
    void upAndDownScrollTheCurrentRowIntoView();
    void shiftArrowsGrowTheSelection();
    void arrowsCollapseSeveralSelectedRows();
    void tabStaysInTheList();
    void keyStrings_data();
    void keyStrings();
    void headerColumnUnderX_data();
    void headerColumnUnderX();
    void headerClicksTurnTheSortArrow();
    void headerClickIgnoredOffTheColumnOrDisabled();
    void deletedByItsOwnEventDoesNotCrash_data();
    void deletedByItsOwnEventDoesNotCrash();
};

// ---- Presses --------------------------------------------------------------------------

void tst_QVListBoxInput::pressRaisesItsEventsInOrder_data() {
    // The values in each row must follow the order and types of these columns; the test fetches
    // them by name.
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("rightButton");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("current");
    const QPoint row2 = rowPoint(2);
    // Row 3 is current beforehand and row 2 is pressed at x 50. The holder is asked first, the two
    // Changes follow, and CellClick comes when the selection is already settled.
    QTest::newRow("plain press") << row2 << 0 << false << false << false
                                 << QStringList{"CancelClick(2,50)", "Change", "Change", "CellClick(2)"} << 2;
    // Four rows end at y 84, so y 95 hits none. No row event is raised, but the current row is
    // still dropped, which accounts for the Changes.
    QTest::newRow("press below the rows")
        << QPoint(50, 95) << 0 << false << false << false << QStringList{"Change", "Change"} << -1;
    // A cancel ends the press before anything is selected: row 3 stays current and no Change
    // follows.
    QTest::newRow("holder cancels") << row2 << 0 << false << true << false << QStringList{"CancelClick(2,50)"} << 3;
    // A right press selects the row as well, but with a single Change and without CellClick.
    QTest::newRow("contextual press") << row2 << 0 << true << false << false
                                      << QStringList{"CancelClick(2,50)", "Change"} << 2;
    // AltClick comes after CancelClick and before the selection, so a holder that takes it leaves
    // row 3 current.
    QTest::newRow("alt press the holder takes") << row2 << int(Qt::AltModifier) << false << false << true
                                                << QStringList{"CancelClick(2,50)", "AltClick(2)"} << 3;
    // When the holder does not take the AltClick, the press goes on like a plain one, with the
    // same events after it.
    QTest::newRow("alt press the holder leaves")
        << row2 << int(Qt::AltModifier) << false << false << false
        << QStringList{"CancelClick(2,50)", "AltClick(2)", "Change", "Change", "CellClick(2)"} << 2;
}

void tst_QVListBoxInput::pressRaisesItsEventsInOrder() {
    QFETCH(QPoint, pos);
    QFETCH(int, modifiers);
    QFETCH(bool, rightButton);
    QFETCH(bool, cancel);
    QFETCH(bool, alt);
    QFETCH(QStringList, events);
    QFETCH(int, current);
    Fixture f(4);
    // The current row differs from the pressed one, so a press that selects (2), one that clears
    // (-1) and one that is stopped (3) each end with a different value.
    f.list->SetListIndex(3);
    f.holder.cancelClick = cancel;
    f.holder.altClick = alt;
    f.clear();
    press(f.canvas(), pos, Qt::KeyboardModifiers(modifiers), rightButton ? Qt::RightButton : Qt::LeftButton);
    QCOMPARE(f.holder.events, events);
    QCOMPARE(f.list->ListIndex(), current);
    // A widget has the keyboard focus only in an active window. On a platform that does not
    // activate the test window the second half lets the check pass.
    QVERIFY(f.canvas()->hasFocus() || !f.canvas()->isActiveWindow());
    // A press by itself sets no hover row; that takes a pointer move.
    QCOMPARE(f.list->MouseOverRow(), -1);
}

void tst_QVListBoxInput::doubleClickByTicksAndDistance_data() {
    QTest::addColumn<int>("gap");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("doubleClick");
    // The limit is inclusive: 20 ticks, a third of a second, still make a double click and 21 do
    // not.
    QTest::newRow("20 ticks apart") << 20 << QPoint(0, 0) << true;
    QTest::newRow("21 ticks apart") << 21 << QPoint(0, 0) << false;
    // Across and down are measured separately, each up to and including 5. A point 5 off both ways
    // is about 7 away in a straight line and still counts.
    QTest::newRow("5 points off") << 10 << QPoint(5, -5) << true;
    QTest::newRow("6 points across") << 10 << QPoint(6, 0) << false;
    QTest::newRow("6 points down") << 10 << QPoint(0, 6) << false;
}

void tst_QVListBoxInput::doubleClickByTicksAndDistance() {
    QFETCH(int, gap);
    QFETCH(QPoint, offset);
    QFETCH(bool, doubleClick);
    Fixture f;
    // The y here is 71. With the offsets it runs from 66 to 77, inside row 3 (63 to 83), so the
    // distance decides the result and not a change of row.
    const QPoint first = rowPoint(3, 100) + QPoint(0, -2);
    click(f.canvas(), first);
    QCOMPARE(f.list->SelCount(), 1);
    f.ticks += gap;
    f.clear();
    press(f.canvas(), first + offset);
    // DoubleClick takes the place of CellClick; the events before it are the same as for a plain
    // press.
    if (doubleClick)
        QCOMPARE(f.holder.events, (QStringList{QString("CancelClick(3,%1)").arg(first.x() + offset.x()), "Change",
                                               "Change", "DoubleClick(3)"}));
    else
        QCOMPARE(f.holder.events.last(), QString("CellClick(3)"));
    release(f.canvas(), first + offset);
    // The release after either kind of press leaves the row selected.
    QCOMPARE(f.list->SelCount(), 1);
}

void tst_QVListBoxInput::doubleClickNeedsExactlyOneSelectedRow() {
    Fixture f;
    // Two points 2 apart on either side of the border between rows 2 and 3.
    click(f.canvas(), QPoint(50, 62));
    // 5 ticks and 2 points are well within both limits. What stops the double click is the second
    // selected row that the Ctrl press adds.
    f.ticks += 5;
    f.clear();
    press(f.canvas(), QPoint(50, 64), Qt::ControlModifier);
    QCOMPARE(f.list->SelCount(), 2);
    QCOMPARE(f.holder.events, (QStringList{"CancelClick(3,50)", "Change", "CellClick(3)"}));
}

void tst_QVListBoxInput::thirdPressWithinTheTicksIsAnotherDoubleClick() {
    Fixture f;
    click(f.canvas(), rowPoint(1));
    f.ticks += 8;
    click(f.canvas(), rowPoint(1));
    // With the first press at 1000 and the second at 1008, the third comes at 1016, still within
    // 20 ticks of the first.
    f.ticks += 8;
    f.clear();
    // A double click does not renew the time of the last press.
    press(f.canvas(), rowPoint(1));
    QVERIFY(f.holder.events.contains("DoubleClick(1)"));
    release(f.canvas(), rowPoint(1));
    // The fourth press comes at 1046, 30 ticks after the third and 46 after the first, so it is
    // too late counted from either.
    f.ticks += 30;
    f.clear();
    press(f.canvas(), rowPoint(1));
    QVERIFY(!f.holder.events.contains("DoubleClick(1)"));
}

// Qt sends a double-click event in place of the second press, so the list has to treat it as a
// press and judge time and distance itself.
void tst_QVListBoxInput::qtDoubleClickEventGoesThroughTheSameTest() {
    Fixture f;
    click(f.canvas(), rowPoint(2));
    f.ticks += 10;
    f.clear();
    mouse(f.canvas(), QEvent::MouseButtonDblClick, rowPoint(2));
    QCOMPARE(f.holder.events.last(), QString("DoubleClick(2)"));
    release(f.canvas(), rowPoint(2));

    // Qt's own interval is longer than ours: too late by our clock, it is a plain press.
    f.ticks += 100;
    // A fresh plain click, 100 ticks after the last one, gives the next event a known press to be
    // measured from.
    click(f.canvas(), rowPoint(2));
    // 22 ticks, about 367 ms, are past the limit of 20.
    f.ticks += 22;
    f.clear();
    mouse(f.canvas(), QEvent::MouseButtonDblClick, rowPoint(2));
    QCOMPARE(f.holder.events.last(), QString("CellClick(2)"));
}

void tst_QVListBoxInput::shiftPressExtendsFromTheCurrentRow() {
    Fixture f;
    click(f.canvas(), rowPoint(2));
    // Presses in this test and the next ones move x by 10 points or more. The clock stands still
    // between them, so a press on the same spot could pass for a double click.
    press(f.canvas(), rowPoint(4, 60), Qt::ControlModifier);
    release(f.canvas(), rowPoint(4, 60), Qt::ControlModifier);
    QCOMPARE(selectedRows(*f.list), (QList<int>{2, 4}));
    // Row 8 lies beyond the view; the list is scrolled to reach it.
    f.list->SetSelected(8, true);
    press(f.canvas(), rowPoint(1, 60), Qt::ShiftModifier);
    release(f.canvas(), rowPoint(1, 60), Qt::ShiftModifier);
    // The range runs from current row 2 up to pressed row 1 and is added to the selection: rows 4
    // and 8 stay, and the current row does not move to the pressed one.
    QCOMPARE(selectedRows(*f.list), (QList<int>{1, 2, 4, 8}));
    QCOMPARE(f.list->ListIndex(), 2);

    // Without MultiSelect, Shift does not extend: the pressed row alone.
    f.list->SetMultiSelect(false);
    press(f.canvas(), rowPoint(3, 70), Qt::ShiftModifier);
    QCOMPARE(selectedRows(*f.list), QList<int>{3});
}

void tst_QVListBoxInput::ctrlPressToggles() {
    Fixture f;
    click(f.canvas(), rowPoint(2));
    press(f.canvas(), rowPoint(4), Qt::ControlModifier);
    release(f.canvas(), rowPoint(4), Qt::ControlModifier);
    QCOMPARE(selectedRows(*f.list), (QList<int>{2, 4}));
    // The current row stays where the plain click put it; a Ctrl press on another row changes the
    // selection but not the current row.
    QCOMPARE(f.list->ListIndex(), 2);

    press(f.canvas(), rowPoint(4, 80), Qt::ControlModifier);
    release(f.canvas(), rowPoint(4, 80), Qt::ControlModifier);
    QCOMPARE(selectedRows(*f.list), QList<int>{2});

    // Row 4 is selected once more, so that two rows are selected when the current one is dropped
    // below.
    press(f.canvas(), rowPoint(4, 90), Qt::ControlModifier);
    release(f.canvas(), rowPoint(4, 90), Qt::ControlModifier);
    // Ctrl-pressing the current row drops it: no current row remains.
    press(f.canvas(), rowPoint(2, 100), Qt::ControlModifier);
    QCOMPARE(f.list->ListIndex(), -1);
    // Row 4 was selected too, yet the count is 0: dropping the current row empties the whole
    // selection.
    QCOMPARE(f.list->SelCount(), 0);
}

void tst_QVListBoxInput::metaPressTogglesEvenWithoutMultiSelect() {
    // MultiSelect is off, and the Meta press still adds a second row and takes it away again.
    Fixture f(10, 105, false);
    click(f.canvas(), rowPoint(1));
    press(f.canvas(), rowPoint(3), Qt::MetaModifier);
    QCOMPARE(selectedRows(*f.list), (QList<int>{1, 3}));
    press(f.canvas(), rowPoint(3, 70), Qt::MetaModifier);
    QCOMPARE(selectedRows(*f.list), QList<int>{1});
}

void tst_QVListBoxInput::releaseDeselectsUnlessDraggedOrModified_data() {
    QTest::addColumn<bool>("dragRows");
    QTest::addColumn<int>("releaseModifiers");
    QTest::addColumn<QList<int>>("selected");
    // The release lands on row 5 while row 1 is current. Those two are kept and row 3, selected
    // but neither, is dropped.
    QTest::newRow("plain release keeps the row and the current row") << false << 0 << QList<int>{1, 5};
    // With a drag of rows, or with Shift or Ctrl held at the release, the selection stays whole,
    // so dragging several rows does not reduce them.
    QTest::newRow("after a drag of rows") << true << 0 << QList<int>{1, 3, 5};
    QTest::newRow("shift at the release") << false << int(Qt::ShiftModifier) << QList<int>{1, 3, 5};
    QTest::newRow("ctrl at the release") << false << int(Qt::ControlModifier) << QList<int>{1, 3, 5};
}

void tst_QVListBoxInput::releaseDeselectsUnlessDraggedOrModified() {
    QFETCH(bool, dragRows);
    QFETCH(int, releaseModifiers);
    QFETCH(QList<int>, selected);
    Fixture f;
    click(f.canvas(), rowPoint(1));
    // Row 5 lies at y 115, below the 105-point canvas. The events are sent straight to the widget,
    // so the list still works out the row from y.
    for (int r : {3, 5}) {
        press(f.canvas(), rowPoint(r), Qt::ControlModifier);
        release(f.canvas(), rowPoint(r), Qt::ControlModifier);
    }
    QCOMPARE(selectedRows(*f.list), (QList<int>{1, 3, 5}));
    // The test needs a button held down with rows 1, 3 and 5 selected. The first press adds row 4
    // and the second removes it. Both fall on the same spot at the same tick, but four rows are
    // selected by then, so the second is no double click.
    press(f.canvas(), rowPoint(4, 80), Qt::ControlModifier);
    press(f.canvas(), rowPoint(4, 80), Qt::ControlModifier); // toggled back off: 1, 3, 5
    QCOMPARE(selectedRows(*f.list), (QList<int>{1, 3, 5}));
    // Moving from x 80 to 140 is far past the 5-point threshold, so the list counts it as a drag
    // of rows.
    if (dragRows)
        drag(f.canvas(), rowPoint(4, 140));
    release(f.canvas(), rowPoint(5, 80), Qt::KeyboardModifiers(releaseModifiers));
    QCOMPARE(selectedRows(*f.list), selected);
    // The release ends the drag state in each of the four cases.
    QVERIFY(!f.list->ListDraged());
}

void tst_QVListBoxInput::pressBelowTheRowsLeavesNothingSelected() {
    Fixture f(3);
    click(f.canvas(), rowPoint(1));
    // Three rows end at y 63, so y 90 is empty space. The press clears the selection made by the
    // click before it.
    click(f.canvas(), QPoint(50, 90));
    QCOMPARE(f.list->ListIndex(), -1);
    QCOMPARE(f.list->SelCount(), 0);
}

void tst_QVListBoxInput::dragThresholdRaisesDragDocument() {
    Fixture f(10, 105);
    // The rows are taller than the view, so there is something to scroll and the check for a
    // scroll value of 0 below has a meaning.
    f.list->SetShowScroll(true);
    press(f.canvas(), QPoint(50, 30));
    f.clear();
    drag(f.canvas(), QPoint(55, 35));
    // This point is 10 away from the previous move both ways but 5 from the press. The threshold
    // is counted from the press, so it is still no drag.
    drag(f.canvas(), QPoint(45, 25));
    QVERIFY(f.holder.events.isEmpty());
    QVERIFY(!f.list->ListDraged());
    // 6 points across start the drag. From then on each move raises DragDocument with the
    // pointer's position.
    drag(f.canvas(), QPoint(56, 30));
    drag(f.canvas(), QPoint(60, 90));
    QCOMPARE(f.holder.events, (QStringList{"DragDocument(56,30)", "DragDocument(60,90)"}));
    QVERIFY(f.list->ListDraged());
    // A drag of rows never moves the thumb or the rows.
    QCOMPARE(f.list->ScrollValue(), 0);
    release(f.canvas(), QPoint(60, 90));
    QVERIFY(!f.list->ListDraged());
    // Moving with no button down afterwards is a hover, not a drag.
    f.clear();
    hover(f.canvas(), QPoint(200, 50));
    QVERIFY(!f.holder.events.join(' ').contains("DragDocument"));
}

void tst_QVListBoxInput::gutterPressJumpsAndDragMovesTheThumb_data() {
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("dragY");
    QTest::addColumn<int>("topAfterPress");
    // For a press at 200 the value is (200 - 4) * 4834 / 326 = 2906.3, taken as 2906. That value
    // stands for a top of 4 + 2906 * 326 / 4834 = 199.98, taken as 199.
    QTest::addColumn<int>("valueAfterPress");
    QTest::addColumn<int>("topAfterDrag");
    // The drag moves the thumb's top as far as the pointer: from 200 to 250 it goes from 199 to
    // 249, and (249 - 4) * 4834 / 326 = 3632.9 becomes 3632.
    QTest::addColumn<int>("valueAfterDrag");
    // 100 rows of 52 in 366: the thumb is 32 high at 4; it travels 326 for 4834.
    // The jump puts the thumb's top under the pointer, then back on the whole point it stands for.
    QTest::newRow("below the thumb: jump, then drag") << 200 << 250 << 199 << 2906 << 249 << 3632;
    // The thumb covers 4 to 36, so a press at 20 does not jump. Dragging 40 points down then gives
    // a top of 44 and a value of 40 * 4834 / 326 = 593.
    QTest::newRow("on the thumb: nothing until it moves") << 20 << 60 << 4 << 0 << 44 << 593;
    // The lowest top is 366 - 32 - 4 = 330, which stands for the full range of 4834. The drag
    // counts from there: 65 points up give 265.
    QTest::newRow("bottom edge: kept 4 inside") << 365 << 300 << 330 << 4834 << 265 << 3870;
    // 300 points up from 199 would give -101; the top is held at 4 and the value at 0.
    QTest::newRow("drag above the track") << 200 << -100 << 199 << 2906 << 4 << 0;
}

void tst_QVListBoxInput::gutterPressJumpsAndDragMovesTheThumb() {
    QFETCH(int, pressY);
    QFETCH(int, dragY);
    QFETCH(int, topAfterPress);
    QFETCH(int, valueAfterPress);
    QFETCH(int, topAfterDrag);
    QFETCH(int, valueAfterDrag);
    auto list = makeList(400, 366, 100, 52);
    list->SetShowScroll(true);
    RecordingHolder holder;
    holder.attach(list.get());
    // In a list 400 wide, x 390 falls in the gutter and not on a row.
    press(list->CanvasList(), QPoint(390, pressY));
    QCOMPARE(list->ScrollTop(), topAfterPress);
    QCOMPARE(list->ScrollValue(), valueAfterPress);
    // DeltaValue has to agree with ScrollValue straight after a press or a drag.
    QCOMPARE(list->DeltaValue(), valueAfterPress);
    drag(list->CanvasList(), QPoint(390, dragY));
    QCOMPARE(list->ScrollTop(), topAfterDrag);
    QCOMPARE(list->ScrollValue(), valueAfterDrag);
    QCOMPARE(list->DeltaValue(), valueAfterDrag);
    release(list->CanvasList(), QPoint(390, dragY));
    // The gutter raises no row events and starts no fade.
    QVERIFY(!holder.events.join(' ').contains("Click"));
    QVERIFY(!list->TimerON()->isActive());
}

void tst_QVListBoxInput::gutterPressWhenRowsFitStaysAtTheTop() {
    // An empty list, and 7 rows of 52 that make 364 in a view of 366: in both the rows are shorter
    // than the view and the value has to stay 0.
    for (int rows : {0, 7}) {
        auto list = makeList(400, 366, rows, 52);
        list->SetShowScroll(true);
        press(list->CanvasList(), QPoint(390, 300));
        QCOMPARE(list->ScrollValue(), 0);
        drag(list->CanvasList(), QPoint(390, 100));
        QCOMPARE(list->ScrollValue(), 0);
        release(list->CanvasList(), QPoint(390, 100));
    }
    // Rows exactly as tall as the canvas: nothing to scroll, no division by zero.
    auto exact = makeList(400, 366, 6, 61);
    exact->SetShowScroll(true);
    press(exact->CanvasList(), QPoint(390, 300));
    // Here the range is 366 - 366 = 0, so a formula that divides by the range would fail in this
    // case.
    drag(exact->CanvasList(), QPoint(390, 10));
    QCOMPARE(exact->ScrollValue(), 0);
}

void tst_QVListBoxInput::pointerMoveTracksTheRowUnderIt() {
    Fixture f;
    QSignalSpy moves(f.list.get(), &QVListBox::CellMouseMove);
    // y 45 lies in row 2, and the signal carries the row and the pointer's x.
    hover(f.canvas(), QPoint(30, 2 * kRow + 3));
    QCOMPARE(f.list->MouseOverRow(), 2);
    QCOMPARE(moves.last(), (QList<QVariant>{2, 30}));
    // Scrolled by 105, a pointer at y 3 stands at 108 in the rows, which is row 5: the scroll
    // value has to be added before dividing by the row height.
    f.list->SetScrollValue(kRow * 5);
    hover(f.canvas(), QPoint(40, 3));
    QCOMPARE(f.list->MouseOverRow(), 5);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.canvas(), &leave);
    QCOMPARE(f.list->MouseOverRow(), -1);

    // Below the last row: the hover row is set, but no row events.
    Fixture few(2);
    // The second fixture has put its own clock in place of the first one's, so the first list is
    // not used from here on.
    QSignalSpy none(few.list.get(), &QVListBox::CellMouseMove);
    hover(few.canvas(), QPoint(30, 80));
    // y 80 works out to row 3 although the last row is 1. Code that reads MouseOverRow has to
    // check it against the number of rows.
    QCOMPARE(few.list->MouseOverRow(), 3);
    QCOMPARE(none.count(), 0);
}

void tst_QVListBoxInput::leavingTheControlOverTheGutterArmsTheHideDelay() {
    auto list = makeList(400, 366, 100, 52);
    list->SetShowScroll(true);
    hover(list->CanvasList(), QPoint(395, 100));
    QVERIFY(list->MouseOverScroll());
    QVERIFY(!list->TimerHide()->isActive());
    QEvent leave(QEvent::Leave);
    // The leave event goes to the list itself this time, not to the canvas as in the test above.
    QApplication::sendEvent(list.get(), &leave);
    QVERIFY(!list->MouseOverScroll());
    QVERIFY(list->TimerHide()->isActive());
    QVERIFY(!list->TimerHide()->isSingleShot());
}

// ---- Keys -----------------------------------------------------------------------------

void tst_QVListBoxInput::keyTable_data() {
    // Each row sends one key. When the list does not use the key itself, it raises KeyDown and the
    // holder's answer decides whether the event is accepted; a key the list uses is accepted even
    // though the answer is false.
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("multiSelect");
    QTest::addColumn<bool>("holderAnswer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("selectedAfter");
    QTest::addColumn<int>("scrollAfter");
    const int none = int(Qt::NoModifier);
    const int ctrl = int(Qt::ControlModifier);
    const int meta = int(Qt::MetaModifier);
    // Ten rows of 21 in a 105-point canvas: the range is 105, the list starts at 42.
    QTest::newRow("up") << int(Qt::Key_Up) << none << "" << 3 << true << false << true
                        << QStringList{"Change", "Change"} << 2 << 1 << 42;
    // There is no row above, so the list does not use the key and offers it to the holder as
    // character 30.
    QTest::newRow("up on row 0") << int(Qt::Key_Up) << none << "" << 0 << true << false << false
                                 << QStringList{"KeyDown(30)"} << 0 << 1 << 42;
    // Without a current row, Up goes to the holder, while Down takes row 0 as its start.
    QTest::newRow("up without a row") << int(Qt::Key_Up) << none << "" << -1 << true << true << true
                                      << QStringList{"KeyDown(30)"} << -1 << 0 << 42;
    QTest::newRow("down") << int(Qt::Key_Down) << none << "" << 3 << true << false << true
                          << QStringList{"Change", "Change"} << 4 << 1 << 42;
    // Row 0 ends above the view, which begins at 42, and the scroll value still stays 42.
    QTest::newRow("down without a row") << int(Qt::Key_Down) << none << "" << -1 << true << false << true
                                        << QStringList{"Change", "Change"} << 0 << 1 << 42;
    QTest::newRow("down on the last row")
        << int(Qt::Key_Down) << none << "" << 9 << true << false << false << QStringList{"KeyDown(31)"} << 9 << 1 << 42;
    // Return, Enter and Space stand for a double click on the current row; without one they go to
    // the holder as plain characters.
    QTest::newRow("return") << int(Qt::Key_Return) << none << "\r" << 3 << true << false << true
                            << QStringList{"DoubleClick(3)"} << 3 << 1 << 42;
    QTest::newRow("enter") << int(Qt::Key_Enter) << none << "\r" << 3 << true << false << true
                           << QStringList{"DoubleClick(3)"} << 3 << 1 << 42;
    QTest::newRow("space") << int(Qt::Key_Space) << none << " " << 3 << true << false << true
                           << QStringList{"DoubleClick(3)"} << 3 << 1 << 42;
    QTest::newRow("return without a row") << int(Qt::Key_Return) << none << "\r" << -1 << true << false << false
                                          << QStringList{"KeyDown(13)"} << -1 << 0 << 42;
    QTest::newRow("space without a row") << int(Qt::Key_Space) << none << " " << -1 << true << false << false
                                         << QStringList{"KeyDown(32)"} << -1 << 0 << 42;
    // Tab is accepted, so Qt does not move the focus itself; the holder is told by NextFocus
    // instead.
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << 3 << true << false << true << QStringList{"NextFocus"}
                         << 3 << 1 << 42;
    // Ctrl+A adds the other nine rows and keeps current row 3, with a single Change.
    QTest::newRow("ctrl+a") << int(Qt::Key_A) << ctrl << "\x01" << 3 << true << false << true << QStringList{"Change"}
                            << 3 << 10 << 42;
    // Without a current row, row 0 becomes current as well, which brings a second Change.
    QTest::newRow("meta+a without a row") << int(Qt::Key_A) << meta << "a" << -1 << true << false << true
                                          << QStringList{"Change", "Change"} << 0 << 10 << 42;
    // In single select the key goes to the holder as the letter, 97, and not as the control
    // character 1 in the event's text.
    QTest::newRow("ctrl+a single select") << int(Qt::Key_A) << ctrl << "\x01" << 3 << false << false << false
                                          << QStringList{"KeyDown(97)"} << 3 << 1 << 42;
    // Ctrl+D drops the current row along with the selection.
    QTest::newRow("ctrl+d") << int(Qt::Key_D) << ctrl << "\x04" << 3 << true << false << true
                            << QStringList{"Change", "Change"} << -1 << 0 << 42;
    QTest::newRow("ctrl+d single select") << int(Qt::Key_D) << ctrl << "\x04" << 3 << false << false << false
                                          << QStringList{"KeyDown(100)"} << 3 << 1 << 42;
    // Home, End and the page keys move the view alone: the current row and the selection stay and
    // no event is raised.
    QTest::newRow("home") << int(Qt::Key_Home) << none << "" << 3 << true << false << true << QStringList{} << 3 << 1
                          << 0;
    QTest::newRow("end") << int(Qt::Key_End) << none << "" << 3 << true << false << true << QStringList{} << 3 << 1
                         << 105;
    // From 42, a page up ends at 0 and a page down at 105, the two ends of the range.
    QTest::newRow("page up") << int(Qt::Key_PageUp) << none << "" << 3 << true << false << true << QStringList{} << 3
                             << 1 << 0;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << "" << 3 << true << false << true << QStringList{}
                               << 3 << 1 << 105;
    QTest::newRow("a letter goes to the holder")
        << int(Qt::Key_X) << none << "x" << 3 << true << true << true << QStringList{"KeyDown(120)"} << 3 << 1 << 42;
    QTest::newRow("escape goes to the holder") << int(Qt::Key_Escape) << none << "\x1b" << 3 << true << false << false
                                               << QStringList{"KeyDown(27)"} << 3 << 1 << 42;
    QTest::newRow("backspace goes to the holder") << int(Qt::Key_Backspace) << none << "\b" << 3 << true << true << true
                                                  << QStringList{"KeyDown(8)"} << 3 << 1 << 42;
}

void tst_QVListBoxInput::keyTable() {
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, current);
    QFETCH(bool, multiSelect);
    QFETCH(bool, holderAnswer);
    QFETCH(bool, accepted);
    QFETCH(QStringList, events);
    QFETCH(int, currentAfter);
    QFETCH(int, selectedAfter);
    QFETCH(int, scrollAfter);
    Fixture f(10, 105, multiSelect);
    f.list->SetListIndex(current);
    // The scroll value is set after the row, so the test starts at 42 whatever selecting a row
    // does to the view.
    f.list->SetScrollValue(42);
    f.holder.keyDown = holderAnswer;
    f.clear();
    QCOMPARE(key(f.canvas(), qtKey, Qt::KeyboardModifiers(modifiers), text), accepted);
    QCOMPARE(f.holder.events, events);
    QCOMPARE(f.list->ListIndex(), currentAfter);
    QCOMPARE(f.list->SelCount(), selectedAfter);
    QCOMPARE(f.list->ScrollValue(), scrollAfter);
    QCOMPARE(f.list->DeltaValue(), scrollAfter);
}

void tst_QVListBoxInput::upAndDownScrollTheCurrentRowIntoView() {
    Fixture f(10, 105);
    f.list->SetListIndex(4);
    f.list->SetScrollValue(0);
    key(f.canvas(), Qt::Key_Down);
    QCOMPARE(f.list->ListIndex(), 5);
    // Row 5's bottom (126) is below the canvas: it becomes the last visible row.
    QCOMPARE(f.list->ScrollValue(), 6 * kRow - 105);
    f.list->SetScrollValue(100);
    // Row 4 starts at 84, above the view that begins at 100, so the list scrolls up until it is
    // the first visible row.
    key(f.canvas(), Qt::Key_Up);
    QCOMPARE(f.list->ListIndex(), 4);
    QCOMPARE(f.list->ScrollValue(), 4 * kRow);
    // Rows in view do not scroll.
    key(f.canvas(), Qt::Key_Down);
    QCOMPARE(f.list->ScrollValue(), 4 * kRow);
}

void tst_QVListBoxInput::shiftArrowsGrowTheSelection() {
    Fixture f;
    f.list->SetListIndex(5);
    f.list->SetSelected(4, true);
    key(f.canvas(), Qt::Key_Up, Qt::ShiftModifier);
    // The selection grows at its edge: the topmost selected row was 4, so row 3 is added, although
    // the current row is 5 and does not move.
    QCOMPARE(selectedRows(*f.list), (QList<int>{3, 4, 5}));
    QCOMPARE(f.list->ListIndex(), 5);
    key(f.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    // Down grows the other edge, first to 6 and then to 7; it does not take back the row that Up
    // added.
    key(f.canvas(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selectedRows(*f.list), (QList<int>{3, 4, 5, 6, 7}));
    QCOMPARE(f.list->ListIndex(), 5);
}

void tst_QVListBoxInput::arrowsCollapseSeveralSelectedRows() {
    Fixture f;
    f.list->SetListIndex(5);
    f.list->SetSelected(3, true);
    f.list->SetSelected(7, true);
    f.clear();
    key(f.canvas(), Qt::Key_Up);
    // Up starts from the topmost selected row, 3, and not from current row 5, so row 2 alone
    // remains.
    QCOMPARE(selectedRows(*f.list), QList<int>{2});
    QCOMPARE(f.holder.events, (QStringList{"Change", "Change", "Change"}));
    f.list->SetSelected(6, true);
    key(f.canvas(), Qt::Key_Down);
    // Down starts from the lowest selected row: with 2 and 6 selected it goes to 7.
    QCOMPARE(selectedRows(*f.list), QList<int>{7});
}

void tst_QVListBoxInput::tabStaysInTheList() {
    QWidget window;
    // The window owns both children and deletes them when it goes out of scope.
    auto* list = new QVListBox(&window);
    auto* other = new QWidget(&window);
    // The second widget accepts focus by Tab, so Qt would have somewhere to go if the list let the
    // key through.
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    RecordingHolder holder;
    holder.attach(list);
    list->SetFocus();
    // Focus set on the list ends up on its canvas, the widget that receives the keys.
    QVERIFY(list->CanvasList()->hasFocus());
    QTest::keyClick(list->CanvasList(), Qt::Key_Tab);
    QCOMPARE(holder.events, QStringList{"NextFocus"});
    QVERIFY(list->CanvasList()->hasFocus());
    QTest::keyClick(list->CanvasList(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(holder.events.size(), 2);
}

void tst_QVListBoxInput::keyStrings_data() {
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << 28;
    QTest::newRow("right") << int(Qt::Key_Right) << 0 << "" << 29;
    QTest::newRow("delete") << int(Qt::Key_Delete) << 0 << "\x7f" << 127;
    // The key's text is the control character 3, but the string has to be the letter, so it cannot
    // be copied from the text.
    QTest::newRow("ctrl+c is the letter") << int(Qt::Key_C) << int(Qt::ControlModifier) << "\x03" << int('c');
    // Shift is kept in the result, unlike Ctrl.
    QTest::newRow("shifted letter") << int(Qt::Key_B) << int(Qt::ShiftModifier) << "B" << int('B');
    QTest::newRow("accented letter") << int(Qt::Key_Eacute) << 0 << QString(QChar(0xe9)) << 0xe9;
    // A code of -1 stands for an empty string.
    QTest::newRow("a lone modifier has none") << int(Qt::Key_Shift) << 0 << "" << -1;
}

void tst_QVListBoxInput::keyStrings() {
    QFETCH(int, qtKey);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, code);
    const QKeyEvent e(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), text);
    const QString s = QVListBox::KeyString(e);
    if (code < 0)
        QVERIFY(s.isEmpty());
    else
        QCOMPARE(s, QString(QChar(code)));
}

// ---- Heading strip --------------------------------------------------------------------

void tst_QVListBoxInput::headerColumnUnderX_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    // The columns start at 0, 100 and 250 and end at 400. Each holds its left edge but not its
    // right one: 99 is still column 0 and 100 already column 1.
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("99") << 99 << 0;
    QTest::newRow("100") << 100 << 1;
    QTest::newRow("249") << 249 << 1;
    QTest::newRow("250") << 250 << 2;
    QTest::newRow("399") << 399 << 2;
    QTest::newRow("400") << 400 << -1;
}

void tst_QVListBoxInput::headerColumnUnderX() {
    QFETCH(int, x);
    QFETCH(int, column);
    auto list = makeList(400, 200, 0);
    list->SetColumnCount(3);
    list->SetColumnWidths("100,150,150");
    QCOMPARE(list->SubHeaderClick(x), column);
    list->SetColumnCount(0);
    // With no columns there is nothing to hit, even though widths were set before.
    QCOMPARE(list->SubHeaderClick(x), -1);
}

void tst_QVListBoxInput::headerClicksTurnTheSortArrow() {
    // The list is 500 wide and its columns end at 400, which leaves room for a click beyond the
    // last one.
    auto list = makeList(500, 200, 0);
    list->SetColumnCount(3);
    list->SetColumnWidths("100,150,150");
    list->SetHasHeading(true);
    RecordingHolder holder;
    holder.attach(list.get());
    QWidget* header = list->CanvasHeader();
    auto clickAt = [&](int x) {
        press(header, QPoint(x, 10));
        release(header, QPoint(x, 10));
    };
    // The flag is true for descending. The first click on an unsorted column gives ascending, and
    // each further click on it turns the direction.
    clickAt(120);
    clickAt(120);
    clickAt(120);
    QCOMPARE(holder.events, (QStringList{"HeaderPressed(1,false)", "HeaderPressed(1,true)", "HeaderPressed(1,false)"}));
    QCOMPARE(list->SortedColumn(), 1);

    // Column 0 was last sorted descending: it comes back descending.
    list->SetColumnSortDirection(0, -1);
    holder.events.clear();
    clickAt(10);
    QCOMPARE(holder.events, QStringList{"HeaderPressed(0,true)"});
    QCOMPARE(list->SortedColumn(), 0);
    // Column 1 keeps the direction of its last click while the arrow stands on column 0, so each
    // column remembers its own.
    QCOMPARE(list->ColumnSortDirection(1), 1);

    // Beyond the last column: no arrow.
    holder.events.clear();
    clickAt(450);
    QCOMPARE(holder.events, QStringList{"HeaderPressed(-1,false)"});
    QCOMPARE(list->SortedColumn(), -1);
    list->SortReset();
    QCOMPARE(list->SortedColumn(), -1);
}

void tst_QVListBoxInput::headerClickIgnoredOffTheColumnOrDisabled() {
    auto list = makeList(400, 200, 0);
    list->SetColumnCount(3);
    list->SetColumnWidths("100,150,150");
    list->SetHasHeading(true);
    RecordingHolder holder;
    holder.attach(list.get());
    QWidget* header = list->CanvasHeader();
    press(header, QPoint(50, 10));
    // A click counts when press and release fall on the same column; this one ends on column 1.
    release(header, QPoint(150, 10));
    press(header, QPoint(50, 10));
    // The release must also stay inside the strip's height: y 0 and y 23 are both ignored, while y
    // 10 counts.
    release(header, QPoint(50, 0));
    press(header, QPoint(50, 10));
    release(header, QPoint(50, 23));
    QVERIFY(holder.events.isEmpty());
    QCOMPARE(list->SortedColumn(), -1);
    list->SetDisableHeaderClick(true);
    press(header, QPoint(50, 10));
    release(header, QPoint(50, 10));
    QVERIFY(holder.events.isEmpty());
    // A refused click leaves no trace: the column's direction is still 0, as before any sort.
    QCOMPARE(list->ColumnSortDirection(0), 0);
}

void tst_QVListBoxInput::deletedByItsOwnEventDoesNotCrash_data() {
    // The first value names the event that deletes the list, the second the steps that raise it,
    // separated by spaces.
    QTest::addColumn<QString>("deleteOn");
    QTest::addColumn<QString>("script");
    QTest::newRow("Change at a press") << QStringLiteral("Change") << QStringLiteral("press");
    QTest::newRow("CellClick") << QStringLiteral("CellClick") << QStringLiteral("press");
    // Two steps on the same spot are needed; the script moves no clock between them, so the second
    // press makes the double click.
    QTest::newRow("DoubleClick") << QStringLiteral("DoubleClick") << QStringLiteral("press press");
    // The Ctrl press lands on current row 3 and drops it, which raises the Change.
    QTest::newRow("Change at a Ctrl press") << QStringLiteral("Change") << QStringLiteral("ctrlpress");
    QTest::newRow("DragDocument") << QStringLiteral("DragDocument") << QStringLiteral("drag");
    QTest::newRow("Change at the down arrow") << QStringLiteral("Change") << QStringLiteral("down");
    QTest::newRow("Change at the up arrow") << QStringLiteral("Change") << QStringLiteral("up");
    QTest::newRow("Change at select all") << QStringLiteral("Change") << QStringLiteral("all");
    QTest::newRow("Change at deselect all") << QStringLiteral("Change") << QStringLiteral("none");
    QTest::newRow("DoubleClick at Return") << QStringLiteral("DoubleClick") << QStringLiteral("return");
    QTest::newRow("NextFocus") << QStringLiteral("NextFocus") << QStringLiteral("tab");
    QTest::newRow("HeaderPressed") << QStringLiteral("HeaderPressed") << QStringLiteral("heading");
}

// A holder may close its window from any of the list's events: the list must not touch
// itself afterwards, and its pending timers must die with it.
void tst_QVListBoxInput::deletedByItsOwnEventDoesNotCrash() {
    QFETCH(QString, deleteOn);
    QFETCH(QString, script);
    // The unique_ptr gives up the list, because the event handler is to delete it and a second
    // owner would delete it again. The QPointer turns null at that moment, which is how the test
    // sees it.
    QPointer<QVListBox> list = makeList(400, 105, 10, kRow).release();
    list->SetMultiSelect(true);
    list->SetShowScroll(true);
    const ManualClock stopped;
    list->SetHasHeading(script == "heading");
    list->SetListIndex(3);
    hover(list->CanvasList(), QPoint(395, 40)); // the thumb starts fading in
    // Runs inside the list's own signal, so the list is gone before the emitting code goes on.
    // When an action raises several Changes, the first one deletes it.
    const auto kill = [&list] { delete list.data(); };
    if (deleteOn == "Change")
        connect(list.data(), &QVListBox::Change, this, kill);
    else if (deleteOn == "CellClick")
        connect(list.data(), &QVListBox::CellClick, this, kill);
    else if (deleteOn == "DoubleClick")
        connect(list.data(), &QVListBox::DoubleClick, this, kill);
    else if (deleteOn == "DragDocument")
        connect(list.data(), &QVListBox::DragDocument, this, kill);
    else if (deleteOn == "NextFocus")
        connect(list.data(), &QVListBox::NextFocus, this, kill);
    else if (deleteOn == "HeaderPressed")
        connect(list.data(), &QVListBox::HeaderPressed, this, kill);

    // These plain pointers die with the list and do not turn null, so the list is checked before
    // each further use of them.
    QWidget* canvas = list->CanvasList();
    QWidget* header = list->CanvasHeader();
    for (const QString& step : script.split(u' ')) {
        if (!list)
            break;
        if (step == "press") {
            // The deletion may come during the press, in which case no release can be sent to the
            // canvas any more.
            press(canvas, rowPoint(1));
            if (list)
                release(canvas, rowPoint(1));
        } else if (step == "ctrlpress") {
            press(canvas, rowPoint(3), Qt::ControlModifier);
        } else if (step == "drag") {
            press(canvas, rowPoint(1));
            if (list)
                drag(canvas, rowPoint(4));
        } else if (step == "down" || step == "up") {
            key(canvas, step == "down" ? Qt::Key_Down : Qt::Key_Up);
        } else if (step == "all" || step == "none") {
            key(canvas, step == "all" ? Qt::Key_A : Qt::Key_D, Qt::ControlModifier);
        } else if (step == "return") {
            key(canvas, Qt::Key_Return);
        } else if (step == "tab") {
            key(canvas, Qt::Key_Tab);
        } else if (step == "heading") {
            press(header, QPoint(50, 10));
            if (list)
                release(header, QPoint(50, 10));
        }
    }
    // Shows that the expected event really came; without it the list would still be alive and the
    // test would prove nothing.
    QVERIFY(!list);
    // Runs the event loop for 700 ms, so a timer that outlived the list would get the chance to
    // fire.
    QTest::qWait(700);
}

// The class with Q_OBJECT is declared in a .cpp, so its meta-object code has to be included here,
// after the class.
CORVANE_GUI_TEST_MAIN(tst_QVListBoxInput)
#include "tst_QVListBoxInput.moc"
