// The list's rows, cells, selection and row attachments, and the settle step that
// follows every change of the rows.

#include "TestMain.h"
#include "controls/ListBoxTestKit.h"
#include "controls/QVListRows.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace ListKit;

// Most tests use a list in one of two ways: a bare QVListBox opened by hand, or one from makeList
// with a size and rows. Change comes either directly from a call or later from the settle timer,
// so counts taken without an event loop see only the direct ones.
class tst_QVListBoxRows : public QObject {
    Q_OBJECT

private slots:
    void cellOutsideTheRowsIsEmpty_data();
    void cellOutsideTheRowsIsEmpty();
    void emptyListHasNoSelection();
    void cellsBeyondARowsTextsReadEmptyAndCanBeWritten();
    void assigningListIndexSelectsOnlyThatRowAndAlwaysRaisesChange();
    void currentRowFollowsTheSelection();
    void sortMovesRowsAndSelectionButNotAttachments();
    void sortDirectionsAndArrowAreSeparate();
    void rowAttachmentsWithoutEntries();
    void deleteAllRowsResetsRowsScrollAndAttachments();
    void aBurstOfChangesSettlesOnce();
    void headingBeyondTheColumnsStoresNothingButSettles();
    void openEmptiesTheRowsAndRaisesOpenLast();
};

// Three rows exist, so 3 is the first index past the end. A negative column is tried on a valid
// row, to separate the two range checks.
void tst_QVListBoxRows::cellOutsideTheRowsIsEmpty_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    QTest::newRow("row -1") << -1 << 0 << "";
    QTest::newRow("row count") << 3 << 0 << "";
    QTest::newRow("far row") << 1000 << 2 << "";
    QTest::newRow("first row") << 0 << 0 << "a0";
    QTest::newRow("second column") << 2 << 1 << "c1";
    QTest::newRow("negative column") << 1 << -1 << "";
}

void tst_QVListBoxRows::cellOutsideTheRowsIsEmpty() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    QVListBox list;
    // Opening empties the list, so it must come before the rows are added.
    list.Event_Open();
    list.AddRow(QStringList{"a0", "a1"});
    list.AddRow(QStringList{"b0", "b1"});
    list.AddRow(QStringList{"c0", "c1"});
    QCOMPARE(list.Cell(row, column), expected);
}

void tst_QVListBoxRows::emptyListHasNoSelection() {
    QVListBox list;
    list.Event_Open();
    QCOMPARE(list.ListCount(), 0);
    QCOMPARE(list.SelCount(), 0);
    QCOMPARE(list.ListIndex(), -1);
    QCOMPARE(list.LastIndex(), -1);
    // Row operations on rows that are not there change nothing.
    list.SetSelected(0, true);
    list.SetCell(0, 0, "x");
    QCOMPARE(list.SelCount(), 0);
    QCOMPARE(list.ListCount(), 0);
}

// Writing cell 3 of a row with one text extends that row: cell 1, in the gap, still reads empty,
// cell 0 keeps its text, and no row is added.
void tst_QVListBoxRows::cellsBeyondARowsTextsReadEmptyAndCanBeWritten() {
    QVListBox list;
    list.Event_Open();
    list.AddRow("only");
    QCOMPARE(list.Cell(0, 3), QString());
    list.SetCell(0, 3, "fourth");
    QCOMPARE(list.Cell(0, 3), QString("fourth"));
    QCOMPARE(list.Cell(0, 1), QString());
    QCOMPARE(list.Cell(0, 0), QString("only"));
    QCOMPARE(list.LastIndex(), 0);
}

// Assigning ListIndex clears the earlier selection and raises Change within the call, also for the
// row that is already current and for -1. SetSelected changes the selection silently.
void tst_QVListBoxRows::assigningListIndexSelectsOnlyThatRowAndAlwaysRaisesChange() {
    auto list = makeList(400, 200, 5);
    list->SetSelected(1, true);
    list->SetSelected(3, true);
    QCOMPARE(list->SelCount(), 2);
    // Created after the first selections, and nothing below runs the event loop, so a settle timer
    // cannot add to the counts.
    QSignalSpy change(list.get(), &QVListBox::Change);

    list->SetListIndex(2);
    QCOMPARE(selectedRows(*list), QList<int>{2});
    QCOMPARE(list->ListIndex(), 2);
    QCOMPARE(change.count(), 1);

    list->SetListIndex(2);
    QCOMPARE(change.count(), 2);

    list->SetListIndex(-1);
    QCOMPARE(list->SelCount(), 0);
    QCOMPARE(list->ListIndex(), -1);
    QCOMPARE(change.count(), 3);

    // Selected and setChange raise nothing more than they say.
    list->SetSelected(4, true);
    QCOMPARE(change.count(), 3);
    list->setChange();
    QCOMPARE(change.count(), 4);
}

