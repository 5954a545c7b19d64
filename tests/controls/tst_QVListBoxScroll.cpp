// Scrolling of the list: scroll range, thumb size and place, wheel, fades, the settle
// step, bringing the current row into view, column widths and text placement.

#include "TestMain.h"
#include "controls/ListBoxTestKit.h"

#include <QSignalSpy>
#include <QTimer>

#include <cmath>

using namespace ListKit;

// Builds a list with makeList(), drives it with setters and synthetic wheel, hover and key events,
// and reads the geometry back. Fade and settle steps are run by calling the timers' _Action()
// methods directly, so the checks count steps and not elapsed time. Many tests share one setup,
// 100 rows of 52 points in a 366-point canvas: the content is 5200, the range 5200 - 366 = 4834,
// the thumb 32 and its travel 366 - 4 - 4 - 32 = 326. A change to the margins, the smallest thumb
// or the rounding therefore shifts numbers in several tests.
class tst_QVListBoxScroll : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row as well as before each plain test. The light look is
    // forced first and the colours are set up after it, so no row inherits another's appearance.
    void init() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }

    // QtTest finds tests through the meta-object, so they have to be slots, and pairs a test with
    // the function of the same name ending in _data. Rename both together, or QFETCH finds no
    // columns.
    void thumbSizeAndFactor_data();
    void thumbSizeAndFactor();
    void thumbTopFollowsScrollValue_data();
    void thumbTopFollowsScrollValue();
    void columnWidths_data();
    void columnWidths();
    void realScroll_data();
    void realScroll();
    void chrHeightTruncatesTowardZero_data();
    void chrHeightTruncatesTowardZero();

    void wheelScrollsAndClamps_data();
    void wheelScrollsAndClamps();
    void wheelAtTheEndRedrawsNothingButFadesIn();
    void wheelWhileShownOnlyRestartsTheHideDelay();
    void wheelTowardEarlierRowsIsSwallowedAboveTheTop();
    void highResolutionWheelAccumulates();
    void trackpadDeltasUseTheirOwnFactors();

    void fadeInSteps();
    void fadeOutStepsEndNarrowAndWithoutGutter();
    void fadeInInterruptsFadeOut();
    void hideDelayWaitsWhileOverTheGutter();

    void settle_data();
    void settle();
    void settleKeepsTheThumbInItsTrack();
    void scrollTo_data();
    void scrollTo();
    void defaultRowHeightCentresTheCurrentRow();
    void headingMovesTheListCanvasAndCentresTheCurrentRow();
    void resizeWithGutterShownFadesIn();
};

// ---- Thumb geometry -----------------------------------------------------------------

void tst_QVListBoxScroll::thumbSizeAndFactor_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("top");
    // The track is 366 - 8 = 358 points. A proportional thumb would be 358 * 366 / 5200 = 25,
    // below the minimum of 32, so the factor becomes the travel left over the range, (358 - 32) /
    // 4834.
    QTest::newRow("100 rows: raised to the minimum") << 100 << 52 << 366 << 32 << 326.0 / 4834 << 4;
    QTest::newRow("10 rows") << 10 << 52 << 366 << 251 << 107.0 / 154 << 4;
    QTest::newRow("7 rows fit with 2 to spare") << 7 << 52 << 366 << 358 << 0.0 << 4;
    QTest::newRow("no rows") << 0 << 52 << 366 << 358 << 0.0 << 4;
    // Content and canvas are both 366, so travel and range are both 0. The factor is expected to
    // be 1.0 here, where a plain division would be 0 / 0 and not finite.
    QTest::newRow("rows fill the canvas exactly") << 6 << 61 << 366 << 358 << 1.0 << 4;
    QTest::newRow("canvas lower than 40") << 0 << 21 << 30 << 32 << 1.0 / 3 << 4;
    // The track is 30 - 8 = 22 points, 10 less than the smallest thumb, and the range is 20 * 21 -
    // 30 = 390. The factor is expected to be positive although the travel, 22 - 32, is negative.
    QTest::newRow("canvas lower than 40, rows to scroll") << 20 << 21 << 30 << 32 << 10.0 / 390 << 4;
}

