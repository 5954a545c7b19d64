/*
 * Turns four pairs of a flag and a function into a popup menu, runs it and deletes it; the caller
 * works out the flags beforehand.
 */
#include "ui/EditMenu.h"

#include "ui/GlobaleTexts.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

namespace EditMenu {

QMenu* Build(const Entries& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    auto add = [menu](const char* name, const QString& text, QKeySequence::StandardKey key, const Entry& entry) {
        // Text after the tab is only shown in the shortcut column: the action gets no shortcut, so
        // the key stays with the field.
        QAction* action =
            menu->addAction(text + QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText));
        action->setObjectName(QLatin1String(name));
        // An entry without a function stays grey even when flagged as enabled.
        action->setEnabled(entry.enabled && entry.run);
        if (entry.run)
            QObject::connect(action, &QAction::triggered, menu, entry.run);
    };
    add("edit-cut", Globale::Cons_Cut(), QKeySequence::Cut, entries.cut);
    add("edit-copy", Globale::Cons_Copy(), QKeySequence::Copy, entries.copy);
    add("edit-paste", Globale::Cons_Paste(), QKeySequence::Paste, entries.paste);
    menu->addSeparator();
    add("select-all", Globale::Cons_SelAll(), QKeySequence::SelectAll, entries.selectAll);
    return menu;
}

void Exec(QMenu* menu, const QPoint& globalPos) {
    // exec spins its own event loop, where the parent may die and take the menu along; the guard
    // is then null and the delete harmless.
    const QPointer<QMenu> guard(menu);
    menu->exec(globalPos);
    delete guard.data();
}

bool ClipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
    return data && data->hasText();
}

} // namespace EditMenu
