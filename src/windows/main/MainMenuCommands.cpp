// The main window's menu commands: the handlers bound to the menu bar's items, the
// enabling rules, and the standard edit commands.

#include "windows/main/Main.h"

#include "backup/Backup.h"
#include "controls/QVListBox.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "ui/GlobaleTexts.h"
#include "ui/UrlOpener.h"
#include "windows/main/MainMenu.h"
#include "windows/tools/ToolWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

namespace {

// The maker's web site, opened by the help menu.
const char kMakerWebSite[] = "https://www.quilorsoftware.com";

using Handler = bool (Main::*)();

// Each item of the menu bar with the window's handler, in the order they are bound.
const std::pair<QAction * MainMenu::*, Handler> kBindings[] = {
    {&MainMenu::HelpAbout, &Main::_HelpAbout_Action},
    {&MainMenu::EditPrefs, &Main::_EditPrefs_Action},
    {&MainMenu::FileDelete, &Main::_FileDelete_Action},
    {&MainMenu::FileAdd, &Main::_FileAdd_Action},
    {&MainMenu::FileEdit, &Main::_FileEdit_Action},
    {&MainMenu::FileBackup, &Main::_FileBackup_Action},
    {&MainMenu::FileRestore, &Main::_FileRestore_Action},
    {&MainMenu::HelpHelp, &Main::_HelpHelp_Action},
    {&MainMenu::HelpOnWeb, &Main::_HelpOnWeb_Action},
    {&MainMenu::WindowDock, &Main::_WindowDock_Action},
    {&MainMenu::WindowFullScreen, &Main::_WindowFullScreen_Action},
    {&MainMenu::WindowZoom, &Main::_WindowZoom_Action},
    {&MainMenu::FileDuplicate, &Main::_FileDuplicate_Action},
    {&MainMenu::FileSave, &Main::_FileSave_Action},
    {&MainMenu::FileExport, &Main::_fileExport_Action},
    {&MainMenu::FilePrint, &Main::_FilePrint_Action},
};

// Runs one of the standard edit commands on a text field of type Field; false when the
// field is of another type.
template <class Field> bool editField(QWidget* focus, Main::EditAction action) {
    // qobject_cast gives null for a null focus as well as for another type, so a window without a
    // focused widget ends here with false.
    auto* field = qobject_cast<Field*>(focus);
    if (!field)
        return false;
    // The field decides what a command does to it: a read-only one ignores Cut and Paste. True
    // still comes back, as the command had its target and the caller must not look further.
    switch (action) {
    case Main::EditAction::Cut:
        field->cut();
        break;
    case Main::EditAction::Copy:
        field->copy();
        break;
    case Main::EditAction::Paste:
        field->paste();
        break;
    case Main::EditAction::SelectAll:
        field->selectAll();
        break;
    }
    return true;
}

} // namespace