void tst_QVListBoxScroll::thumbSizeAndFactor() {
    QFETCH(int, rows);
    QFETCH(int, rowHeight);
    QFETCH(int, height);
    QFETCH(int, thumb);
    QFETCH(double, factor);
    QFETCH(int, top);
    auto list = makeList(400, height, rows, rowHeight);
    QCOMPARE(list->CanvasList()->height(), height);
    QCOMPARE(list->ScrollHeight(), thumb);
    QVERIFY(std::isfinite(list->ScrollFactor()));
    QVERIFY2(std::abs(list->ScrollFactor() - factor) < 1e-9, qPrintable(QString::number(list->ScrollFactor())));
    QCOMPARE(list->ScrollValue(), 0);
    QCOMPARE(list->ScrollTop(), top);
    QCOMPARE(list->ScrollWidth(), 8);
    QCOMPARE(list->ScrollLeft(), 400 - 11);
}

void tst_QVListBoxScroll::thumbTopFollowsScrollValue_data() {
    QTest::addColumn<int>("scrollValue");
    QTest::addColumn<int>("top");
    QTest::newRow("top") << 0 << 4;
    // The top is 4 + scroll value * 326 / 4834, so half the range gives 4 + 163 = 167 and the full
    // range 4 + 326 = 330.
    QTest::newRow("middle") << 2417 << 167;
    QTest::newRow("end") << 4834 << 330;
    QTest::newRow("past the end stays in the track") << 9000 << 330;
    QTest::newRow("negative stays in the track") << -50 << 4;
}

void tst_QVListBoxScroll::thumbTopFollowsScrollValue() {
    QFETCH(int, scrollValue);
    QFETCH(int, top);
    auto list = makeList(400, 366, 100, 52);
    list->SetScrollValue(scrollValue);
    QCOMPARE(list->ScrollTop(), top);
    QVERIFY(list->ScrollTop() + list->ScrollHeight() <= 366 - 4);
}

void tst_QVListBoxScroll::columnWidths_data() {
    QTest::addColumn<QString>("widths");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("fixed and two stars") << "100,*,*" << 3 << QList<int>{100, 150, 150};
    QTest::newRow("one star") << "*" << 1 << QList<int>{400};
    QTest::newRow("zero and no star") << "100,0" << 2 << QList<int>{100, 0};
    QTest::newRow("fixed wider than the control") << "500,*" << 2 << QList<int>{500, 0};
    QTest::newRow("empty") << "" << 2 << QList<int>{0, 0};
    // A column without a field gets the width of a star but is not counted as a share. The one
    // star takes the whole 400 - 100 = 300, the third column is 300 too, and the sum of 700
    // exceeds the control.
    QTest::newRow("missing fields share") << "100,*" << 3 << QList<int>{100, 300, 300};
    // Fields past the last column still take part in the division: the 100 is subtracted and both
    // stars are counted, so the only column gets (400 - 100) / 2 = 150.
    QTest::newRow("fields beyond the columns count") << "*,100,*" << 1 << QList<int>{150};
    // The fixed width is cut to 99 before the remainder is taken, so the star gets 400 - 99 = 301.
    // Subtracting 99.9 first would give 300.
    QTest::newRow("fractions truncate") << "99.9,*" << 2 << QList<int>{99, 301};
}

void tst_QVListBoxScroll::columnWidths() {
    QFETCH(QString, widths);
    QFETCH(int, columns);
    QFETCH(QList<int>, expected);
    auto list = makeList(400, 200, 0);
    list->SetColumnCount(columns);
    list->SetColumnWidths(widths);
    QList<int> got;
    for (int j = 0; j < columns; ++j)
        got << list->ColWidth(j);
    QCOMPARE(got, expected);
}

