#pragma once

#include <QKeySequence>
#include <QMenuBar>

class QAction;
class QMenu;

// The main window's menu bar: File, Edit, Window and Help, built in code. The window
// binds its commands to the items below; every menu and item also carries its name as
// its object name, so a look-up by name finds it too.
class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* parent = nullptr);

    QAction* FileAdd = nullptr;
    QAction* FileEdit = nullptr;
    QAction* FileDuplicate = nullptr;
    QAction* FileDelete = nullptr;
    QAction* FileBackup = nullptr;
    QAction* FileRestore = nullptr;
    QAction* FileExport = nullptr;
    QAction* FilePrint = nullptr;
    QAction* FileSave = nullptr;
    QAction* FileQuit = nullptr;
    QAction* EditCut = nullptr;
    QAction* EditCopy = nullptr;
    QAction* EditPaste = nullptr;
    QAction* EditSelectAll = nullptr;
    QAction* EditPrefs = nullptr;
    QAction* WindowDock = nullptr;
    QAction* WindowZoom = nullptr;
    QAction* WindowFullScreen = nullptr;
    QAction* HelpAbout = nullptr;
    QAction* HelpOnWeb = nullptr;
    QAction* HelpHelp = nullptr;

    // The menu or item of that name, letter case ignored; nullptr when there is none.
    QAction* Item(const QString& name) const;
    QMenu* MenuNamed(const QString& name) const;

    // A shortcut text of the menus ("Cmd+e", "Cmd+Control+F") as a key sequence of this
    // platform: Cmd is Ctrl, Control is Meta, letters in either case are the same key.
    static QKeySequence ShortcutFor(const QString& text);

private:
    void Untitled0();
    void Untitled1();
    void Untitled2();
    void Untitled3();

    QMenu* addNamedMenu(const QString& name, const QString& text);
    // Appends an item to menu.
    QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                     bool autoEnable = true);
    void addSeparator(QMenu* menu, const QString& name);
};
