#include "controls/QVListBoxCanvas.h"

#include "controls/QVListBox.h"
#include "ui/FocusRingStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWheelEvent>

#include <cstdlib>

QVListCanvas::QVListCanvas(QVListBox* owner) : QWidget(owner), m_owner(owner) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

bool QVListCanvas::event(QEvent* event) {
    // Qt moves the focus on Tab before keyPressEvent sees it; the list answers Tab itself.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void QVListCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    m_owner->CanvasList_Paint(g);
    // The list shows that it has the keyboard focus, like the window's other controls.
    if (hasFocus())
        FocusRingStyle::DrawRing(g, rect());
}

void QVListCanvas::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void QVListCanvas::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void QVListCanvas::press(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (button != Qt::LeftButton && button != Qt::RightButton) {
        event->ignore();
        return;
    }
    const QPoint p = event->position().toPoint();
    // The holder may delete the list from an event of the press.
    QPointer<QVListBox> owner(m_owner);
    const bool tracking = m_owner->CanvasList_MouseDown(p.x(), p.y(), event->modifiers(), button == Qt::RightButton);
    if (owner)
        owner->m_tracking = tracking;
}

void QVListCanvas::mousePressEvent(QMouseEvent* event) {
    press(event);
}

void QVListCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The list tells double clicks by its own time and distance test.
    press(event);
}

void QVListCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->buttons() == Qt::NoButton)
        m_owner->CanvasList_MouseMove(p.x(), p.y());
    else if (m_owner->m_tracking)
        m_owner->CanvasList_MouseDrag(p.x(), p.y());
}

void QVListCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_owner->m_tracking || event->buttons() != Qt::NoButton)
        return;
    m_owner->m_tracking = false;
    const QPoint p = event->position().toPoint();
    m_owner->CanvasList_MouseUp(p.x(), p.y(), event->modifiers());
}

void QVListCanvas::leaveEvent(QEvent*) {
    m_owner->CanvasList_MouseExit();
}

void QVListCanvas::wheelEvent(QWheelEvent* event) {
    const QPoint p = event->position().toPoint();
    m_owner->m_wheelShift = event->modifiers() & Qt::ShiftModifier;
    bool handled;
    if (!event->pixelDelta().isNull()) {
        // Trackpads report points already; their direction is the opposite of ours.
        m_owner->m_wheelPrecise = true;
        handled = m_owner->CanvasList_MouseWheel(p.x(), p.y(), -event->pixelDelta().x(), -event->pixelDelta().y());
    } else {
        m_owner->m_wheelPrecise = false;
        const int angle = -event->angleDelta().y();
        if (angle % 120 == 0 && m_owner->m_wheelRemainder == 0) {
            handled = m_owner->CanvasList_MouseWheel(p.x(), p.y(), -event->angleDelta().x() / 120, angle / 120);
        } else {
            // High-resolution wheels send parts of a notch: a notch is 20 points, so every
            // 6 units (of 120 per notch) make one point; the rest waits for the next event.
            m_owner->m_wheelRemainder += angle;
            int points = m_owner->m_wheelRemainder / 6;
            m_owner->m_wheelRemainder -= points * 6;
            const int direction = angle > 0 ? 1 : angle < 0 ? -1 : 0;
            if (m_owner->m_wheelShift)
                points *= 2;
            handled = m_owner->SubWheel(points == 0 ? 0 : direction, points);
        }
    }
    m_owner->m_wheelPrecise = false;
    event->setAccepted(handled);
}

void QVListCanvas::keyPressEvent(QKeyEvent* event) {
    const QString key = QVListBox::KeyString(*event);
    if (key.isEmpty()) {
        event->ignore();
        return;
    }
    event->setAccepted(m_owner->CanvasList_KeyDown(key, event->modifiers()));
}

QVHeaderCanvas::QVHeaderCanvas(QVListBox* owner) : QWidget(owner), m_owner(owner) {
    setFocusPolicy(Qt::NoFocus);
}

void QVHeaderCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    m_owner->CanvasHeader_Paint(g);
}

void QVHeaderCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_tracking = m_owner->CanvasHeader_MouseDown(p.x(), p.y());
}

void QVHeaderCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_tracking)
        return;
    m_tracking = false;
    const QPoint p = event->position().toPoint();
    m_owner->CanvasHeader_MouseUp(p.x(), p.y());
}