void tst_QVListBoxScroll::realScroll_data() {
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("precise");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<int>("points");
    // Precise deltas are multiplied by a factor that grows with their size: 2 for 3 and 4, 3 for 5
    // and 7, 4 for 10 and 15, 5 for 20 and 25, 6 for 30 and 40. It applies to the whole delta, so
    // 4 gives 8 but 5 gives 15.
    QTest::newRow("precise 3") << 3 << true << false << 6;
    QTest::newRow("precise 4") << 4 << true << false << 8;
    QTest::newRow("precise 5") << 5 << true << false << 15;
    QTest::newRow("precise 7") << 7 << true << false << 21;
    QTest::newRow("precise 10") << 10 << true << false << 40;
    QTest::newRow("precise 15") << 15 << true << false << 60;
    QTest::newRow("precise 20") << 20 << true << false << 100;
    QTest::newRow("precise 25") << 25 << true << false << 125;
    QTest::newRow("precise 30") << 30 << true << false << 180;
    QTest::newRow("precise 40") << 40 << true << false << 240;
    QTest::newRow("precise -3") << -3 << true << false << -6;
    QTest::newRow("precise -12") << -12 << true << false << -48;
    QTest::newRow("wheel 1") << 1 << false << false << 20;
    QTest::newRow("wheel -2") << -2 << false << false << -40;
    QTest::newRow("wheel 1 with shift") << 1 << false << true << 40;
    // Shift doubles the finished result, 7 * 3 * 2 = 42. Doubling the delta first would pick the
    // factor 4 for 14 and give 56.
    QTest::newRow("precise 7 with shift") << 7 << true << true << 42;
}

void tst_QVListBoxScroll::realScroll() {
    QFETCH(int, delta);
    QFETCH(bool, precise);
    QFETCH(bool, shift);
    QFETCH(int, points);
    QCOMPARE(QVListBox::SubRealScroll(delta, precise, shift), points);
}

void tst_QVListBoxScroll::chrHeightTruncatesTowardZero_data() {
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("expected");
    QTest::newRow("6 points taller") << 6 << 6;
    QTest::newRow("7 points taller, half dropped") << 7 << 6;
    QTest::newRow("5 points lower") << -5 << 0;
    // The expected values equal (extra + 6) / 2 with the fraction dropped. -9 gives -3 / 2 = -1,
    // where rounding down would give -2, so a floor or a bit shift cannot replace the division.
    QTest::newRow("9 points lower") << -9 << -1;
}

void tst_QVListBoxScroll::chrHeightTruncatesTowardZero() {
    QFETCH(int, extra);
    QFETCH(int, expected);
    QVListBox list;
    QFont font = list.font();
    font.setPixelSize(13);
    list.setFont(font);
    const int textHeight = QFontMetrics(font).height();
    list.SetRowHeight(textHeight + extra);
    list.Event_Open();
    QCOMPARE(list.chrHeight(), expected);
}

// ---- Wheel ----------------------------------------------------------------------------

void tst_QVListBoxScroll::wheelScrollsAndClamps_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("top");
    // 100 rows of 52 in 366: the range is 4834, the thumb travels 326.
    QTest::newRow("one notch toward later rows") << 0 << -120 << 20 << 5;
    // -360 is three notches of 20 points in one event, 100 + 60 = 160. The thumb top is 4 + 160 *
    // 326 / 4834 = 4 + 10.79, cut to 14.
    QTest::newRow("three notches at once") << 100 << -360 << 160 << 14;
    QTest::newRow("toward earlier rows at the top") << 0 << 120 << 0 << 4;
    QTest::newRow("toward earlier rows, clamped at 0") << 10 << 120 << 0 << 4;
    QTest::newRow("toward later rows, clamped at the end") << 4830 << -120 << 4834 << 330;
}

