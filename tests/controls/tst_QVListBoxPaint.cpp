// What the list draws: stripes, selection in an active and an inactive window, the
// hover wash, the holder's share of each row, cell text placement, the gutter, the
// thumb, the shadows and the heading strip. Checked on the rendered pixels.

#include "TestMain.h"
#include "controls/ListBoxTestKit.h"

#include <QLineEdit>

using namespace ListKit;

namespace {

// src drawn over dst with src's alpha.
QColor over(QColor src, QColor dst) {
    // Ordinary alpha blending, rounded per channel: QColor(46, 46, 46, 59) over white has a = 59 /
    // 255, about 0.231, and gives 207 in each channel. The result is opaque and dst's own alpha is
    // ignored, so calls can be nested from the bottom layer up, as the thumb over the gutter over
    // the stripe is.
    const double a = src.alphaF();
    return QColor(qRound(src.red() * a + dst.red() * (1 - a)), qRound(src.green() * a + dst.green() * (1 - a)),
                  qRound(src.blue() * a + dst.blue() * (1 - a)));
}

// Compares channel by channel and leaves alpha out. The default of 2 absorbs the rounding of
// blended layers; the negated checks pass 20 instead, so that a colour merely close to the
// unwanted one still counts as a match and fails them.
bool near(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor c) {
    return QString("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// QVERIFY2 returns from the enclosing function on failure, so this belongs directly in a test
// body. Both arguments are expanded twice and should have no side effects.
#define QCOMPARE_COLOR(actual, expected)                                                                               \
    QVERIFY2(near(actual, expected), qPrintable(describe(actual) + " instead of " + describe(expected)))

// A holder that paints where the tests ask it to.
class PaintingHolder : public RecordingHolder {
public:
    QColor backdrop = Qt::green;
    bool paintBackdrop = false;
    // The indexes that this holder paints itself; -1 asks for none.
    int rowTextRow = -1;
    int cellColumn = -1;

    // The return value tells the list whether the holder did the drawing: with false the list
    // paints its own ground and stripes, with true it leaves them out.
    bool BackdropPaint(QVListBox* list, QPainter& g) override {
        if (!paintBackdrop)
            return false;
        g.fillRect(QRect(0, 0, list->width(), list->height()), backdrop);
        return true;
    }
    // Rows other than the requested one go to the base class with a null list, so the base painter
    // must manage without that pointer.
    bool RowTextPaint(QVListBox*, QPainter& g, int row) override {
        if (row != rowTextRow)
            return RecordingHolder::RowTextPaint(nullptr, g, row);
        // Reaches from -1000 to 1999 both ways, far past the list on every side. Only the clip set
        // by the list can confine the red, and that clip is what the test measures.
        g.fillRect(QRect(-1000, -1000, 3000, 3000), Qt::red);
        return true;
    }
    // The same oversized fill as for the row text, in blue so that a cell painted by the holder
    // can be told from a whole row.
    bool CellTextPaint(QVListBox*, QPainter& g, int, int column, int, int) override {
        if (column != cellColumn)
            return false;
        g.fillRect(QRect(-1000, -1000, 3000, 3000), Qt::blue);
        return true;
    }
};

} // namespace

// Each test builds a list with makeList (width, height, number of rows, row height), puts it into
// a state, renders it into an image and reads single pixels. Expected positions follow from row
// height and scroll value, and expected colours from QVColor, blended with over() where a layer is
// translucent.
class tst_QVListBoxPaint : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so a dark row cannot leak
    // its colours into the next one. QVColor::Init has to follow the appearance change, because
    // the colours are set up for the appearance in force; tests that switch to dark repeat the
    // same pair of calls.
    void init() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }
    // Drops the forced appearance once the last test has run.
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }

    void stripesCoverTheWholeCanvas_data();
    void stripesCoverTheWholeCanvas();
    void rowsFollowTheScrollValue();
    void selectionColourFollowsTheWindowsActivity_data();
    void selectionColourFollowsTheWindowsActivity();
    void hoverWashOnlyInAnActiveWindowThatFollowsTheMouse();
    void focusRingWhileTheListHasTheFocus();
    void holderBackdropReplacesWhiteAndStripes();
    void holderRowBackgroundKeepsStripesButDropsSelection();
    void holderPaintersAreClippedToTheRowAndTheCell();
    void cellTextSitsOnItsBaseline_data();
    void cellTextSitsOnItsBaseline();
    void gutterAndThumb_data();
    void gutterAndThumb();
    void thumbBelowAHeadingCountsFromTheControlsTop();
    void edgeShadows();
    void headingStripShowsTheSortedColumn();
    void sortArrowStandsOutOfTheSortedHeading_data();
    void sortArrowStandsOutOfTheSortedHeading();
};

