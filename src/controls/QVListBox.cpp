/*
 * Builds a list control from a heading strip and a row canvas, and keeps its layout, columns, rows
 * and timers in step. Opening runs once, on the first show or on a direct call, and starts from an
 * empty list, so rows meant to stay are added from the Open signal onward. Row and heading changes
 * do not redraw by themselves; they go through RestartSettle, which gathers a burst into one
 * TimerEndAddRow_Action. Resizing lays out the canvases first and then runs SubResize, which works
 * on the new sizes.
 */
#include "controls/QVListBox.h"

#include "controls/KeyCharacter.h"
#include "controls/QVListBoxCanvas.h"
#include "core/LeadingNumber.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int kHeaderHeight = 23;
constexpr int kSettleMs = 20;

} // namespace

QVListBox::QVListBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(400, 200);

    m_canvasList = new QVListCanvas(this);
    m_canvasList->setGeometry(0, 24, 400, 176);

    // The timers are children of the list and are only prepared here; none of them runs until
    // something starts it.
    auto makeTimer = [this](int ms, void (QVListBox::*slot)()) {
        auto* t = new QTimer(this);
        t->setInterval(ms);
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, slot);
        return t;
    };
    m_timerOn = makeTimer(10, &QVListBox::TimerON_Action);
    m_timerOff = makeTimer(20, &QVListBox::TimerOFF_Action);
    m_timerHide = makeTimer(600, &QVListBox::TimerHide_Action);
    m_timerEndAddRow = new QTimer(this);
    m_timerEndAddRow->setSingleShot(true);
    m_timerEndAddRow->setTimerType(Qt::PreciseTimer);
    // A burst of row changes only moves the deadline; the timer itself is started once.
    connect(m_timerEndAddRow, &QTimer::timeout, this, [this] {
        // Example: changes at 0 and 15 ms put the deadline at 35 ms. The timer fires at 20, finds
        // 15 ms left, starts again for that time and settles at 35.
        const qint64 left = m_settleDeadline.remainingTime();
        if (left > 0)
            m_timerEndAddRow->start(int(left));
        else
            TimerEndAddRow_Action();
    });

    m_canvasHeader = new QVHeaderCanvas(this);
    m_canvasHeader->setGeometry(0, 0, 400, kHeaderHeight);
    m_canvasHeader->hide();

    // The container takes no focus of its own, so a setFocus on the list lands on the canvas that
    // handles the keys.
    setFocusProxy(m_canvasList);
}

QVListBox::~QVListBox() = default;

// ---- Opening, layout, activation ----------------------------------------------------

void QVListBox::Event_Open() {
    // showEvent calls this on every show. Without the guard, hiding and showing the list again
    // would delete its rows.
    if (m_opened)
        return;
    m_opened = true;
    BuildPictures();
    m_mouseOverRow = -1;
    m_sortedColumn = -1;
    SubSetChrFactor();
    SetHasHeading(m_hasHeading);
    m_scrollAlpha = 255;
    SubScrollAlpha(255);
    DeleteAllRows();
    if (isActiveWindow())
        m_onActiveWindow = true;
    // Raised last, after the rows were cleared, so rows that a handler adds here survive.
    emit Open();
}

void QVListBox::BuildPictures() {
    // Edge shadows: every pixel row one colour, opacity out of 255.
    struct Line {
        int grey;
        int opacity;
    };
    static constexpr Line top[8] = {{46, 59}, {0, 38}, {0, 27}, {0, 18}, {0, 11}, {0, 6}, {0, 2}, {0, 0}};
    static constexpr Line bottom[8] = {{0, 0}, {0, 2}, {0, 6}, {0, 11}, {0, 18}, {0, 27}, {0, 38}, {48, 59}};
    m_icShaTop = QImage(16, 8, QImage::Format_ARGB32);
    m_icShaBot = QImage(16, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            m_icShaTop.setPixelColor(x, y, QColor(top[y].grey, top[y].grey, top[y].grey, top[y].opacity));
            m_icShaBot.setPixelColor(x, y, QColor(bottom[y].grey, bottom[y].grey, bottom[y].grey, bottom[y].opacity));
        }
    }
    // The heading separator: a grey gradient from 238 at the top to 175 at the bottom.
    m_sepHeader = QImage(1, 22, QImage::Format_ARGB32);
    for (int y = 0; y < 22; ++y)
        m_sepHeader.setPixelColor(0, y, QColor(238 - 3 * y, 238 - 3 * y, 238 - 3 * y));
}

void QVListBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Event_Open();
    // The native window may not exist before the show, hence the connection here. UniqueConnection
    // keeps repeated shows from stacking up connections; it needs a member function as the slot,
    // as it does not work with a lambda.
    if (QWindow* w = window()->windowHandle()) {
        connect(w, &QWindow::screenChanged, this, &QVListBox::Event_ScaleFactorChanged, Qt::UniqueConnection);
    }
}

void QVListBox::SubLayoutCanvases() {
    const int top = m_hasHeading ? kHeaderHeight : 0;
    m_canvasHeader->setGeometry(0, 0, width(), kHeaderHeight);
    m_canvasHeader->setVisible(m_hasHeading);
    // The height is held at 0 when the control is lower than the heading strip.
    m_canvasList->setGeometry(0, top, width(), std::max(0, height() - top));
}

void QVListBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SubLayoutCanvases();
    Event_Resizing();
    Event_Resized();
}

void QVListBox::Event_Resizing() {
    SubResize();
}

void QVListBox::Event_Resized() {
    m_lastHeight = height();
    SubResize();
}

void QVListBox::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow())
            Event_Activate();
        else
            Event_Deactivate();
    } else if (event->type() == QEvent::FontChange) {
        SubSetChrFactor();
    }
}

void QVListBox::Event_Activate() {
    m_onActiveWindow = true;
    Invalidate();
}

void QVListBox::Event_Deactivate() {
    m_onActiveWindow = false;
    Invalidate();
}

void QVListBox::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    Event_MouseExit();
}

void QVListBox::Event_MouseExit() {
    // While a button is held the thumb may be in the middle of a drag, so leaving the control does
    // not end the hover state.
    if (!m_mouseOverScroll || QGuiApplication::mouseButtons() != Qt::NoButton)
        return;
    m_mouseOverScroll = false;
    Invalidate();
    StartTimer(m_timerHide, true);
}

void QVListBox::keyPressEvent(QKeyEvent* event) {
    // Keys that reach the container itself are passed on.
    event->ignore();
}

void QVListBox::SetFocus() {
    m_canvasList->setFocus(Qt::OtherFocusReason);
}

// ---- Settings ---------------------------------------------------------------------

void QVListBox::SetRowHeight(int height) {
    m_rowHeight = std::max(1, height);
}

void QVListBox::SetHasHeading(bool on) {
    m_hasHeading = on;
    SubLayoutCanvases();
    const int h = CanvasHeight();
    // Centres the current row: row 50 at height 21 on a canvas of 176 gives 1050 - 77 = 973. The
    // upper limit is applied before the lower one, so the result never falls below 0; row 0 gives
    // -77 and ends at 0. Without a current row the list goes to the top. The 64-bit product keeps
    // large lists from overflowing.
    qint64 v = 0;
    if (ListIndex() != -1) {
        v = qint64(ListIndex()) * m_rowHeight - (h - m_rowHeight) / 2;
        v = std::min(v, ScrollRange());
    }
    m_scrollValue = int(std::max<qint64>(v, 0));
    m_deltaValue = m_scrollValue;
    SubResize();
}

void QVListBox::SetColumnCount(int count) {
    m_columnCount = std::max(0, count);
    updateColumnWidth();
}

void QVListBox::SetColumnWidths(const QString& widths) {
    m_columnWidths = widths;
    updateColumnWidth();
}

void QVListBox::SetColumnAlignment(int column, int alignment) {
    if (column < 0)
        return;
    // An alignment may be set before its column exists. The list grows to fit, with 0 in the gaps,
    // and updateColumnWidth never shortens it.
    if (m_columnAlignment.size() <= column)
        m_columnAlignment.resize(column + 1);
    m_columnAlignment[column] = alignment;
}

