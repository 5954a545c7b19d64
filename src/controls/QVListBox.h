#pragma once

#include "controls/QVListBoxHolder.h"
#include "controls/QVListRows.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>

class QKeyEvent;
class QPainter;
class QTimer;

// The program's custom-drawn list: fixed-height rows on a striped canvas, an optional
// strip of column headings, and a thin rounded scroll thumb that fades in while the
// user scrolls or points at the right-hand gutter and fades out again afterwards.
//
// The rows live in a QVListRows store. Everything is drawn in the paint of the list
// canvas, and at each step the holder (QVListBoxHolder) may take over: draw the row
// itself, draw a backdrop, or draw over the result (FrontPaint).
//
// Scroll positions are in points: row i has its top at i * RowHeight - ScrollValue on
// the list canvas. Changes of the rows settle 20 ms after the last one: the scroll
// position is clamped, the thumb resized and Change raised once for a whole refill.
//
// The control opens (Event_Open: shadows, text placement, layout, empty rows, then the
// Open signal) when it is first shown, or earlier when the holder calls Event_Open
// itself; rows added before the open are removed by it.
class QVListBox : public QWidget {
    Q_OBJECT

public:
    explicit QVListBox(QWidget* parent = nullptr);
    ~QVListBox() override;

    // The window that answers the list's Boolean events; none: every answer is false.
    void SetHolder(QVListBoxHolder* holder) { m_holder = holder; }
    QVListBoxHolder* Holder() const { return m_holder; }