void tst_QVListBoxPaint::stripesCoverTheWholeCanvas_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Even rows take the plain colour and odd rows the alternate one, also where no row exists. With
// rows 21 high, the loop samples y 10, 31 and so on to 178.
void tst_QVListBoxPaint::stripesCoverTheWholeCanvas() {
    QFETCH(bool, dark);
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    auto list = makeList(200, 200, 2, 21);
    list->SetColumnCount(0);
    const QImage image = render(list.get());
    // Rows 0 and 1 exist, the rest of the canvas is striped on in the same rhythm.
    for (int i = 0; i < 9; ++i) {
        const QColor expected = i % 2 == 0 ? QVColor::row : QVColor::rowAlternate;
        QCOMPARE_COLOR(image.pixelColor(100, i * 21 + 10), expected);
    }
    // The last pixel line falls into the cut-off row 9 (199 / 21 = 9), which is odd.
    QCOMPARE_COLOR(image.pixelColor(100, 199), QVColor::rowAlternate);
    QCOMPARE(list->startPos(), 0);
    // The range reaches past the visible part: 200 / 21 rounds up to 10 rows, plus one more.
    QCOMPARE(list->endPos(), 11);
}

// A row's top is row * 52 - scroll value, and the pixels on both sides of each border are read, so
// a shift by one pixel fails.
void tst_QVListBoxPaint::rowsFollowTheScrollValue() {
    auto list = makeList(300, 366, 100, 52);
    list->SetColumnCount(0);
    list->SetListIndex(1);
    // The selection has its link colour only in an active window.
    list->Event_Activate();
    list->SetScrollValue(30);
    const QImage image = render(list.get());
    QCOMPARE(list->startPos(), 0);
    // 366 / 52 rounds up to 8 rows, and one more is added to the first row drawn.
    QCOMPARE(list->endPos(), 0 + 8 + 1);
    // Row 0 ends at 22, row 1 (selected) covers 22 to 73.
    QCOMPARE_COLOR(image.pixelColor(150, 21), QVColor::row);
    QCOMPARE_COLOR(image.pixelColor(150, 22), QVColor::link);
    QCOMPARE_COLOR(image.pixelColor(150, 73), QVColor::link);
    QCOMPARE_COLOR(image.pixelColor(150, 74), QVColor::row);

    // A negative position (rows drawn lower) stripes above row 0 as well.
    list->SetScrollValue(-40);
    // At -40 row 0 covers y 40 to 91 and row 1 starts at 92. The strip above belongs to row -1,
    // which runs from -12 to 39 and must take the alternate colour although its index is negative.
    const QImage lower = render(list.get());
    QCOMPARE(list->startPos(), -1);
    QCOMPARE_COLOR(lower.pixelColor(150, 5), QVColor::rowAlternate);
    QCOMPARE_COLOR(lower.pixelColor(150, 40), QVColor::row);
    QCOMPARE_COLOR(lower.pixelColor(150, 92), QVColor::link);
}

void tst_QVListBoxPaint::selectionColourFollowsTheWindowsActivity_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("active");
    QTest::newRow("light active") << false << true;
    QTest::newRow("light inactive") << false << false;
    QTest::newRow("dark active") << true << true;
    QTest::newRow("dark inactive") << true << false;
}

// In an active window the selection is an opaque link colour; in an inactive one it is rowDisabled
// laid over the stripe, so the stripe has to enter the expected value. The current row and a row
// that is merely selected must look alike.
void tst_QVListBoxPaint::selectionColourFollowsTheWindowsActivity() {
    QFETCH(bool, dark);
    QFETCH(bool, active);
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    auto list = makeList(300, 200, 5, 21);
    list->SetMultiSelect(true);
    // SetListIndex leaves just this row selected, so row 3 has to be added after it.
    list->SetListIndex(1);
    list->SetSelected(3, true);
    if (active)
        list->Event_Activate();
    else
        list->Event_Deactivate();
    QCOMPARE(list->OnActiveWindow(), active);
    const QImage image = render(list.get());
    for (int row : {1, 3}) {
        const QColor stripe = row % 2 == 0 ? QVColor::row : QVColor::rowAlternate;
        const QColor expected = active ? QVColor::link : over(QVColor::rowDisabled, stripe);
        QCOMPARE_COLOR(image.pixelColor(250, row * 21 + 10), expected);
    }
    // Row 2 lies between the two selected rows and must keep its plain stripe.
    QCOMPARE_COLOR(image.pixelColor(250, 2 * 21 + 10), QVColor::row);
}

