/*
 * Builds the window's menu bar and finds its parts again by name. The constructor runs four
 * builder methods, each of which adds one menu and stores its actions in the public fields, so
 * these are set once construction ends. Items pass through addItem, which names them and has
 * ShortcutFor turn texts such as "Cmd+N" into key sequences. No action is connected to a handler
 * here. Item and MenuNamed search the object names given during building, so renaming an object
 * breaks callers that look it up by text.
 */
#include "windows/main/MainMenu.h"

#include "ui/GlobaleTexts.h"

#include <QMenu>

MainMenu::MainMenu(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MainMenu"));
    // Ours is a window menu bar on every desktop, with the window's own band around it.
    setNativeMenuBar(false);
    // The order of these calls is the order of the menus in the bar, from left to right.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
}

// The last part is the key and the parts before it are modifiers: "Cmd+Control+F" gives F with
// Qt::CTRL and Qt::META. A modifier word not listed below is ignored, and an empty text gives an
// empty sequence.
QKeySequence MainMenu::ShortcutFor(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList parts = text.split(QLatin1Char('+'));
    // "Cmd++" would name the plus key; none of ours does, but keep the key whole.
    QString key = parts.takeLast();
    // "Cmd++" splits into "Cmd" and two empty parts. The last one becomes the plus key here, and
    // the other matches no modifier in the loop.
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
    // Guards the k[0] below, which needs at least one key in the sequence.
    if (k.isEmpty())
        return {};
    return QKeySequence(k[0].key() | Qt::KeyboardModifiers(modifiers));
}

// The name goes on the menu and on the action that stands for it in the bar, so MenuNamed finds
// the one and Item the other.
QMenu* MainMenu::addNamedMenu(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    return menu;
}

