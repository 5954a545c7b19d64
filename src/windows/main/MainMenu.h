#pragma once

#include <QKeySequence>
#include <QMenuBar>

class QAction;
class QMenu;

// The main window's menu bar: File, Edit, Window and Help, built in code. Every menu
// and item carries its name as its object name; the window binds its commands to
// the items by name.
class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* parent = nullptr);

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
    // Appends an item ("-" makes a separator) to the menu of that name.
    QAction* addItem(const QString& menu, const QString& name, const QString& text, const QString& shortcut,
                     bool autoEnable = true);
};