void tst_QVListBoxPaint::focusRingWhileTheListHasTheFocus() {
    // Tab from a text field into the list and a click back: the list's edge shows the
    // focus colour only while the list has the focus.
    Appearance::setDarkForTests(false);
    QVColor::Init();
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->setGeometry(0, 0, 300, 22);
    auto list = makeList(300, 200, 5, 21);
    list->setParent(&window);
    list->move(0, 30);
    window.resize(300, 230);
    window.show();
    // Keyboard focus is given only within an active window, so the focus steps below have to wait
    // for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QColor ring = QVColor::focusRing;
    // Only the hue of the ring matters here; the comparison below sums the three channel
    // differences and accepts less than 24 in total.
    ring.setAlpha(255);
    const auto edgeInRingColour = [&] {
        const QImage image = render(list.get());
        // Taken in the middle of the bottom edge, one line in from the last.
        const QColor edge = image.pixelColor(150, image.height() - 2);
        return qAbs(edge.red() - ring.red()) + qAbs(edge.green() - ring.green()) + qAbs(edge.blue() - ring.blue()) < 24;
    };
    // Without this first check the later positive one would prove little, as the edge might have
    // that colour all the time.
    QVERIFY(!edgeInRingColour());
    QTest::keyClick(field, Qt::Key_Tab);
    // The focus may land on the list itself or on a direct child of it; either counts as the list
    // having it.
    QVERIFY(list->hasFocus() || QApplication::focusWidget()->parentWidget() == list.get());
    QVERIFY(edgeInRingColour());
    QTest::mouseClick(field, Qt::LeftButton);
    QVERIFY(field->hasFocus());
    QVERIFY(!edgeInRingColour());
    // The list has both a parent and the smart pointer from makeList. Detaching it leaves the
    // pointer as the sole owner before the window goes.
    list->setParent(nullptr);
}

// The wash depends on three things: the row under the mouse, the window's activity and the
// follow-mouse setting. A selected row gets a different wash, laid over the link colour instead of
// the stripe.
void tst_QVListBoxPaint::hoverWashOnlyInAnActiveWindowThatFollowsTheMouse() {
    auto list = makeList(300, 200, 5, 21);
    list->SetFollowMouse(true);
    list->SetListIndex(1);
    list->Event_Activate();
    // y 47 lies in row 2, which covers 42 to 62 and is not selected.
    hover(list->CanvasList(), QPoint(100, 2 * 21 + 5));
    QCOMPARE(list->MouseOverRow(), 2);
    QImage image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(250, 2 * 21 + 10), over(QVColor::FromTransparency(82, 82, 82, 232), QVColor::row));

    hover(list->CanvasList(), QPoint(100, 21 + 5));
    image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(250, 21 + 10), over(QVColor::FromTransparency(32, 32, 32, 212), QVColor::link));
    // The wash must leave the row that the mouse has left.
    QCOMPARE_COLOR(image.pixelColor(250, 2 * 21 + 10), QVColor::row);

    list->Event_Deactivate();
    image = render(list.get());
    // The mouse has not moved, yet the inactive window shows row 1 with the plain inactive
    // selection and no wash on top.
    QCOMPARE_COLOR(image.pixelColor(250, 21 + 10), over(QVColor::rowDisabled, QVColor::rowAlternate));

    list->Event_Activate();
    list->SetFollowMouse(false);
    image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(250, 21 + 10), QVColor::link);
}

// The holder's ground replaces the stripes both on existing rows (y 31) and below the last one (y
// 150, with rows ending at 62). The selection is still drawn over it, as row 0 shows.
void tst_QVListBoxPaint::holderBackdropReplacesWhiteAndStripes() {
    auto list = makeList(300, 200, 3, 21);
    PaintingHolder holder;
    holder.paintBackdrop = true;
    list->SetHolder(&holder);
    list->SetListIndex(0);
    list->Event_Activate();
    const QImage image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(250, 21 + 10), QColor(Qt::green));
    QCOMPARE_COLOR(image.pixelColor(250, 150), QColor(Qt::green));
    QCOMPARE_COLOR(image.pixelColor(250, 10), QVColor::link);
}