void tst_QVListBoxScroll::wheelScrollsAndClamps() {
    QFETCH(int, start);
    QFETCH(int, angle);
    QFETCH(int, expected);
    QFETCH(int, top);
    auto list = makeList(400, 366, 100, 52);
    list->SetScrollValue(start);
    wheel(list->CanvasList(), angle);
    QCOMPARE(list->ScrollValue(), expected);
    QCOMPARE(list->DeltaValue(), expected);
    QCOMPARE(list->LastScrollValue(), expected);
    QCOMPARE(list->ScrollTop(), top);
}

void tst_QVListBoxScroll::wheelAtTheEndRedrawsNothingButFadesIn() {
    auto list = makeList(400, 366, 100, 52);
    list->SetScrollValue(4834);
    wheel(list->CanvasList(), -120);
    QCOMPARE(list->LastScrollValue(), 4834);
    QVERIFY(list->TimerON()->isActive());
    // A second step at the end leaves the scroll where it was.
    wheel(list->CanvasList(), -120);
    QCOMPARE(list->ScrollValue(), 4834);
    QVERIFY(list->TimerHide()->isActive());
}

void tst_QVListBoxScroll::wheelWhileShownOnlyRestartsTheHideDelay() {
    auto list = makeList(400, 366, 100, 52);
    wheel(list->CanvasList(), -120);
    while (list->TimerON()->isActive())
        list->TimerON_Action();
    QCOMPARE(list->ScrollAlpha(), 16);
    QVERIFY(list->TimerHide()->isActive());
    // The pause lets the remaining time run down, so a larger value after the second wheel step
    // can only come from a restart of the delay.
    QTest::qWait(50);
    const int before = list->TimerHide()->remainingTime();
    wheel(list->CanvasList(), -120);
    QVERIFY(!list->TimerON()->isActive());
    QVERIFY(list->TimerHide()->remainingTime() > before);
}

void tst_QVListBoxScroll::wheelTowardEarlierRowsIsSwallowedAboveTheTop() {
    // Two rows in a tall canvas: End puts the rows at the bottom (a negative position).
    auto list = makeList(400, 366, 2, 52);
    QVERIFY(key(list->CanvasList(), Qt::Key_End));
    QCOMPARE(list->ScrollValue(), 104 - 366);
    QVERIFY(wheel(list->CanvasList(), 120));
    QCOMPARE(list->ScrollValue(), 104 - 366);
    // A step toward later rows would lead from -262 to -242, but the rows fit, so the list goes
    // straight to 0. The return value differs as well: true for the step that changed nothing,
    // false for this one.
    QVERIFY(!wheel(list->CanvasList(), -120));
    QCOMPARE(list->ScrollValue(), 0);
}

void tst_QVListBoxScroll::highResolutionWheelAccumulates() {
    auto list = makeList(400, 366, 100, 52);
    for (int i = 0; i < 4; ++i)
        wheel(list->CanvasList(), -30);
    QCOMPARE(list->ScrollValue(), 20);
    // Parts smaller than a point wait for the next event instead of getting lost.
    wheel(list->CanvasList(), -4);
    QCOMPARE(list->ScrollValue(), 20);
    // -4 alone is worth 0.67 points and moves nothing. With -2 more the sum is 6 * 20 / 120 = 1
    // point, and the value goes from 20 to 21.
    wheel(list->CanvasList(), -2);
    QCOMPARE(list->ScrollValue(), 21);
    wheel(list->CanvasList(), -60, QPoint(), Qt::ShiftModifier);
    QCOMPARE(list->ScrollValue(), 41);
}

