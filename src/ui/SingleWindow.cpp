/*
 * Centres a window over another visible one, or shows it in front.
 */
#include "ui/SingleWindow.h"

#include <QRect>
#include <QWidget>

namespace SingleWindowPlacement {

void CentreOver(QWidget* window, const QWidget* over) {
    if (!over || !over->isVisible())
        return;
    QRect frame(QPoint(), window->size());
    frame.moveCenter(over->frameGeometry().center());
    window->move(frame.topLeft());
}

void BringForward(QWidget* window) {
    // Must come first: a hidden window can't be activated.
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace SingleWindowPlacement