    // ---- Settings -----------------------------------------------------------------
    int RowHeight() const { return m_rowHeight; }
    // Values below 1 count as 1: the row arithmetic divides by the height.
    void SetRowHeight(int height);
    // Sets the row height, fades the thumb in and centres the current row.
    void SetDefaultRowHeight(int height);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on) { m_multiSelect = on; }
    bool ShowScroll() const { return m_showScroll; }
    void SetShowScroll(bool on) { m_showScroll = on; }
    bool FollowMouse() const { return m_followMouse; }
    void SetFollowMouse(bool on) { m_followMouse = on; }
    bool ShadowOnTop() const { return m_shadowOnTop; }
    void SetShadowOnTop(bool on) { m_shadowOnTop = on; }
    bool ShadowOnBottom() const { return m_shadowOnBottom; }
    void SetShadowOnBottom(bool on) { m_shadowOnBottom = on; }
    bool autoMoveScroll() const { return m_autoMoveScroll; }
    void SetautoMoveScroll(bool on) { m_autoMoveScroll = on; }
    bool DisableHeaderClick() const { return m_disableHeaderClick; }
    void SetDisableHeaderClick(bool on) { m_disableHeaderClick = on; }
    bool firstSeparator() const { return m_firstSeparator; }
    void SetfirstSeparator(bool on) { m_firstSeparator = on; }

    // ---- Columns and headings -----------------------------------------------------
    bool HasHeading() const { return m_hasHeading; }
    // Shows or hides the heading strip, lays the canvases out and centres the current row.
    void SetHasHeading(bool on);
    int ColumnCount() const { return m_columnCount; }
    void SetColumnCount(int count);
    QString ColumnWidths() const { return m_columnWidths; }
    // Comma-separated widths in points; "*", 0 or a missing field shares what is left
    // of the control's width equally with the other such columns.
    void SetColumnWidths(const QString& widths);
    int ColWidth(int column) const { return m_colWidth.value(column); }
    // 2 centres the column's text; anything else indents it from the left.
    int ColumnAlignment(int column) const { return m_columnAlignment.value(column); }
    void SetColumnAlignment(int column, int alignment);
    QString Heading(int column) const;
    // Stored only for column < ColumnCount; settles the list in every case.
    void SetHeading(int column, const QString& text);
    // The column whose heading shows the sort arrow, -1 for none.
    int SortedColumn() const { return m_sortedColumn; }
    // Sets the column the rows are sorted by (Sort); the heading arrow stays.
    void SetSortedColumn(int column) { m_rows.SetSortColumn(column); }
    // -1 descending, 0 none, 1 ascending.
    int ColumnSortDirection(int column) const { return m_rows.SortDirection(column); }
    void SetColumnSortDirection(int column, int direction) { m_rows.SetSortDirection(column, direction); }
    // Removes the heading arrow (SortedColumn -1) and redraws the headings.
    void SortReset();
    // The column under x on the heading strip, -1 past the last column.
    int SubHeaderClick(int x) const;

    // ---- Rows and cells -----------------------------------------------------------
    int ListCount() const { return m_rows.Count(); }
    int LastIndex() const { return m_rows.LastIndex(); }
    QString Cell(int row, int column) const { return m_rows.Cell(row, column); }
    // No redraw, no event.
    void SetCell(int row, int column, const QString& text) { m_rows.SetCell(row, column, text); }
    void AddRow(const QString& text);
    void AddRow(const QStringList& texts);
    // Room for that many rows in all, for a large refill.
    void ReserveRows(int rows) { m_rows.Reserve(rows); }
    void DeleteAllRows();
    // Orders the rows by the sort column; row tags and pictures stay with their index.
    void Sort() { m_rows.Sort(); }
    // Redraws the list canvas (not the headings).
    void Invalidate();

    // ---- Selection and focus ------------------------------------------------------
    bool Selected(int row) const { return m_rows.Selected(row); }
    // One row's flag; no redraw, no Change.
    void SetSelected(int row, bool selected) { m_rows.SetSelected(row, selected); }
    int SelCount() const { return m_rows.SelCount(); }
    int ListIndex() const { return m_rows.Current(); }
    // Makes the row the only selected and current row (-1: none), raises Change and
    // redraws, also when the row was current already.
    void SetListIndex(int row);
    void setChange() { emit Change(); }
    // Settles the list again (20 ms later).
    void ShowIndex() { RestartSettle(); }
    void SetFocus();

    // ---- Row attachments, by index ------------------------------------------------
    // Invalid when none is stored.
    QVariant RowTag(int row) const { return m_rowTag.value(row); }
    void SetRowTag(int row, const QVariant& value) { m_rowTag.insert(row, value); }
    // A new transparent 1 x 1 picture when none is stored.
    QImage RowPicture(int row) const;
    void SetRowPicture(int row, const QImage& picture) { m_rowPicture.insert(row, picture); }

    // ---- Scrolling ----------------------------------------------------------------
    // Scrolls so that the current row stands two rows below the top.
    void ScrollTo();
    // Column widths, narrow thumb, thumb size and place; run on every resize.
    void SubResize();
    // A wheel delta (positive toward later rows) in points, for the event being handled.
    int SubRealScroll(int delta) const;
    // Precise (trackpad) deltas grow with their size, wheel notches are 20 points,
    // Shift doubles.
    static int SubRealScroll(int delta, bool precise, bool shift);
    // Scrolls to v as the navigation keys do: no fade; v may lie outside the range.
    void SetScrollValue(int v);

    // ---- State, read only ---------------------------------------------------------
    int ScrollValue() const { return m_scrollValue; }
    int DeltaValue() const { return m_deltaValue; }
    int LastScrollValue() const { return m_lastScrollValue; }
    double ScrollFactor() const { return m_scrollFactor; }
    // The thumb: top in the control's coordinates, left, width and height in the canvas's.
    int ScrollTop() const { return m_scrollTop; }
    int ScrollHeight() const { return m_scrollHeight; }
    int ScrollLeft() const { return m_scrollLeft; }
    int ScrollWidth() const { return m_scrollWidth; }
    // 16 fully shown ... 255 hidden.
    int ScrollAlpha() const { return m_scrollAlpha; }
    bool ScrollVisible() const { return m_scrollVisible; }
    bool DisplayScrollBack() const { return m_displayScrollBack; }
    bool MouseOverScroll() const { return m_mouseOverScroll; }
    int MouseOverRow() const { return m_mouseOverRow; }
    bool OnActiveWindow() const { return m_onActiveWindow; }
    int chrHeight() const { return m_chrHeight; }
    int startPos() const { return m_startPos; }
    int endPos() const { return m_endPos; }
    bool ListDraged() const { return m_listDraged; }

    QWidget* CanvasList() const { return m_canvasList; }
    QWidget* CanvasHeader() const { return m_canvasHeader; }
    const QTimer* TimerON() const { return m_timerOn; }
    const QTimer* TimerOFF() const { return m_timerOff; }
    const QTimer* TimerHide() const { return m_timerHide; }
    bool SettlePending() const;

    // The one-character key text the list and its holder work with (see KeyCharacter);
    // the keypad's Enter is code 3.
    static QString KeyString(const QKeyEvent& event);

    // ---- Handlers of the control's own events -------------------------------------
    void Event_Open();
    void Event_Activate();
    void Event_Deactivate();
    void Event_MouseExit();
    void Event_Resizing();
    void Event_Resized();
    void Event_ScaleFactorChanged() { SubSetChrFactor(); }

    QSize sizeHint() const override { return QSize(400, 200); }

public slots:
    void TimerON_Action();
    void TimerOFF_Action();
    void TimerHide_Action();
    void TimerEndAddRow_Action();

