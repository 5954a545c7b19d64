/*
 * Declares the two widgets a QVListBox shows itself through, one for the rows and one for the
 * heading strip. Each is built with the list box it reports to and overrides just the Qt handlers
 * its part needs: the row surface takes focus, wheel, key, hover and leave events besides painting
 * and presses, while the heading strip has painting, press and release.
 */
#pragma once

#include <QWidget>

class QVListBox;

// The two drawing surfaces of QVListBox. They own nothing and decide nothing: every
// event goes to the list box's handlers.

class QVListCanvas : public QWidget {
public:
    explicit QVListCanvas(QVListBox* owner);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void press(QMouseEvent* event);

    QVListBox* m_owner;
};

class QVHeaderCanvas : public QWidget {
public:
    explicit QVHeaderCanvas(QVListBox* owner);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVListBox* m_owner;
    bool m_tracking = false;
};