void tst_QVListBoxScroll::trackpadDeltasUseTheirOwnFactors() {
    auto list = makeList(400, 366, 100, 52);
    // When there is a pixel delta it is used and the angle is ignored: 3 * 2 = 6 points, whereas
    // an angle of -30 would give 5.
    wheel(list->CanvasList(), -30, QPoint(0, -3));
    QCOMPARE(list->ScrollValue(), 6);
    wheel(list->CanvasList(), -30, QPoint(0, -25));
    QCOMPARE(list->ScrollValue(), 131);
    wheel(list->CanvasList(), 30, QPoint(0, 7));
    QCOMPARE(list->ScrollValue(), 110);
}

// ---- Fades ----------------------------------------------------------------------------

void tst_QVListBoxScroll::fadeInSteps() {
    auto list = makeList(400, 366, 100, 52);
    // The alpha runs opposite to visibility: 255 is the hidden thumb and 16 the fully shown one.
    QCOMPARE(list->ScrollAlpha(), 255);
    QList<int> steps;
    for (int i = 0; i < 6; ++i) {
        list->TimerON_Action();
        steps << list->ScrollAlpha();
        QVERIFY(list->ScrollVisible());
    }
    // Five steps of 32 lead from 255 to 95. The next would be 63, and the fade ends by going
    // straight to 16 instead. The outer parentheses keep the macro from splitting the list at its
    // commas.
    QCOMPARE(steps, (QList<int>{223, 191, 159, 127, 95, 16}));
    QVERIFY(!list->TimerON()->isActive());
    QVERIFY(list->TimerHide()->isActive());
    QVERIFY(list->TimerHide()->isSingleShot());
}

void tst_QVListBoxScroll::fadeOutStepsEndNarrowAndWithoutGutter() {
    auto list = makeList(400, 366, 100, 52);
    list->SetShowScroll(true);
    // Pointing at the gutter widens the thumb and shows the gutter background.
    hover(list->CanvasList(), QPoint(395, 100));
    QCOMPARE(list->ScrollWidth(), 10);
    // The right margin stays 3, since 13 - 10 = 11 - 8, so the thumb widens to the left only.
    QCOMPARE(list->ScrollLeft(), 400 - 13);
    QVERIFY(list->DisplayScrollBack());
    while (list->TimerON()->isActive())
        list->TimerON_Action();
    QCOMPARE(list->ScrollAlpha(), 16);
    // Over the gutter the fade-in does not arm the hide delay.
    QVERIFY(!list->TimerHide()->isActive());
    hover(list->CanvasList(), QPoint(100, 100));

    QList<int> steps;
    for (int i = 0; i < 6; ++i) {
        list->TimerOFF_Action();
        steps << list->ScrollAlpha();
    }
    // The alpha climbs from 16 in steps of 32 to 176, then jumps to 255 instead of 208. By then
    // the wide thumb and the gutter background must be undone, so that the next fade-in starts
    // narrow.
    QCOMPARE(steps, (QList<int>{48, 80, 112, 144, 176, 255}));
    QVERIFY(!list->ScrollVisible());
    QVERIFY(!list->DisplayScrollBack());
    QCOMPARE(list->ScrollWidth(), 8);
    QCOMPARE(list->ScrollLeft(), 400 - 11);
    QVERIFY(!list->TimerOFF()->isActive());
}

void tst_QVListBoxScroll::fadeInInterruptsFadeOut() {
    auto list = makeList(400, 366, 100, 52);
    // The loop watches the alpha and not TimerON, because no wheel or hover has started that timer
    // here.
    while (list->ScrollAlpha() != 16)
        list->TimerON_Action();
    list->TimerHide_Action();
    QVERIFY(list->TimerOFF()->isActive());
    list->TimerOFF_Action();
    list->TimerOFF_Action();
    QCOMPARE(list->ScrollAlpha(), 80);
    // From 80 a step of 32 would lead to 48, and the fade-in closes from there to 16 at once. The
    // step must also stop TimerOFF, or the two fades would pull the alpha in opposite directions.
    list->TimerON_Action();
    QVERIFY(!list->TimerOFF()->isActive());
    QCOMPARE(list->ScrollAlpha(), 16);
}