signals:
    void HeaderPressed(int column, bool descending);
    void DoubleClick(int row);
    void NextFocus();
    void Change();
    void CellClick(int row);
    void DragDocument(int x, int y);
    void Open();
    void CellMouseMove(int row, int x);
    // The last step of every paint of the list canvas.
    void FrontPaint(QPainter* g);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class QVListCanvas;
    friend class QVHeaderCanvas;

    // List canvas handlers (input and paint).
    void CanvasList_Paint(QPainter& g);
    bool CanvasList_MouseDown(int x, int y, Qt::KeyboardModifiers modifiers, bool contextual);
    void CanvasList_MouseDrag(int x, int y);
    void CanvasList_MouseUp(int x, int y, Qt::KeyboardModifiers modifiers);
    void CanvasList_MouseMove(int x, int y);
    void CanvasList_MouseExit();
    bool CanvasList_MouseWheel(int x, int y, int deltaX, int deltaY);
    bool CanvasList_KeyDown(const QString& key, Qt::KeyboardModifiers modifiers);
    void CanvasHeader_Paint(QPainter& g);
    bool CanvasHeader_MouseDown(int x, int y);
    void CanvasHeader_MouseUp(int x, int y);

    // A wheel step already turned into points (dY gives the direction).
    bool SubWheel(int dY, int points);
    void SubGutterPress(int y);
    // False when an event on the way deleted the list.
    bool SubKeyUp(bool shift);
    bool SubKeyDown(bool shift);
    void SubScrollByKey(int value);

    void SubScrollAlpha(int alpha);
    void ScrollResfresh();
    void ResizeScroll();
    void updateColumnWidth();
    void SubSetChrFactor();
    void SubLayoutCanvases();
    void RestartSettle();
    // Switches a timer on in that mode; a timer already on keeps its countdown.
    static void StartTimer(QTimer* timer, bool repeating);
    void BuildPictures();

    // Scroll arithmetic, guarded against empty lists and exact fits.
    int CanvasHeight() const;
    int CanvasWidth() const;
    int CanvasTop() const;
    qint64 ContentHeight() const;
    qint64 ScrollRange() const;
    int PositionFromThumb(bool magnitude) const;
    int RowAt(int y) const;

    QVListBoxHolder* m_holder = nullptr;
    QVListRows m_rows;
    QWidget* m_canvasList = nullptr;
    QWidget* m_canvasHeader = nullptr;
    QTimer* m_timerOn = nullptr;
    QTimer* m_timerOff = nullptr;
    QTimer* m_timerHide = nullptr;
    QTimer* m_timerEndAddRow = nullptr;
    QDeadlineTimer m_settleDeadline;

    int m_rowHeight = 21;
    bool m_multiSelect = false;
    bool m_showScroll = false;
    bool m_followMouse = false;
    bool m_shadowOnTop = false;
    bool m_shadowOnBottom = false;
    bool m_autoMoveScroll = false;
    bool m_disableHeaderClick = false;
    bool m_firstSeparator = false;

    bool m_opened = false;
    bool m_hasHeading = false;
    int m_columnCount = 0;
    QString m_columnWidths;
    QList<int> m_colWidth;
    QList<int> m_columnAlignment;
    std::array<QString, 33> m_heading;
    int m_sortedColumn = 0;
    int m_headerClickDown = 0;

    int m_scrollAlpha = 0;
    int m_scrollValue = 0;
    double m_scrollFactor = 0;
    bool m_mouseOverScroll = false;
    int m_scrollDown = -1;
    qint64 m_lastClickTicks = 0;
    int m_lastClickX = 0;
    int m_lastClickY = 0;
    int m_deltaValue = 0;
    int m_lastScrollValue = -10;
    bool m_listDraged = false;
    bool m_displayScrollBack = false;
    int m_startPos = 0;
    int m_endPos = 0;
    int m_mouseOverRow = -1;
    int m_scrollTop = 0;
    int m_scrollHeight = 0;
    int m_scrollLeft = 0;
    int m_scrollWidth = 0;
    bool m_scrollVisible = false;
    int m_lastHeight = 0;
    int m_chrHeight = 0;
    bool m_onActiveWindow = false;

    // Press tracking: a press the list answered with true gets its drags and release.
    bool m_tracking = false;
    // Wheel notches of high-resolution wheels arrive in parts (1/120 of a notch).
    int m_wheelRemainder = 0;
    bool m_wheelPrecise = false;
    bool m_wheelShift = false;

    QHash<int, QVariant> m_rowTag;
    QHash<int, QImage> m_rowPicture;
    QImage m_icShaTop;
    QImage m_icShaBot;
    QImage m_sepHeader;
};
