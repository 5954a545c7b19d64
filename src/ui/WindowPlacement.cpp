#include "ui/WindowPlacement.h"

#include <QRect>
#include <QWidget>

void centreOver(QWidget* window, const QWidget* over) {
    if (!over || !over->isVisible())
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(over->frameGeometry().center());
    window->move(frame.topLeft());
}

void bringForward(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
