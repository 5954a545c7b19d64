// Renders the record list in each of its looks, light and dark, at scale 1 and 2, into
// PNG files under the screenshot folder, for a person to look at.

#include "TestMain.h"
#include "controls/ListBoxTestKit.h"

#include <QDir>
#include <QVBoxLayout>

using namespace ListKit;

namespace {

// A small holder in the manner of a window: it draws the "Kind" column as a tag.
class DemoHolder : public QVListBoxHolder {
public:
    // Returns true when the cell's text has been drawn here, and false for every column but the
    // third, which leaves the text to the list.
    bool CellTextPaint(QVListBox* list, QPainter& g, int row, int column, int, int) override {
        if (column != 2)
            return false;
        const QString kind = list->Cell(row, column);
        // Only the width and height of the clip are used, so the tag is centred if the painter's
        // origin is the top left corner of the cell.
        const QRectF area = g.clipBoundingRect();
        QFont font = g.font();
        font.setBold(false);
        font.setPixelSize(10);
        g.setFont(font);
        // Six pixels on either side of the text. A word 40 wide gives a tag of 52, which starts at
        // x 19 in an area 90 wide.
        const int w = QFontMetrics(font).horizontalAdvance(kind) + 12;
        const QRectF tag((area.width() - w) / 2, (area.height() - 15) / 2, w, 15);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(Qt::NoPen);
        g.setBrush(QVColor::FromTransparency(62, 152, 202, 96));
        // The radius is half the height of 15, which makes the ends full half circles.
        g.drawRoundedRect(tag, 7.5, 7.5);
        g.setPen(list->Selected(row) || list->ListIndex() == row ? QColor(Qt::white) : QVColor::textPlain);
        g.drawText(tag, Qt::AlignCenter, kind);
        return true;
    }
};

const char* kKinds[] = {"Password", "Card", "Licence", "Note"};
const char* kNames[] = {"Bank of the Lake", "Mail account", "Photo editor", "Home alarm",  "Travel card",
                        "Router",           "Library",      "Cloud backup", "Garage door", "Insurance"};

QStringList rowTexts(int i) {
    return {QString("%1 %2").arg(kNames[i % 10]).arg(i + 1), QString("user%1@example.org").arg(i + 1), kKinds[i % 4]};
}

} // namespace

class tst_ScreenshotsListBox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(QDir().mkpath(CORVANE_SCREENSHOT_DIR)); }
    void cleanupTestCase() { Appearance::setDarkForTests(std::nullopt); }
    void looks_data();
    void looks();
};

void tst_ScreenshotsListBox::looks_data() {
    QTest::addColumn<QString>("look");
    QTest::addColumn<bool>("dark");
    // looks() compares these strings to choose the rows, window height and state, so a name
    // changed here must change there too.
    for (const char* look : {"three_rows", "scrolled_middle", "heading_sorted", "inactive"}) {
        for (bool dark : {false, true}) {
            const QString name = QString("%1_%2").arg(look, dark ? "dark" : "light");
            QTest::newRow(qPrintable(name)) << QString(look) << dark;
        }
    }
}

void tst_ScreenshotsListBox::looks() {
    QFETCH(QString, look);
    QFETCH(bool, dark);
    Appearance::setDarkForTests(dark);
    QVColor::Init();

    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QVColor::frameBackground);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* list = new QVListBox(&window);
    layout->addWidget(list);
    DemoHolder holder;
    list->SetHolder(&holder);
    list->SetMultiSelect(true);
    list->SetShowScroll(true);
    list->SetFollowMouse(true);
    // The margins take 24 pixels each way, which leaves the list 400 wide and 200 high, or 276
    // high for the scrolled look.
    window.resize(424, look == "scrolled_middle" ? 300 : 224);
    window.show();

    list->SetColumnCount(3);
    list->SetColumnWidths("160,*,90");
    list->SetColumnAlignment(2, 2);
    const int rows = look == "three_rows" ? 3 : look == "scrolled_middle" ? 200 : 12;
    for (int i = 0; i < rows; ++i)
        list->AddRow(rowTexts(i));

    if (look == "heading_sorted") {
        list->SetHeading(0, "Designation");
        list->SetHeading(1, "User name");
        list->SetHeading(2, "Kind");
        list->SetHasHeading(true);
        list->SetShadowOnTop(true);
        list->SetColumnSortDirection(0, -1);
        list->SetSortedColumn(0);
        list->Sort();
        // x 20 lies in the first column, which is 160 wide and is the one just sorted.
        QTest::mouseClick(list->CanvasHeader(), Qt::LeftButton, {}, QPoint(20, 10));
    } else {
        list->SetShadowOnTop(true);
    }
    // The timer's action is called by hand, so the steps below don't depend on when the timer
    // would fire.
    list->TimerEndAddRow_Action();

    if (look == "scrolled_middle") {
        list->SetListIndex(100);
        list->SetSelected(101, true);
        list->ScrollTo();
        list->TimerEndAddRow_Action();
        // The pointer goes near the right edge before the loop, which calls the timer's action
        // until ScrollAlpha() is exactly 16 and would not end if that value were never reached.
        hover(list->CanvasList(), QPoint(list->CanvasList()->width() - 6, 120));
        while (list->ScrollAlpha() != 16)
            list->TimerON_Action();
    } else {
        list->SetListIndex(1);
        // Row 3 doesn't exist in the look with three rows.
        if (rows > 4)
            list->SetSelected(3, true);
        // Eight pixels into the third row of an unscrolled list, between the current row 1 and the
        // selected row 3, so that all three states are in one picture.
        hover(list->CanvasList(), QPoint(100, 2 * list->RowHeight() + 8));
    }
    // Called directly, so the picture does not depend on whether the desktop really made the test
    // window active.
    if (look == "inactive")
        list->Event_Deactivate();
    else
        list->Event_Activate();

    for (qreal dpr : {1.0, 2.0}) {
        const QImage image = render(&window, dpr);
        const QString file = QString("%1/listbox_%2_%3_%4x.png")
                                 .arg(CORVANE_SCREENSHOT_DIR, look, dark ? "dark" : "light")
                                 .arg(int(dpr));
        QVERIFY2(image.save(file), qPrintable(file));
    }
}

CORVANE_GUI_TEST_MAIN(tst_ScreenshotsListBox)
#include "tst_ScreenshotsListBox.moc"