// Row 1 is the current row but claims its own background, so the list paints the stripe and leaves
// the selection out. Row 2 is selected too and unclaimed, which shows that the claim works row by
// row.
void tst_QVListBoxPaint::holderRowBackgroundKeepsStripesButDropsSelection() {
    auto list = makeList(300, 200, 3, 21);
    PaintingHolder holder;
    holder.ownRowBackground = {1};
    list->SetHolder(&holder);
    list->SetMultiSelect(true);
    list->SetListIndex(1);
    list->SetSelected(2, true);
    list->Event_Activate();
    const QImage image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(250, 21 + 10), QVColor::rowAlternate);
    QCOMPARE_COLOR(image.pixelColor(250, 2 * 21 + 10), QVColor::link);
}

// Both holder painters fill far beyond their area, so each border is read from both sides: row 1
// covers y 21 to 41, and column 1 starts at x 100 because column 0 is 100 wide.
void tst_QVListBoxPaint::holderPaintersAreClippedToTheRowAndTheCell() {
    auto list = makeList(300, 200, 4, 21);
    list->SetColumnCount(2);
    list->SetColumnWidths("100,*");
    PaintingHolder holder;
    holder.rowTextRow = 1;
    holder.cellColumn = 1;
    list->SetHolder(&holder);
    const QImage image = render(list.get());
    // Row 1 belongs to the holder from edge to edge, and only row 1.
    QCOMPARE_COLOR(image.pixelColor(0, 21), QColor(Qt::red));
    QCOMPARE_COLOR(image.pixelColor(299, 41), QColor(Qt::red));
    // x 50 lies in column 0, which the holder leaves alone, so no blue can disturb the check of
    // the neighbouring rows.
    QCOMPARE_COLOR(image.pixelColor(50, 20), QVColor::row);
    QCOMPARE_COLOR(image.pixelColor(50, 42), QVColor::row);
    // In the other rows the holder draws column 1 only: x 100 to 299.
    QCOMPARE_COLOR(image.pixelColor(100, 50), QColor(Qt::blue));
    QCOMPARE_COLOR(image.pixelColor(99, 50), QVColor::row);
    // Below the last row there are no cells.
    QCOMPARE_COLOR(image.pixelColor(150, 4 * 21 + 10), QVColor::row);
}

void tst_QVListBoxPaint::cellTextSitsOnItsBaseline_data() {
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << 0;
    QTest::newRow("centred") << 2;
}

// Finds the bounding box of the dark pixels in column 1 and compares it with the place the
// alignment asks for. Capital M has no descender, so the lowest ink marks the baseline.
void tst_QVListBoxPaint::cellTextSitsOnItsBaseline() {
    QFETCH(int, alignment);
    auto list = makeList(300, 100, 0, 30);
    list->SetColumnCount(2);
    list->SetColumnWidths("100,200");
    list->SetColumnAlignment(1, alignment);
    // The empty first cell keeps any other ink out of the row.
    list->AddRow(QStringList{"", "MMMM"});
    // Runs the settle step at once instead of waiting for its timer.
    list->TimerEndAddRow_Action();
    const QImage image = render(list.get());

    // Starting values that any ink replaces; if none is found, right stays below left and the
    // check after the loop fails.
    int left = 1000, right = -1, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 100; x < 300; ++x)
            if (qGray(image.pixel(x, y)) < 160) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    QVERIFY(right > left);
    // The baseline is chrHeight above the row's bottom edge; ink may end up to 2 pixels higher.
    const int baseline = 30 - list->chrHeight();
    QVERIFY2(bottom <= baseline && bottom >= baseline - 2, qPrintable(QString("ink ends at %1").arg(bottom)));
    // Column 1 spans x 100 to 299, so its centre is near 200. Left-aligned ink starts 5 to 7
    // pixels into the column.
    if (alignment == 2)
        QVERIFY2(std::abs((left + right) / 2 - 200) <= 2, qPrintable(QString("ink %1..%2").arg(left).arg(right)));
    else
        QVERIFY2(left >= 105 && left <= 107, qPrintable(QString("ink starts at %1").arg(left)));
}

