#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// What became of a context menu opened by chooseFromContextMenu: whether the entry was
// found and triggered, and the menu itself (null once it has been deleted).
struct ContextMenuChoice {
    bool chosen = false;
    QPointer<QMenu> menu;
};

// Opens target's context menu as a right click would and, from inside the menu's own
// loop, triggers the entry whose object name is entry, then closes the menu.
inline ContextMenuChoice chooseFromContextMenu(QWidget* target, const QString& entry) {
    ContextMenuChoice choice;
    QTimer::singleShot(0, [&choice, entry] {
        choice.menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!choice.menu)
            return;
        if (QAction* action = choice.menu->findChild<QAction*>(entry)) {
            action->trigger();
            choice.chosen = true;
        }
        choice.menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    return choice;
}
