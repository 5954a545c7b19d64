#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QWindow;

// A window that the user moves by dragging its custom-drawn top band (TopHeight points
// from the top of the content area), keeps its native frame, and restores a saved
// frame only where it fits on a screen. The move starts once the pointer has gone the
// desktop's drag distance with the button held, never on the press, and only while the
// window system still has the button down: a window manager that is asked to move a
// window after the button already came up (a quick tap, a flick, a drag made while the
// program was busy) keeps it on the pointer until the next click.
class QVWin : public QWidget {
    Q_OBJECT
public:
    explicit QVWin(QWidget* parent = nullptr);

    // Applies a saved frame (content position and size, in points) when the whole of
    // it lies inside the available area of one screen; otherwise changes nothing.
    void NewSize(int left, int top, int width, int height);
    // True when frame lies wholly inside one of the areas.
    static bool FrameFits(const QRect& frame, const QList<QRect>& availableAreas);

    bool EnableMove() const { return m_enableMove; }
    // Forbids or allows moving; allowing makes the window movable at once, wherever
    // the pointer is, until the next pointer move or activation looks again.
    void SetEnableMove(bool value);
    bool isMovable() const { return m_isMovable; }

    // Tests see here each move handed to the window manager in place of the system's
    // own; start returns whether the move started. An empty function hands it back.
    static void setSystemMoveForTests(std::function<bool(QWindow&)> start);
    // Tests answer here whether the left button is down at the window system now, in
    // place of the X server. An empty function hands the question back.
    static void setButtonHeldForTests(std::function<bool()> held);

signals:
    // The pointer moved with a button down (and the window is not being moved).
    void MouseDrag(int x, int y);
    // The pointer moved with no button down.
    void MouseMove(int x, int y);
    void Activate();
    void Deactivate();

protected:
    // A button went down at x, y (content coordinates). Return true when the subclass
    // handled it; the press then never moves the window.
    virtual bool MouseDown(int x, int y);
    void SetMovable(bool value);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Height of the drag band in points; each subclass sets it when it opens.
    int TopHeight = 0;

private:
    bool inBand(int y) const { return y < TopHeight; }
    bool startSystemMove();

    bool m_enableMove = true;
    bool m_isMovable = true;
    // A left press in the band whose move waits for the pointer to go the drag distance.
    bool m_movePending = false;
    // Moving by hand where the window manager can't move the window itself.
    bool m_movingByHand = false;
    QPoint m_pressGlobal;
    QPoint m_startPos;
};