// Works on QVListRows alone, without a widget. The current row is the first one selected and stays
// so while others join; it moves only when it loses its own selection.
void tst_QVListBoxRows::currentRowFollowsTheSelection() {
    QVListRows rows;
    for (int i = 0; i < 6; ++i)
        rows.AddRow(QString::number(i));
    rows.SetSelected(4, true);
    QCOMPARE(rows.Current(), 4);
    rows.SetSelected(1, true);
    QCOMPARE(rows.Current(), 4);
    // Dropping the current row hands the role to the lowest row still selected.
    rows.SetSelected(4, false);
    QCOMPARE(rows.Current(), 1);
    // The bounds may come in either order: 5 to 3 adds rows 3, 4 and 5 to the selected row 1,
    // which makes 4.
    rows.SelectRange(5, 3);
    QCOMPARE(rows.SelCount(), 4);
    rows.DeselectAllExcept(3, -1);
    QCOMPARE(rows.SelCount(), 1);
    // Row 1 was current and has been dropped, so the role passes to the one row left.
    QCOMPARE(rows.Current(), 3);
    rows.SetSelected(3, false);
    QCOMPARE(rows.Current(), -1);
    QCOMPARE(rows.FirstSelected(), -1);
    rows.SelectAll();
    // With no current row to keep, selecting all makes the lowest row current.
    QCOMPARE(rows.Current(), 0);
    QCOMPARE(rows.LastSelected(), 5);
}

// Selection belongs to the row and travels with it, while tags belong to the index and stay.
// Sorted, the names run Alpha, bravo, charlie, delta, so delta goes from 0 to 3 and charlie
// remains at 2.
void tst_QVListBoxRows::sortMovesRowsAndSelectionButNotAttachments() {
    QVListBox list;
    list.Event_Open();
    for (const char* name : {"delta", "Alpha", "charlie", "bravo"})
        list.AddRow(QString::fromLatin1(name));
    list.SetRowTag(0, QString("tag of index 0"));
    list.SetListIndex(0);      // "delta"
    list.SetSelected(2, true); // "charlie"

    list.SetSortedColumn(0);
    list.Sort();
    QCOMPARE(list.Cell(0, 0), QString("Alpha"));
    QCOMPARE(list.Cell(3, 0), QString("delta"));
    QCOMPARE(list.ListIndex(), 3);
    QCOMPARE(selectedRows(list), (QList<int>{2, 3}));
    QCOMPARE(list.RowTag(0).toString(), QString("tag of index 0"));

    // A direction of -1 sorts descending; the column chosen before still applies.
    list.SetColumnSortDirection(0, -1);
    list.Sort();
    QCOMPARE(list.Cell(0, 0), QString("delta"));
    QCOMPARE(list.Cell(3, 0), QString("Alpha"));
}

// SetSortedColumn leaves the value read by SortedColumn at -1, and a direction set for one column
// touches no other. Column -1 reads as 0 and a write to it is dropped.
void tst_QVListBoxRows::sortDirectionsAndArrowAreSeparate() {
    auto list = makeList(400, 200, 0);
    list->SetColumnCount(3);
    QCOMPARE(list->SortedColumn(), -1);
    list->SetSortedColumn(2);
    QCOMPARE(list->SortedColumn(), -1);

    QCOMPARE(list->ColumnSortDirection(-1), 0);
    list->SetColumnSortDirection(-1, 1);
    QCOMPARE(list->ColumnSortDirection(-1), 0);
    list->SetColumnSortDirection(1, -1);
    QCOMPARE(list->ColumnSortDirection(1), -1);
    QCOMPARE(list->ColumnSortDirection(0), 0);
}

// An index without an entry gives an invalid tag and a 1 x 1 picture of 32 bits.
void tst_QVListBoxRows::rowAttachmentsWithoutEntries() {
    QVListBox list;
    list.Event_Open();
    QVERIFY(!list.RowTag(7).isValid());
    const QImage a = list.RowPicture(7);
    QImage b = list.RowPicture(7);
    QCOMPARE(a.size(), QSize(1, 1));
    QVERIFY(a.depth() == 32);
    b.fill(Qt::red);
    // Painting on one returned placeholder must not show in another.
    QVERIFY(a.pixelColor(0, 0) != b.pixelColor(0, 0));

    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // Attachments are kept by number without regard to the rows: the list is empty and the key
    // negative, yet the picture is stored.
    list.SetRowPicture(-3, picture);
    QCOMPARE(list.RowPicture(-3).size(), QSize(4, 4));
}

