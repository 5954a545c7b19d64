/*
 * Turns mouse presses and moves into a position along one axis, kept between two bounds while
 * dragging. A press records where the pointer is, each drag step moves the divider by the distance
 * since then, and the release clears that record. The resize pointer is pushed on the
 * application's cursor stack, so one flag remembers whether it is there, and leaving, releasing,
 * hiding, disabling and destruction each take it back.
 */
#include "controls/QVSplit.h"

#include "ui/Appearance.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

QVSplit::QVSplit(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

QVSplit::~QVSplit() {
    // The override cursor belongs to the application and would outlive a divider destroyed under
    // the pointer.
    SubArrowCursor();
}

QColor QVSplit::FillColor() const {
    return Appearance::isDark() ? m_darkFill : m_fill;
}

void QVSplit::setFillColor(const QColor& c) {
    m_fill = c;
    update();
}

void QVSplit::setDarkFillColor(const QColor& c) {
    m_darkFill = c;
    update();
}

QPoint QVSplit::SubFrameOrigin() const {
    // Left and Top are in the parent's coordinates; as a direct child of the main window
    // that is the window's content area.
    const QWidget* frame = parentWidget() ? parentWidget() : window();
    return frame->mapToGlobal(QPoint(0, 0));
}

int QVSplit::SubPointer(const QPointF& globalPointer) const {
    // Starts from the global position because the divider moves under the pointer: its own local
    // coordinates would shift with each step.
    const QPoint p = globalPointer.toPoint() - SubFrameOrigin();
    return m_isVertical ? p.x() : p.y();
}

int QVSplit::SubPosition() const {
    return m_isVertical ? x() : y();
}

void QVSplit::SubSetPosition(int v) {
    if (m_isVertical)
        move(v, y());
    else
        move(x(), v);
}

// The pointer shape is the application's while it shows resize arrows, so that it stays
// an arrow pair when a fast drag outruns the thin divider.
void QVSplit::SubResizeCursor() {
    const QCursor shape(m_isVertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    // Qt stacks override cursors and SubArrowCursor pops just one, so a press after an enter must
    // replace the shape, not push a second.
    if (m_cursorSet) {
        QGuiApplication::changeOverrideCursor(shape);
    } else {
        QGuiApplication::setOverrideCursor(shape);
        m_cursorSet = true;
    }
}

void QVSplit::SubArrowCursor() {
    if (!m_cursorSet)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
}

void QVSplit::Event_MouseDown(const QPointF& globalPointer) {
    m_sts = false;
    m_pos = SubPointer(globalPointer);
    SubResizeCursor();
}

void QVSplit::Event_MouseDrag(const QPointF& globalPointer) {
    if (m_pos != 0) {
        const int m = SubPointer(globalPointer);
        if (!m_sts) {
            // Moving by the difference keeps the grab point: at 390, pressed at 392 and dragged to
            // 395, the divider goes to 393. With bounds 100 and 400, a drag from there to 410 asks
            // for 408, so it stops at 400 and is held.
            const int p = SubPosition() + (m - m_pos);
            if (p >= m_posMin && p <= m_posMax) {
                SubSetPosition(p);
                m_pos = m;
            } else {
                SubSetPosition(p < m_posMin ? m_posMin : m_posMax);
                m_sts = true;
            }
        }
        // Back strictly between the bounds: the divider jumps under the pointer.
        if (m_sts && m > m_posMin && m < m_posMax) {
            m_pos = m;
            SubSetPosition(m);
            m_sts = false;
        }
    }
    emit Moved();
}

void QVSplit::Event_MouseUp() {
    SubArrowCursor();
    m_pos = 0;
    m_sts = false;
    emit Finisch();
}

void QVSplit::Event_MouseEnter() {
    SubResizeCursor();
}

void QVSplit::Event_MouseExit() {
    SubArrowCursor();
}

void QVSplit::Event_Open() {
    // Can only switch the flag on: a vertical setting made before the first show survives on a
    // wide or square divider.
    if (width() < height())
        m_isVertical = true;
    emit Open();
}

void QVSplit::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        Event_MouseDown(event->globalPosition());
}

void QVSplit::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A move event names no single button, so the held ones are tested.
    if (event->buttons().testFlag(Qt::LeftButton))
        Event_MouseDrag(event->globalPosition());
}

void QVSplit::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton)
        Event_MouseUp();
}

void QVSplit::enterEvent(QEnterEvent*) {
    Event_MouseEnter();
}

void QVSplit::leaveEvent(QEvent*) {
    Event_MouseExit();
}

void QVSplit::showEvent(QShowEvent*) {
    // Show events come again after each hide; the flag limits the opening to the first.
    if (!m_opened) {
        m_opened = true;
        Event_Open();
    }
}

void QVSplit::hideEvent(QHideEvent*) {
    // No more enter or leave will come while hidden: give the pointer back now.
    SubArrowCursor();
    // Ends the drag without Finisch; later moves find 0 and leave the position alone.
    m_pos = 0;
    m_sts = false;
}

void QVSplit::changeEvent(QEvent* event) {
    // A disabled widget gets no mouse events, so the release that would end the drag can't be
    // counted on.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        SubArrowCursor();
        m_pos = 0;
        m_sts = false;
    }
    QWidget::changeEvent(event);
}

void QVSplit::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.fillRect(rect(), FillColor());
}
