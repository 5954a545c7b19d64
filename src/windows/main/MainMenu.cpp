#include "windows/main/MainMenu.h"

#include "ui/GlobaleTexts.h"

#include <QMenu>

MainMenu::MainMenu(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MainMenu"));
    // Ours is a window menu bar on every desktop, with the window's own band around it.
    setNativeMenuBar(false);
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

QKeySequence MainMenu::ShortcutFor(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(QLatin1Char('+'));
    // "Cmd++" would name the plus key; none of ours does, but keep the key whole.
    QString key = parts.takeLast();
    if (key.isEmpty())
        key = QStringLiteral("+");
    int modifiers = 0;
    for (const QString& m : std::as_const(parts)) {
        if (m.compare(QLatin1String("Cmd"), Qt::CaseInsensitive) == 0)
            modifiers |= Qt::CTRL;
        else if (m.compare(QLatin1String("Control"), Qt::CaseInsensitive) == 0)
            modifiers |= Qt::META;
        else if (m.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            modifiers |= Qt::SHIFT;
        else if (m.compare(QLatin1String("Option"), Qt::CaseInsensitive) == 0)
            modifiers |= Qt::ALT;
    }
    const QKeySequence k(key.toUpper());
    if (k.isEmpty())
        return {};
    return QKeySequence(k[0].key() | Qt::KeyboardModifiers(modifiers));
}

QMenu* MainMenu::addNamedMenu(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

QMenu* MainMenu::MenuNamed(const QString& name) const {
    for (QMenu* m : findChildren<QMenu*>()) {
        if (m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

QAction* MainMenu::Item(const QString& name) const {
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

QAction* MainMenu::addItem(const QString& menuName, const QString& name, const QString& text, const QString& shortcut,
                           bool autoEnable) {
    QMenu* menu = MenuNamed(menuName);
    QAction* a = text == QLatin1String("-") ? menu->addSeparator() : menu->addAction(text);
    a->setObjectName(name);
    a->setProperty("AutoEnable", autoEnable);
    a->setProperty("KeyboardShortcut", shortcut);
    if (!autoEnable)
        a->setEnabled(false);
    if (!shortcut.isEmpty()) {
        a->setShortcut(ShortcutFor(shortcut));
        // The window's keys work wherever the focus is inside it, menu open or not.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

void MainMenu::Untitled0() {
    const QString m = QStringLiteral("FileMenu");
    addNamedMenu(m, Globale::Cons_File());
    addItem(m, QStringLiteral("FileAdd"), Globale::Cons_Add(), QStringLiteral("Cmd+N"));
    addItem(m, QStringLiteral("UntitledSeparator"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("FileEdit"), Globale::Cons_Edit(), QStringLiteral("Cmd+e"));
    addItem(m, QStringLiteral("FileDuplicate"), Globale::Cons_Duplicate(), QStringLiteral("Cmd+d"));
    addItem(m, QStringLiteral("FileDelete"), Globale::Cons_Del(), {});
    addItem(m, QStringLiteral("UntitledSeparator0"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("FileBackup"), Globale::Cons_Backup(), {});
    addItem(m, QStringLiteral("FileRestore"), Globale::Cons_Restore(), {});
    addItem(m, QStringLiteral("UntitledSeparator3"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("FileExport"), Globale::Cons_Export(), {});
    addItem(m, QStringLiteral("FilePrint"), Globale::Cons_Print(), QStringLiteral("Cmd+p"));
    addItem(m, QStringLiteral("UntitledSeparator1"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("FileSave"), Globale::Cons_Save(), QStringLiteral("Cmd+s"));
    addItem(m, QStringLiteral("UntitledSeparator4"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("FileQuit"), Globale::Cons_Quit(), QStringLiteral("Cmd+Q"))
        ->setMenuRole(QAction::QuitRole);
}

void MainMenu::Untitled1() {
    const QString m = QStringLiteral("EditMenu");
    addNamedMenu(m, Globale::Cons_Edition());
    addItem(m, QStringLiteral("EditCut"), Globale::Cons_Cut(), QStringLiteral("Cmd+X"));
    addItem(m, QStringLiteral("EditCopy"), Globale::Cons_Copy(), QStringLiteral("Cmd+C"));
    addItem(m, QStringLiteral("EditPaste"), Globale::Cons_Paste(), QStringLiteral("Cmd+V"));
    addItem(m, QStringLiteral("UntitledMenu0"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("EditSelectAll"), Globale::Cons_SelAll(), QStringLiteral("Cmd+A"));
    addItem(m, QStringLiteral("EditPrefs"), Globale::Cons_Settings(), QStringLiteral("Cmd+,"), false)
        ->setMenuRole(QAction::PreferencesRole);
}

void MainMenu::Untitled2() {
    const QString m = QStringLiteral("WindowMenu");
    addNamedMenu(m, Globale::Cons_Windows());
    addItem(m, QStringLiteral("WindowDock"), Globale::Cons_Dock(), QStringLiteral("Cmd+M"));
    addItem(m, QStringLiteral("WindowZoom"), Globale::Cons_Zoom(), {});
    addItem(m, QStringLiteral("UntitledSeparator2"), QStringLiteral("-"), {});
    addItem(m, QStringLiteral("WindowFullScreen"), Globale::Cons_FullScreenON(), QStringLiteral("Cmd+Control+F"));
}

void MainMenu::Untitled3() {
    const QString m = QStringLiteral("HelpMenu");
    addNamedMenu(m, Globale::Cons_Help());
    addItem(m, QStringLiteral("HelpAbout"), Globale::Cons_About(), {})->setMenuRole(QAction::AboutRole);
    addItem(m, QStringLiteral("HelpOnWeb"), Globale::Cons_WebSite(), {});
    QAction* help = addItem(m, QStringLiteral("HelpHelp"), Globale::Cons_HelpItem(), QStringLiteral("Cmd+?"));
    // Desktops other than the Mac open a program's guide with F1 as well.
    help->setShortcuts({ShortcutFor(QStringLiteral("Cmd+?")), QKeySequence(Qt::Key_F1)});
}