// Makes the menu bar and ties each item to the window. The connections to handlers and lambdas
// have the window as their context, so they end with it. MainMenu must have made its actions and
// submenus in its constructor, as both are read from it right after.
void Main::buildMenu() {
    Menu = new MainMenu(this);
    Menu->setGeometry(0, 0, 700, TitleBand);
    // Menu->*item picks the action out of this menu by its member pointer. The handler is copied
    // into the lambda, which outlives the loop, and its bool result is dropped. A new plain
    // command needs only a row in kBindings.
    for (const auto& [item, handler] : kBindings)
        connect(Menu->*item, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    // Quit takes the same way as any other close of the window, so the window can still refuse it.
    connect(Menu->FileQuit, &QAction::triggered, this, &QWidget::close);
    connect(Menu->EditCut, &QAction::triggered, this, [this] { EditCommand(EditAction::Cut); });
    connect(Menu->EditCopy, &QAction::triggered, this, [this] { EditCommand(EditAction::Copy); });
    connect(Menu->EditPaste, &QAction::triggered, this, [this] { EditCommand(EditAction::Paste); });
    connect(Menu->EditSelectAll, &QAction::triggered, this, [this] { EditCommand(EditAction::SelectAll); });
    // findChildren also goes down into nested menus, so opening any of them refreshes the items
    // first. A menu added after this loop would not do so.
    for (QMenu* m : Menu->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &Main::Event_EnableMenuItems);
}

// The window's buttons hold the rules, and the items copy their state each time a menu opens.
// Items not named here, such as FileSave, FileExport and FilePrint, keep the state they have.
void Main::Event_EnableMenuItems() {
    if (!Menu)
        return;
    Menu->FileAdd->setEnabled(ButtonAdd->isEnabled());
    Menu->FileEdit->setEnabled(ButtonEdit->isEnabled());
    // Duplicating follows the edit button, as it has no button of its own here.
    Menu->FileDuplicate->setEnabled(ButtonEdit->isEnabled());
    Menu->FileDelete->setEnabled(ButtonDelete->isEnabled());
    // Backup and restore follow the add button: where no record may be added, neither can be
    // chosen.
    Menu->FileBackup->setEnabled(ButtonAdd->isEnabled());
    Menu->FileRestore->setEnabled(ButtonAdd->isEnabled());
    Menu->EditPrefs->setEnabled(true);
    // Docking and zooming are off while the window is minimized; full screen stays available.
    Menu->WindowDock->setEnabled(!MainMinimized);
    Menu->WindowZoom->setEnabled(!MainMinimized);
    Menu->WindowFullScreen->setEnabled(true);
    Menu->HelpHelp->setEnabled(true);
    Menu->HelpOnWeb->setEnabled(true);
}

// Tries the focused widget as each kind of text field in turn and stops at the first that fits.
// Otherwise only Select All on the filled list has an effect.
void Main::EditCommand(EditAction action) {
    QWidget* focus = QApplication::focusWidget();
    if (editField<QLineEdit>(focus, action) || editField<QTextEdit>(focus, action) ||
        editField<QPlainTextEdit>(focus, action))
        return;
    // On the list, Select All selects every row, as the list's own key does.
    if (focus == ListItems->CanvasList() && action == EditAction::SelectAll && ListItems->ListCount() > 0) {
        // Without a current row the first becomes current; the count checked above makes sure it
        // exists. A row already current stays so.
        if (ListItems->ListIndex() == -1)
            ListItems->SetListIndex(0);
        for (int row = 0; row < ListItems->ListCount(); ++row)
            ListItems->SetSelected(row, true);
        ListItems->Invalidate();
        ListItems->setChange();
    }
}

bool Main::_FileAdd_Action() {
    ButtonAdd_Action();
    return true;
}

bool Main::_FileEdit_Action() {
    SubEdit();
    return true;
}

bool Main::_FileDuplicate_Action() {
    SubDuplicate();
    return true;
}

bool Main::_FileDelete_Action() {
    SubDelRecord();
    return true;
}

bool Main::_FileBackup_Action() {
    Globale::SubBackup();
    return true;
}

bool Main::_FileRestore_Action() {
    Globale::SubRestore();
    return true;
}

// SubExport shows its own failure message, so true comes back even when nothing was written.
// SubPrintList below does the same.
bool Main::_fileExport_Action() {
    SubExport();
    return true;
}

bool Main::_FilePrint_Action() {
    SubPrintList();
    return true;
}

bool Main::_FileSave_Action() {
    SubSaveDatabase();
    return true;
}

bool Main::_EditPrefs_Action() {
    ToolWindows::ShowSettingsWindow(this);
    return true;
}

bool Main::_WindowDock_Action() {
    showMinimized();
    return true;
}

// Turns on the window's own MainMaximed flag, which must follow the real state for the toggle to
// go the right way.
bool Main::_WindowZoom_Action() {
    if (MainMaximed)
        showNormal();
    else
        showMaximized();
    return true;
}

// showNormal leaves full screen and the maximized state alike.
bool Main::_WindowFullScreen_Action() {
    if (isFullScreen())
        showNormal();
    else
        showFullScreen();
    return true;
}

bool Main::_HelpAbout_Action() {
    ToolWindows::ShowAbout();
    return true;
}

bool Main::_HelpOnWeb_Action() {
    UrlOpener::OpenOrSay(QString::fromLatin1(kMakerWebSite), this);
    return true;
}

bool Main::_HelpHelp_Action() {
    // The guide item opens the help window or brings it forward; unlike the title-band
    // button it never closes it.
    ToolWindows::ShowHelp();
    return true;
}