void tst_QVListBoxScroll::hideDelayWaitsWhileOverTheGutter() {
    auto list = makeList(400, 366, 100, 52);
    list->SetShowScroll(true);
    hover(list->CanvasList(), QPoint(395, 100));
    QVERIFY(list->MouseOverScroll());
    list->TimerHide_Action();
    QVERIFY(!list->TimerOFF()->isActive());
    // Leaving the gutter arms the hide delay in repeating mode; its step stops it.
    while (list->TimerON()->isActive())
        list->TimerON_Action();
    hover(list->CanvasList(), QPoint(300, 100));
    QVERIFY(!list->MouseOverScroll());
    QVERIFY(list->TimerHide()->isActive());
    QVERIFY(!list->TimerHide()->isSingleShot());
    list->TimerHide_Action();
    // A repeating timer would run the hide step again after another delay, so the step has to stop
    // it itself.
    QVERIFY(!list->TimerHide()->isActive());
    QVERIFY(list->TimerOFF()->isActive());
}

// ---- Settle, ScrollTo, row height, heading ---------------------------------------

void tst_QVListBoxScroll::settle_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("autoMove");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    // 52-point rows in a 366-point canvas.
    QTest::newRow("no current row scrolls to the top") << 100 << -1 << false << 800 << 0;
    QTest::newRow("current row, position kept") << 100 << 40 << false << 800 << 800;
    QTest::newRow("current row, kept position clamped") << 20 << 15 << false << 2000 << 1040 - 366;
    // The target is two rows above the current one, (40 - 2) * 52 = 1976, which leaves two rows in
    // view over it.
    QTest::newRow("auto move: two rows below the top") << 100 << 40 << true << 0 << 38 * 52;
    QTest::newRow("auto move near the top") << 100 << 1 << true << 500 << 0;
    // (99 - 2) * 52 = 5044 lies past the end and is cut to 4834. Row 1 in the line above aims at
    // -52 and becomes 0 for the same reason.
    QTest::newRow("auto move near the end, clamped") << 100 << 99 << true << 0 << 4834;
    QTest::newRow("rows fit") << 5 << 3 << true << 100 << 0;
}

void tst_QVListBoxScroll::settle() {
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, autoMove);
    QFETCH(int, before);
    QFETCH(int, after);
    auto list = makeList(400, 366, rows, 52);
    list->SetautoMoveScroll(autoMove);
    list->SetListIndex(current);
    // Set after the current row, so the step starts from exactly this position whatever choosing a
    // row does to it.
    list->SetScrollValue(before);
    QSignalSpy change(list.get(), &QVListBox::Change);
    list->TimerEndAddRow_Action();
    QCOMPARE(list->ScrollValue(), after);
    QCOMPARE(list->DeltaValue(), after);
    QCOMPARE(change.count(), 1);
}

void tst_QVListBoxScroll::settleKeepsTheThumbInItsTrack() {
    // Scrolled to the end of 100 rows, then refilled with 10: the thumb grows and must
    // move up with the shorter range.
    auto list = makeList(400, 366, 100, 52);
    list->SetListIndex(99);
    list->SetScrollValue(4834);
    QCOMPARE(list->ScrollTop(), 330);
    list->DeleteAllRows();
    for (int i = 0; i < 10; ++i)
        list->AddRow(QString::number(i));
    list->SetListIndex(9);
    list->TimerEndAddRow_Action();
    QCOMPARE(list->ScrollValue(), 0);
    QCOMPARE(list->ScrollHeight(), 251);
    // The old top of 330 with the new thumb of 251 would end at 581, far below the end of the
    // track at 362.
    QCOMPARE(list->ScrollTop(), 4);
}