void tst_QVListBoxPaint::gutterAndThumb_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The gutter lies over the stripes and the thumb over the gutter, both translucent, so each
// expected colour is built up from the stripe at that very height.
void tst_QVListBoxPaint::gutterAndThumb() {
    QFETCH(bool, dark);
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    auto list = makeList(300, 366, 100, 52);
    list->SetColumnCount(0);
    list->SetShowScroll(true);
    QImage image = render(list.get());
    // ShowScroll alone paints no gutter here; it takes the mouse near the right edge.
    QCOMPARE_COLOR(image.pixelColor(300 - 7, 20), QVColor::row);

    // 2417 is half of 100 * 52 - 366. Two rows make a stripe period of 104, so 2417 % 104 = 25 is
    // taken off, giving 2392, where row 46 starts exactly at the top.
    list->SetScrollValue(2417 - 2417 % 104); // an even row at the top
    hover(list->CanvasList(), QPoint(295, 300));
    // Plays the fade-in by hand, without waiting for real time. The loop ends only because the
    // timer stops itself when the fade is done.
    while (list->TimerON()->isActive())
        list->TimerON_Action();
    image = render(list.get());
    const QColor gutter =
        dark ? QVColor::FromTransparency(64, 64, 64, 64) : QVColor::FromTransparency(212, 212, 212, 128);
    const QColor thumb =
        dark ? QVColor::FromTransparency(162, 162, 162, 16) : QVColor::FromTransparency(76, 76, 76, 16);
    const int top = list->ScrollTop();
    // Stripe colour at an image height: at y 10 it is (10 + 2392) / 52 = 46, an even row.
    const auto stripe = [&](int y) {
        return ((y + list->ScrollValue()) / 52) % 2 == 0 ? QVColor::row : QVColor::rowAlternate;
    };
    QCOMPARE(list->ScrollWidth(), 10);
    // The gutter's edge line, the gutter beside the thumb, and the thumb's middle.
    QCOMPARE_COLOR(image.pixelColor(300 - 16, 10), QColor(128, 128, 128));
    QCOMPARE_COLOR(image.pixelColor(300 - 15, top + 16), over(gutter, stripe(top + 16)));
    QCOMPARE_COLOR(image.pixelColor(300 - 8, top + 16), over(thumb, over(gutter, stripe(top + 16))));
    QCOMPARE_COLOR(image.pixelColor(300 - 8, top - 3), over(gutter, stripe(top - 3)));
    // The thumb is 32 high, so this is 3 pixels past its lower end, as the sample before is 3
    // pixels above its top.
    QCOMPARE_COLOR(image.pixelColor(300 - 8, top + 32 + 3), over(gutter, stripe(top + 35)));
    QCOMPARE_COLOR(image.pixelColor(300 - 2, top + 16), over(gutter, stripe(top + 16)));
}

// The heading takes 23 pixels and leaves 200 for the canvas. ScrollTop includes the heading, so
// drawing on the canvas must take those 23 off again; otherwise the thumb would start at y 50 and
// miss the sample at 37.
void tst_QVListBoxPaint::thumbBelowAHeadingCountsFromTheControlsTop() {
    auto list = makeList(300, 223, 100, 20);
    list->SetColumnCount(0);
    list->SetHasHeading(true);
    list->SetScrollValue(0);
    // Steps the fade until the value 16, the one used in the thumb colour below. A step that
    // skipped 16 would keep this loop running.
    while (list->ScrollAlpha() != 16)
        list->TimerON_Action();
    QCOMPARE(list->ScrollTop(), 23 + 4);
    const QImage image = render(list.get());
    const QColor thumb = over(QVColor::FromTransparency(76, 76, 76, 16), QVColor::row);
    // In the control's image the thumb starts at ScrollTop: 4 below the canvas's top.
    QCOMPARE_COLOR(image.pixelColor(300 - 7, 23 + 4 + 10), thumb);
    // One line below the heading is still above the thumb.
    QVERIFY(!near(image.pixelColor(300 - 7, 23 + 1), thumb, 20));
}

// Each shadow is darkest near its edge and gone 7 pixels in. Its colour is blended over the stripe
// there: row 0 at the top, and the cut-off row 9 at the bottom, which covers y 192 as well as 199.
void tst_QVListBoxPaint::edgeShadows() {
    auto list = makeList(300, 200, 3, 21);
    list->SetColumnCount(0);
    list->SetShadowOnTop(true);
    list->SetShadowOnBottom(true);
    QImage image = render(list.get());
    QCOMPARE_COLOR(image.pixelColor(150, 0), over(QColor(46, 46, 46, 59), QVColor::row));
    QCOMPARE_COLOR(image.pixelColor(150, 1), over(QColor(0, 0, 0, 38), QVColor::row));
    QCOMPARE_COLOR(image.pixelColor(150, 7), QVColor::row);
    QCOMPARE_COLOR(image.pixelColor(150, 199), over(QColor(48, 48, 48, 59), QVColor::rowAlternate));
    QCOMPARE_COLOR(image.pixelColor(150, 192), QVColor::rowAlternate);

    // With the heading shown the top shadow leaves the rows.
    list->SetHasHeading(true);
    image = render(list.get());
    // y 23 is the first line of the rows below the heading.
    QCOMPARE_COLOR(image.pixelColor(150, 23), QVColor::row);
}