// Searches the children at every depth and returns the first match, so names should be unique
// regardless of letter case.
QMenu* MainMenu::MenuNamed(const QString& name) const {
    for (QMenu* m : findChildren<QMenu*>()) {
        if (m->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return m;
    }
    return nullptr;
}

// Covers the menus' own actions and the separators as well as the items, since all carry object
// names. Callers must expect nullptr, as Main::Event_Resized does.
QAction* MainMenu::Item(const QString& name) const {
    for (QAction* a : findChildren<QAction*>()) {
        if (a->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

// The menu owns the new action. With autoEnable false the item starts disabled; otherwise it keeps
// Qt's enabled default. An empty shortcut text leaves it without a key.
QAction* MainMenu::addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                           bool autoEnable) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (!autoEnable)
        a->setEnabled(false);
    if (!shortcut.isEmpty()) {
        a->setShortcut(ShortcutFor(shortcut));
        // The window's keys work wherever the focus is inside it, menu open or not.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    return a;
}

void MainMenu::addSeparator(QMenu* menu, const QString& name) {
    // The separator is itself an action, so once named it can be fetched through Item.
    menu->addSeparator()->setObjectName(name);
}

void MainMenu::Untitled0() {
    QMenu* m = addNamedMenu(QStringLiteral("FileMenu"), Globale::Cons_File());
    FileAdd = addItem(m, QStringLiteral("FileAdd"), Globale::Cons_Add(), QStringLiteral("Cmd+N"));
    addSeparator(m, QStringLiteral("UntitledSeparator"));
    FileEdit = addItem(m, QStringLiteral("FileEdit"), Globale::Cons_Edit(), QStringLiteral("Cmd+e"));
    FileDuplicate = addItem(m, QStringLiteral("FileDuplicate"), Globale::Cons_Duplicate(), QStringLiteral("Cmd+d"));
    FileDelete = addItem(m, QStringLiteral("FileDelete"), Globale::Cons_Del(), {});
    addSeparator(m, QStringLiteral("UntitledSeparator0"));
    FileBackup = addItem(m, QStringLiteral("FileBackup"), Globale::Cons_Backup(), {});
    FileRestore = addItem(m, QStringLiteral("FileRestore"), Globale::Cons_Restore(), {});
    addSeparator(m, QStringLiteral("UntitledSeparator3"));
    FileExport = addItem(m, QStringLiteral("FileExport"), Globale::Cons_Export(), {});
    FilePrint = addItem(m, QStringLiteral("FilePrint"), Globale::Cons_Print(), QStringLiteral("Cmd+p"));
    addSeparator(m, QStringLiteral("UntitledSeparator1"));
    FileSave = addItem(m, QStringLiteral("FileSave"), Globale::Cons_Save(), QStringLiteral("Cmd+s"));
    addSeparator(m, QStringLiteral("UntitledSeparator4"));
    FileQuit = addItem(m, QStringLiteral("FileQuit"), Globale::Cons_Quit(), QStringLiteral("Cmd+Q"));
    // The role matters to a native macOS menu bar, where Qt moves such items to the application
    // menu; this bar is not native, so the item stays in place.
    FileQuit->setMenuRole(QAction::QuitRole);
}

void MainMenu::Untitled1() {
    QMenu* m = addNamedMenu(QStringLiteral("EditMenu"), Globale::Cons_Edition());
    EditCut = addItem(m, QStringLiteral("EditCut"), Globale::Cons_Cut(), QStringLiteral("Cmd+X"));
    EditCopy = addItem(m, QStringLiteral("EditCopy"), Globale::Cons_Copy(), QStringLiteral("Cmd+C"));
    EditPaste = addItem(m, QStringLiteral("EditPaste"), Globale::Cons_Paste(), QStringLiteral("Cmd+V"));
    addSeparator(m, QStringLiteral("UntitledMenu0"));
    // While this item is disabled, Ctrl+A still reaches the list, because Main::eventFilter holds
    // back the other letters but lets A through.
    EditSelectAll = addItem(m, QStringLiteral("EditSelectAll"), Globale::Cons_SelAll(), QStringLiteral("Cmd+A"));
    // Starts disabled, and its shortcut does nothing until the item is enabled.
    EditPrefs = addItem(m, QStringLiteral("EditPrefs"), Globale::Cons_Settings(), QStringLiteral("Cmd+,"), false);
    EditPrefs->setMenuRole(QAction::PreferencesRole);
}

void MainMenu::Untitled2() {
    QMenu* m = addNamedMenu(QStringLiteral("WindowMenu"), Globale::Cons_Windows());
    WindowDock = addItem(m, QStringLiteral("WindowDock"), Globale::Cons_Dock(), QStringLiteral("Cmd+M"));
    WindowZoom = addItem(m, QStringLiteral("WindowZoom"), Globale::Cons_Zoom(), {});
    addSeparator(m, QStringLiteral("UntitledSeparator2"));
    // The caption is only the starting one: Main::Event_Resized and Main::changeEvent look the
    // item up by this name and swap the text to match isFullScreen().
    WindowFullScreen =
        addItem(m, QStringLiteral("WindowFullScreen"), Globale::Cons_FullScreenON(), QStringLiteral("Cmd+Control+F"));
}

void MainMenu::Untitled3() {
    QMenu* m = addNamedMenu(QStringLiteral("HelpMenu"), Globale::Cons_Help());
    HelpAbout = addItem(m, QStringLiteral("HelpAbout"), Globale::Cons_About(), {});
    HelpAbout->setMenuRole(QAction::AboutRole);
    HelpOnWeb = addItem(m, QStringLiteral("HelpOnWeb"), Globale::Cons_WebSite(), {});
    // The setShortcuts call below replaces the key given here, which is why it lists "Cmd+?" again
    // beside F1.
    HelpHelp = addItem(m, QStringLiteral("HelpHelp"), Globale::Cons_HelpItem(), QStringLiteral("Cmd+?"));
    // Desktops other than the Mac open a program's guide with F1 as well.
    HelpHelp->setShortcuts({ShortcutFor(QStringLiteral("Cmd+?")), QKeySequence(Qt::Key_F1)});
}
