#pragma once

#include <QPoint>
#include <QWidget>

class QPainter;

// What the icon button and the kind button share: the routing of Qt's events into
// their handlers. The first polish opens the control, a scale change reaches
// Event_ScaleFactorChanged, a change of the active window activates or deactivates it,
// and presses are followed one button at a time: moves count only while a press is
// held, and a release elsewhere than the last position is a drag there first. Each
// button draws and reacts in its own handlers.
class IconButtonBase : public QWidget {
    Q_OBJECT

public:
    explicit IconButtonBase(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

    // Once, at the first polish.
    virtual void Event_Open() = 0;
    virtual void Event_Paint(QPainter& painter) = 0;
    virtual void Event_MouseEnter() = 0;
    virtual void Event_MouseExit() = 0;
    // Coordinates are whole points in the control's coordinates.
    virtual void Event_MouseDown(int x, int y) = 0;
    virtual void Event_MouseDrag(int x, int y) = 0;
    virtual void Event_MouseUp(int x, int y) = 0;
    virtual void Event_ScaleFactorChanged() = 0;
    // The look depends on the application being in front: redraw.
    virtual void Event_Activate();
    virtual void Event_Deactivate();

private:
    bool m_opened = false;
    // The button whose press this control is following; NoButton between presses.
    Qt::MouseButton m_pressButton = Qt::NoButton;
    // Where the followed press or its last drag was, in the control's coordinates.
    QPoint m_lastPress;
};