// The widths put the right edges of columns 0 and 1 at x 100 and 250, and a click at x 150 falls
// into column 1.
void tst_QVListBoxPaint::headingStripShowsTheSortedColumn() {
    auto list = makeList(400, 200, 3, 21);
    list->SetColumnCount(3);
    list->SetColumnWidths("100,150,*");
    list->SetHasHeading(true);
    // Unsorted: a separator on every column's right edge, grey 238 at the top to 175.
    QImage image = render(list.get());
    for (int x : {100, 250}) {
        QCOMPARE_COLOR(image.pixelColor(x, 0), QColor(238, 238, 238));
        QCOMPARE_COLOR(image.pixelColor(x, 21), QColor(175, 175, 175));
    }
    // Click column 1 once: ascending.
    press(list->CanvasHeader(), QPoint(150, 10));
    release(list->CanvasHeader(), QPoint(150, 10));
    QCOMPARE(list->SortedColumn(), 1);
    image = render(list.get());
    // Highlight on column 1 (x 100..249), no separator on its right edge.
    QCOMPARE_COLOR(image.pixelColor(120, 3), QColor(192, 192, 192));
    // Column 0's separator stood at this x before the click; the highlight now covers it.
    QCOMPARE_COLOR(image.pixelColor(100, 21), QColor(192, 192, 192));
    QVERIFY(!near(image.pixelColor(250, 21), QColor(175, 175, 175), 20));
    // The upward arrow's tip at (right edge - 10, 10) and its base at y 16.
    QCOMPARE_COLOR(image.pixelColor(240, 15), over(QVColor::FromTransparency(64, 64, 64, 128), QColor(192, 192, 192)));
    QCOMPARE_COLOR(image.pixelColor(240, 8), QColor(192, 192, 192));
    // The bottom line.
    QCOMPARE_COLOR(image.pixelColor(60, 22), QColor(128, 128, 128));
}

// The arrow is translucent, so its expected colour is blended over the highlight of the same
// appearance.
void tst_QVListBoxPaint::sortArrowStandsOutOfTheSortedHeading_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("arrow");
    QTest::newRow("light") << false << QColor(192, 192, 192)
                           << over(QVColor::FromTransparency(64, 64, 64, 128), QColor(192, 192, 192));
    QTest::newRow("dark") << true << QColor(132, 132, 132)
                          << over(QVColor::FromTransparency(232, 232, 232, 64), QColor(132, 132, 132));
}

void tst_QVListBoxPaint::sortArrowStandsOutOfTheSortedHeading() {
    QFETCH(bool, dark);
    QFETCH(QColor, fill);
    QFETCH(QColor, arrow);
    Appearance::setDarkForTests(dark);
    QVColor::Init();
    auto list = makeList(400, 200, 3, 21);
    list->SetColumnCount(3);
    list->SetColumnWidths("100,150,*");
    list->SetHasHeading(true);
    click(list->CanvasHeader(), QPoint(150, 10));
    // The first click came before the loop, so pass 1 sees the ascending arrow; the click at the
    // end of the pass turns it round for pass 2.
    for (int clicks = 1; clicks <= 2; ++clicks) {
        const QImage image = render(list.get());
        QCOMPARE_COLOR(image.pixelColor(120, 3), fill);
        // The arrow's middle: near its base when it points up, near its tip when down.
        const QColor drawn = image.pixelColor(240, clicks == 1 ? 15 : 11);
        QCOMPARE_COLOR(drawn, arrow);
        // Independent of the table: if both the drawing and the expected colours changed to a
        // faint arrow, the comparison above would still pass and this one would not.
        QVERIFY2(std::abs(qGray(drawn.rgb()) - qGray(fill.rgb())) >= 40, qPrintable(describe(drawn)));
        click(list->CanvasHeader(), QPoint(150, 10));
    }
}

CORVANE_GUI_TEST_MAIN(tst_QVListBoxPaint)
#include "tst_QVListBoxPaint.moc"
