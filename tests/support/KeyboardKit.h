#pragma once

// Keys and presses as a user's hand gives them: through the window system to the
// window, which hands keys to its focused control and presses to the control under the
// pointer, so focus moves, propagation and event filters all take their real course.

#include <QList>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace KeyboardKit {

// Presses and releases key in the window of widget.
inline void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget->window()->windowHandle(), key, modifiers);
}

// Tab (or Shift+Tab, backwards) until target has the focus of its window, at most
// limit times; true once it has.
inline bool tabTo(QWidget* target, bool backwards = false, int limit = 30) {
    QWidget* window = target->window();
    for (int i = 0; i < limit && window->focusWidget() != target; ++i)
        press(window, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    return window->focusWidget() == target;
}

// A left press on target that is released off it, as by a user who changes their mind
// half way through a click: the control takes the focus, as a press gives it, and is
// not clicked.
inline void pressAndSlideOff(QWidget* target) {
    QWidget* window = target->window();
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(window, QPoint(-8, -8)));
}

// A whole left click on target.
inline void click(QWidget* target) {
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      target->mapTo(window, target->rect().center()));
}

// The shown push buttons of window that wear the default look now; the style draws it
// on an enabled button only.
inline QList<QPushButton*> defaultLooking(QWidget* window) {
    QList<QPushButton*> out;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->window() == window && b->isVisibleTo(window) && b->isEnabled() && b->isDefault())
            out << b;
    }
    return out;
}

} // namespace KeyboardKit