// Two passes: the first adds up the fixed widths and counts the stars, the second assigns the
// widths. With "100,*,50", three columns and a width of 400, the sum is 150, the share 250, and
// the columns become 100, 250 and 50.
void QVListBox::updateColumnWidth() {
    m_colWidth.resize(m_columnCount + 1);
    m_columnAlignment.resize(std::max<qsizetype>(m_columnAlignment.size(), m_columnCount + 1));

    const QStringList fields = m_columnWidths.split(u',');
    int stars = 0;
    qint64 sum = 0;
    for (const QString& f : fields) {
        if (f.trimmed() == u"*")
            ++stars;
        else
            sum = qint64(double(sum) + LeadingNumber::Decimal(f, LeadingNumber::Exponent::Ignore));
    }
    qint64 share = 0;
    if (stars > 0)
        share = std::max<qint64>(0, (width() - sum) / stars);
    // The share is never negative, even if the fixed widths exceed the control. Its division drops
    // the remainder, so a few points may stay unused at the right.
    for (int j = 0; j < m_columnCount; ++j) {
        const QString f = j < fields.size() ? fields[j] : QString();
        const double n = LeadingNumber::Decimal(f, LeadingNumber::Exponent::Ignore);
        const qint64 w = (f.trimmed() == u"*" || qint64(n) == 0) ? share : qint64(n);
        // The clamp makes the narrowing to int lossless.
        m_colWidth[j] = int(std::clamp<qint64>(w, -1000000, 1000000));
    }
}

QString QVListBox::Heading(int column) const {
    if (column < 0 || column >= int(m_heading.size()))
        return QString();
    return m_heading[size_t(column)];
}

void QVListBox::SetHeading(int column, const QString& text) {
    // A heading for a column not yet counted is dropped, so the column count has to be set first.
    // The array size is a second limit.
    if (column >= 0 && column < m_columnCount && column < int(m_heading.size()))
        m_heading[size_t(column)] = text;
    RestartSettle();
}

void QVListBox::SortReset() {
    // Only the arrow goes; the order of the rows and the store's sort settings stay as they are.
    m_sortedColumn = -1;
    m_canvasHeader->update();
}

int QVListBox::SubHeaderClick(int x) const {
    int right = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        // Adds widths up to each column's right edge, which belongs to the next column. With
        // widths 100, 250 and 50, x = 99 gives column 0, x = 100 column 1 and x = 400 gives -1.
        right += m_colWidth.value(c);
        if (right > x)
            return c;
    }
    return -1;
}

// ---- Rows -------------------------------------------------------------------------

void QVListBox::AddRow(const QString& text) {
    m_rows.AddRow(text);
    RestartSettle();
}

void QVListBox::AddRow(const QStringList& texts) {
    m_rows.AddRow(texts);
    RestartSettle();
}

void QVListBox::DeleteAllRows() {
    m_rows.Clear();
    // Tags and pictures are keyed by row index, so any left behind would attach themselves to the
    // new rows.
    m_rowTag = {};
    m_rowPicture = {};
    m_mouseOverRow = -1;
    m_scrollValue = 0;
    m_deltaValue = 0;
    RestartSettle();
}

void QVListBox::Invalidate() {
    m_canvasList->update();
}

void QVListBox::SetListIndex(int row) {
    m_rows.SetCurrentOnly(row);
    // A handler of Change may delete the list; the guarded pointer prevents touching it
    // afterwards. The row is set before the signal, so handlers already read the new index.
    QPointer<QVListBox> alive(this);
    emit Change();
    if (alive)
        Invalidate();
}

QImage QVListBox::RowPicture(int row) const {
    const auto it = m_rowPicture.constFind(row);
    if (it != m_rowPicture.constEnd())
        return it.value();
    QImage empty(1, 1, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    empty.fill(Qt::transparent);
    return empty;
}

void QVListBox::RestartSettle() {
    m_settleDeadline.setRemainingTime(kSettleMs, Qt::PreciseTimer);
    // A running timer is left alone; its timeout handler compares against the deadline moved above
    // and waits out the rest.
    if (!m_timerEndAddRow->isActive())
        m_timerEndAddRow->start(kSettleMs);
}

bool QVListBox::SettlePending() const {
    return m_timerEndAddRow->isActive();
}

// ---- Keys -------------------------------------------------------------------------

QString QVListBox::KeyString(const QKeyEvent& event) {
    return KeyCharacter::Of(event, KeyCharacter::Enter::OwnCode);
}
