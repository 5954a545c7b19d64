// The main window's menu commands: the handlers bound to the menu bar's items by
// name, the enabling rules, and the standard edit commands.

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

namespace {

// The maker's web site, opened by the help menu.
const char kMakerWebSite[] = "https://www.quilorsoftware.com";

using Handler = bool (Main::*)();

struct Binding {
    const char* name;
    Handler handler;
};

// Registered in this order; names are matched to items without regard to case.
const Binding kBindings[] = {
    {"HelpAbout", &Main::_HelpAbout_Action},
    {"EditPrefs", &Main::_EditPrefs_Action},
    {"FileDelete", &Main::_FileDelete_Action},
    {"FileAdd", &Main::_FileAdd_Action},
    {"FileEdit", &Main::_FileEdit_Action},
    {"FileBackup", &Main::_FileBackup_Action},
    {"FileRestore", &Main::_FileRestore_Action},
    {"HelpHelp", &Main::_HelpHelp_Action},
    {"HelpOnWeb", &Main::_HelpOnWeb_Action},
    {"WindowDock", &Main::_WindowDock_Action},
    {"WindowFullScreen", &Main::_WindowFullScreen_Action},
    {"WindowZoom", &Main::_WindowZoom_Action},
    {"FileDuplicate", &Main::_FileDuplicate_Action},
    {"FileSave", &Main::_FileSave_Action},
    {"fileExport", &Main::_fileExport_Action},
    {"FilePrint", &Main::_FilePrint_Action},
};

} // namespace

void Main::buildMenu() {
    Menu = new MainMenu(this);
    Menu->setGeometry(0, 0, 700, TitleBand);
    for (const Binding& b : kBindings) {
        if (QAction* item = Menu->Item(QString::fromLatin1(b.name))) {
            const Handler handler = b.handler;
            connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        }
    }
    connect(Menu->Item(QStringLiteral("FileQuit")), &QAction::triggered, this, &QWidget::close);
    connect(Menu->Item(QStringLiteral("EditCut")), &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(Menu->Item(QStringLiteral("EditCopy")), &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(Menu->Item(QStringLiteral("EditPaste")), &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(Menu->Item(QStringLiteral("EditSelectAll")), &QAction::triggered, this,
            [this] { EditCommand("selectAll"); });
    for (QMenu* m : Menu->findChildren<QMenu*>())
        connect(m, &QMenu::aboutToShow, this, &Main::Event_EnableMenuItems);
}

void Main::Event_EnableMenuItems() {
    if (!Menu)
        return;
    auto set = [this](const char* name, bool on) {
        if (QAction* a = Menu->Item(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    set("FileAdd", ButtonAdd->isEnabled());
    set("FileEdit", ButtonEdit->isEnabled());
    set("FileDuplicate", ButtonEdit->isEnabled());
    set("FileDelete", ButtonDelete->isEnabled());
    set("FileBackup", ButtonAdd->isEnabled());
    set("FileRestore", ButtonAdd->isEnabled());
    set("EditPrefs", true);
    set("WindowDock", !MainMinimized);
    set("WindowZoom", !MainMinimized);
    set("WindowFullScreen", true);
    set("HelpHelp", true);
    set("HelpOnWeb", true);
}

void Main::EditCommand(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus)) {
        QMetaObject::invokeMethod(focus, slot);
        return;
    }
    // On the list, Select All selects every row, as the list's own key does.
    if (focus == ListItems->CanvasList() && qstrcmp(slot, "selectAll") == 0 && ListItems->ListCount() > 0) {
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

bool Main::_WindowZoom_Action() {
    if (MainMaximed)
        showNormal();
    else
        showMaximized();
    return true;
}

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
    UrlOpener::Open(QString::fromLatin1(kMakerWebSite));
    return true;
}

bool Main::_HelpHelp_Action() {
    // The guide item opens the help window or brings it forward; unlike the title-band
    // button it never closes it.
    ToolWindows::ShowHelp();
    return true;
}
