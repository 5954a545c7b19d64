#pragma once

#include <functional>

class QMenu;
class QPoint;
class QWidget;

// The right-click menu of the program's text fields: Cut, Copy, Paste and Select All.
// Each entry runs the field's own editing routine, the one its keyboard shortcut runs,
// so that a copy from the menu is marked as a secret and a paste is cleaned exactly as
// from the keyboard. Qt's own menu would do neither, and would offer undo.
namespace EditMenu {

struct Entry {
    bool enabled = false;
    std::function<void()> run;
};

struct Entries {
    Entry cut, copy, paste, selectAll;
};

// A new menu of the four entries, owned by the caller. The actions are named
// "edit-cut", "edit-copy", "edit-paste" and "select-all".
QMenu* Build(const Entries& entries, QWidget* parent);

// Shows menu at globalPos, runs the chosen entry and deletes the menu, unless it went
// with its parent meanwhile.
void Exec(QMenu* menu, const QPoint& globalPos);

// True when the clipboard holds text a paste could take.
bool ClipboardHasText();

} // namespace EditMenu
