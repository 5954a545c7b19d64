#include "ui/QVWin.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

QVWin::QVWin(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The band follows the pointer even when no button is down.
    setMouseTracking(true);
}

bool QVWin::FrameFits(const QRect& frame, const QList<QRect>& availableAreas) {
    for (const QRect& area : availableAreas) {
        if (area.contains(frame))
            return true;
    }
    return false;
}

void QVWin::NewSize(int left, int top, int width, int height) {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    const QRect frame(left, top, width, height);
    if (FrameFits(frame, areas))
        setGeometry(frame);
}

void QVWin::SetEnableMove(bool value) {
    m_enableMove = value;
    SetMovable(value);
}

void QVWin::SetMovable(bool value) {
    m_isMovable = value;
}

bool QVWin::MouseDown(int, int) {
    return false;
}

void QVWin::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // The pointer got here, so look at the band as a move to this point would.
    SetMovable(m_enableMove && inBand(p.y()));
    if (MouseDown(p.x(), p.y())) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || !m_isMovable) {
        event->ignore();
        return;
    }
    event->accept();
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_movingByHand = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = pos();
}

void QVWin::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->buttons() == Qt::NoButton) {
        m_movingByHand = false;
        SetMovable(m_enableMove && inBand(p.y()));
        emit MouseMove(p.x(), p.y());
        return;
    }
    if (m_movingByHand) {
        move(m_startPos + event->globalPosition().toPoint() - m_pressGlobal);
        return;
    }
    emit MouseDrag(p.x(), p.y());
}

void QVWin::mouseReleaseEvent(QMouseEvent* event) {
    m_movingByHand = false;
    QWidget::mouseReleaseEvent(event);
}

void QVWin::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            SetMovable(m_enableMove && inBand(mapFromGlobal(QCursor::pos()).y()));
            emit Activate();
        } else {
            SetMovable(false);
            emit Deactivate();
        }
    }
    QWidget::changeEvent(event);
}