// Rows, selection, hover row, scroll position and attachments are reset within the call itself;
// Change follows later, from the settle step.
void tst_QVListBoxRows::deleteAllRowsResetsRowsScrollAndAttachments() {
    auto list = makeList(400, 200, 50);
    list->SetListIndex(30);
    list->SetRowTag(3, 42);
    list->SetRowPicture(3, QImage(2, 2, QImage::Format_ARGB32));
    list->SetScrollValue(400);
    ListKit::hover(list->CanvasList(), QPoint(20, 30));
    QVERIFY(list->MouseOverRow() != -1);
    // Set up after SetListIndex, whose own Change would otherwise be counted.
    QSignalSpy change(list.get(), &QVListBox::Change);

    list->DeleteAllRows();
    QCOMPARE(list->ListCount(), 0);
    QCOMPARE(list->ListIndex(), -1);
    QCOMPARE(list->MouseOverRow(), -1);
    QCOMPARE(list->ScrollValue(), 0);
    QCOMPARE(list->DeltaValue(), 0);
    QVERIFY(!list->RowTag(3).isValid());
    QCOMPARE(list->RowPicture(3).size(), QSize(1, 1));
    QCOMPARE(change.count(), 0);
    QVERIFY(change.wait(200));
    QCOMPARE(change.count(), 1);
}

// Every new row restarts the settle wait, so five rows lead to one Change, timed from the last
// row.
void tst_QVListBoxRows::aBurstOfChangesSettlesOnce() {
    auto list = makeList(400, 200, 0);
    QSignalSpy change(list.get(), &QVListBox::Change);
    QElapsedTimer clock;
    clock.start();
    qint64 lastAdd = 0;
    for (int i = 0; i < 5; ++i) {
        // The gaps must stay well below the settle wait, or the list would settle in the middle of
        // the burst.
        if (i > 0)
            QTest::qWait(5);
        list->AddRow(QString::number(i));
        lastAdd = clock.elapsed();
    }
    QVERIFY(list->SettlePending());
    QVERIFY(change.wait(500));
    const qint64 settled = clock.elapsed();
    // Leaves time for a surplus Change to arrive before the count is checked.
    QTest::qWait(60);
    QCOMPARE(change.count(), 1);
    // The four gaps of 5 ms put the last row about 20 ms after the first, so a wait counted from
    // the first row would end too early here. The bound is 19.
    QVERIFY2(settled - lastAdd >= 19, qPrintable(QString("settled %1 ms after the last row").arg(settled - lastAdd)));
    QVERIFY(!list->SettlePending());

    list->ShowIndex();
    QVERIFY(change.wait(500));
    QCOMPARE(change.count(), 2);
}

// The list has one column, so heading 1 has nowhere to go and reads back empty. The two calls
// share a single Change.
void tst_QVListBoxRows::headingBeyondTheColumnsStoresNothingButSettles() {
    auto list = makeList(400, 200, 0);
    QSignalSpy change(list.get(), &QVListBox::Change);
    list->SetHeading(0, "Code");
    list->SetHeading(1, "Name");
    QCOMPARE(list->Heading(0), QString("Code"));
    QCOMPARE(list->Heading(1), QString());
    QVERIFY(change.wait(500));
    QCOMPARE(change.count(), 1);
}

// The first show opens the list: the earlier row is dropped and the sorted column goes from 0 to
// -1. Showing it again does not open it a second time.
void tst_QVListBoxRows::openEmptiesTheRowsAndRaisesOpenLast() {
    QVListBox list;
    list.AddRow("before the open");
    QSignalSpy open(&list, &QVListBox::Open);
    // Both start at values other than the expected ones, so a handler that never ran would be
    // noticed.
    int rowsAtOpen = -1;
    int sortedAtOpen = 0;
    // The spy only counts. This handler reads the list at the moment of the signal, which shows
    // that Open is raised after the reset.
    connect(&list, &QVListBox::Open, &list, [&] {
        rowsAtOpen = list.ListCount();
        sortedAtOpen = list.SortedColumn();
    });
    QCOMPARE(list.SortedColumn(), 0);
    list.show();
    QCOMPARE(open.count(), 1);
    QCOMPARE(rowsAtOpen, 0);
    QCOMPARE(sortedAtOpen, -1);
    QCOMPARE(list.ScrollAlpha(), 255);
    QVERIFY(!list.ScrollVisible());
    list.hide();
    list.show();
    QCOMPARE(open.count(), 1);
}

CORVANE_GUI_TEST_MAIN(tst_QVListBoxRows)
#include "tst_QVListBoxRows.moc"