void tst_QVListBoxScroll::scrollTo_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::addColumn<int>("top");
    QTest::newRow("none") << -1 << 0 << 4;
    QTest::newRow("row 0") << 0 << 0 << 4;
    QTest::newRow("row 1") << 1 << 0 << 4;
    QTest::newRow("row 2") << 2 << 0 << 4;
    // (10 - 2) * 52 = 416, and the thumb goes to 4 + 416 * 326 / 4834 = 4 + 28.05, cut to 32.
    QTest::newRow("row 10") << 10 << 416 << 32;
    QTest::newRow("last row, clamped") << 99 << 4834 << 330;
}

void tst_QVListBoxScroll::scrollTo() {
    QFETCH(int, current);
    QFETCH(int, expected);
    QFETCH(int, top);
    auto list = makeList(400, 366, 100, 52);
    list->SetScrollValue(1000);
    list->SetListIndex(current);
    list->ScrollTo();
    QCOMPARE(list->ScrollValue(), expected);
    QCOMPARE(list->DeltaValue(), expected);
    QCOMPARE(list->ScrollTop(), top);
}

void tst_QVListBoxScroll::defaultRowHeightCentresTheCurrentRow() {
    auto list = makeList(400, 300, 100, 21);
    list->SetListIndex(50);
    list->SetDefaultRowHeight(30);
    QCOMPARE(list->RowHeight(), 30);
    // The row starts at 50 * 30 = 1500. Half of the canvas height it leaves free, (300 - 30) / 2 =
    // 135, is taken off to centre it, using the new row height and not the old 21.
    QCOMPARE(list->ScrollValue(), 1365);
    QCOMPARE(list->DeltaValue(), 1365);
    QVERIFY(list->TimerON()->isActive());
}

void tst_QVListBoxScroll::headingMovesTheListCanvasAndCentresTheCurrentRow() {
    auto list = makeList(400, 200, 100, 21);
    list->SetHasHeading(true);
    QCOMPARE(list->CanvasList()->geometry(), QRect(0, 23, 400, 177));
    QVERIFY(list->CanvasHeader()->isVisible());
    list->SetListIndex(40);
    list->SetHasHeading(false);
    QCOMPARE(list->CanvasList()->geometry(), QRect(0, 0, 400, 200));
    QVERIFY(!list->CanvasHeader()->isVisible());
    // The division is an integer one: (200 - 21) / 2 is 89, which gives 751. With the heading the
    // canvas loses 23 points, (177 - 21) / 2 is 78, and the same row is centred at 762.
    QCOMPARE(list->ScrollValue(), 40 * 21 - (200 - 21) / 2);
    list->SetHasHeading(true);
    QCOMPARE(list->ScrollValue(), 40 * 21 - (177 - 21) / 2);
    // The thumb's top counts from the top of the control.
    list->SetScrollValue(0);
    QCOMPARE(list->ScrollTop(), 23 + 4);
}

void tst_QVListBoxScroll::resizeWithGutterShownFadesIn() {
    auto list = makeList(400, 366, 100, 52);
    list->SetShowScroll(true);
    hover(list->CanvasList(), QPoint(395, 100));
    while (list->TimerON()->isActive())
        list->TimerON_Action();
    hover(list->CanvasList(), QPoint(100, 100));
    list->TimerHide_Action();
    while (list->TimerOFF()->isActive())
        list->TimerOFF_Action();
    QVERIFY(!list->TimerON()->isActive());
    // Without the gutter background a resize only recomputes.
    list->resize(400, 300);
    QVERIFY(!list->TimerON()->isActive());
    hover(list->CanvasList(), QPoint(395, 100));
    list->resize(400, 250);
    QVERIFY(list->TimerON()->isActive());
    // Pointing at the gutter gives a width of 10, yet after the resize it is 8 although the
    // pointer has not moved.
    QCOMPARE(list->ScrollWidth(), 8);
}

CORVANE_GUI_TEST_MAIN(tst_QVListBoxScroll)
#include "tst_QVListBoxScroll.moc"
