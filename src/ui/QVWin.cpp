#include "ui/QVWin.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#ifdef CORVANE_HAVE_X11
#include <QtGui/qguiapplication_platform.h>

#include <X11/Xlib.h>
#endif

namespace {
std::function<bool(QWindow&)>& systemMoveForTests() {
    static std::function<bool(QWindow&)> start;
    return start;
}

std::function<bool()>& buttonHeldForTests() {
    static std::function<bool()> held;
    return held;
}

// The left button as the window system has it now, not as the queued events say; true
// where the program cannot ask (Wayland, offscreen), which leaves the events to decide.
bool leftButtonHeldNow() {
    if (buttonHeldForTests())
        return buttonHeldForTests()();
#ifdef CORVANE_HAVE_X11
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (Display* display = x11 ? x11->display() : nullptr) {
            Window root = 0;
            Window child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int mask = 0;
            // The reply carries the buttons also when the pointer is on another screen.
            XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
            return (mask & Button1Mask) != 0;
        }
    }
#endif
    return true;
}
} // namespace

void QVWin::setSystemMoveForTests(std::function<bool(QWindow&)> start) {
    systemMoveForTests() = std::move(start);
}

void QVWin::setButtonHeldForTests(std::function<bool()> held) {
    buttonHeldForTests() = std::move(held);
}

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
    m_movePending = true;
    m_movingByHand = false;
    m_pressGlobal = event->globalPosition().toPoint();
    m_startPos = pos();
}

void QVWin::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QPoint global = event->globalPosition().toPoint();
    if (event->buttons() == Qt::NoButton) {
        m_movePending = false;
        m_movingByHand = false;
        SetMovable(m_enableMove && inBand(p.y()));
        emit MouseMove(p.x(), p.y());
        return;
    }
    if (m_movePending) {
        // The drag distance, not any movement: a tap's pointer may shake by a point or
        // two between press and release, and a move started then would still stick.
        if ((global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
            return;
        m_movePending = false;
        // The press, the motion and the release of a flick (or of a drag made while the
        // program was busy) arrive together: the button may be up already, and a move
        // asked for now would never see its release.
        if (!leftButtonHeldNow())
            return;
        if (startSystemMove())
            return;
        m_movingByHand = true;
    }
    if (m_movingByHand) {
        move(m_startPos + global - m_pressGlobal);
        return;
    }
    emit MouseDrag(p.x(), p.y());
}

void QVWin::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_movePending = false;
        m_movingByHand = false;
    }
    QWidget::mouseReleaseEvent(event);
}

bool QVWin::startSystemMove() {
    QWindow* window = windowHandle();
    if (!window)
        return false;
    if (systemMoveForTests())
        return systemMoveForTests()(*window);
    return window->startSystemMove();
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
