// The main window's menu bar: its tree, its shortcuts as this platform's keys, which
// items are enabled when, and keys that must do exactly one thing.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "ui/GlobaleTexts.h"
#include "ui/UrlOpener.h"
#include "windows/main/MainMenu.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

using namespace MainKit;

// Opens the main window on two records and checks its menu bar, partly by reading the actions and
// partly by setting them off and looking at what the window does. QtTest runs init() before every
// test function and data row, so each starts from a reset state, no data file and the records Anna
// and Bert; the counts of 2 further down are these two. Tests reach an action through item() by
// its object name, then trigger it or send a key to the list's canvas. The key and focus tests
// need the window to be active, which init() waits for.
class tst_MainMenu : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    Main* m = nullptr;

    // Callers dereference the result without a check, so the name must be that of an existing
    // item.
    QAction* item(const char* name) const { return m->Menu->Item(QString::fromLatin1(name)); }

    // Keeps the menu's own order and includes separators, since both come out of actions() as
    // named actions.
    QStringList itemNames(const char* menu) const {
        QStringList out;
        for (QAction* a : m->Menu->MenuNamed(QString::fromLatin1(menu))->actions())
            out << a->objectName();
        return out;
    }

private slots:
    void init() {
        freshState(m_dir);
        // With the file gone, its existence after Ctrl+S proves that the shortcut wrote it.
        QFile::remove(Globale::DataPath);
        m = open(elements({{"TP1", "Anna", "", "", "", ""}, {"TP1", "Bert", "", "", "", ""}}));
        m->activateWindow();
        // A failure here makes QtTest skip the test function, so no key goes to a window that
        // cannot take it.
        QVERIFY(QTest::qWaitForWindowActive(m));
    }
    void cleanupTestCase() { Main::destroyForTests(); }

    void menuTree() {
        QStringList menus;
        for (QAction* a : m->Menu->actions())
            menus << a->objectName();
        QCOMPARE(menus, QStringList({"FileMenu", "EditMenu", "WindowMenu", "HelpMenu"}));
        // Separators are compared by name and place like the commands, so adding, moving or
        // renaming one changes the expected list too.
        QCOMPARE(itemNames("FileMenu"),
                 QStringList({"FileAdd", "UntitledSeparator", "FileEdit", "FileDuplicate", "FileDelete",
                              "UntitledSeparator0", "FileBackup", "FileRestore", "UntitledSeparator3", "FileExport",
                              "FilePrint", "UntitledSeparator1", "FileSave", "UntitledSeparator4", "FileQuit"}));
        QCOMPARE(itemNames("EditMenu"),
                 QStringList({"EditCut", "EditCopy", "EditPaste", "UntitledMenu0", "EditSelectAll", "EditPrefs"}));
        QCOMPARE(itemNames("WindowMenu"),
                 QStringList({"WindowDock", "WindowZoom", "UntitledSeparator2", "WindowFullScreen"}));
        QCOMPARE(itemNames("HelpMenu"), QStringList({"HelpAbout", "HelpOnWeb", "HelpHelp"}));
    }

    void shortcutTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Cmd+N") << "Cmd+N" << QKeySequence(Qt::CTRL | Qt::Key_N);
        // The letter's case in the text does not matter: "Cmd+e" gives Ctrl+E without Shift.
        QTest::newRow("lower-case letter") << "Cmd+e" << QKeySequence(Qt::CTRL | Qt::Key_E);
        QTest::newRow("comma") << "Cmd+," << QKeySequence(Qt::CTRL | Qt::Key_Comma);
        QTest::newRow("question mark") << "Cmd+?" << QKeySequence(Qt::CTRL | Qt::Key_Question);
        // "Cmd" has already taken the Ctrl key here, so "Control" has to become another modifier:
        // the text gives Ctrl+Meta+F.
        QTest::newRow("Control is Meta") << "Cmd+Control+F" << QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F);
        QTest::newRow("none") << "" << QKeySequence();
    }

    void shortcutTexts() {
        QFETCH(QString, text);
        QFETCH(QKeySequence, keys);
        QCOMPARE(MainMenu::ShortcutFor(text), keys);
    }

    void itemsCarryTheirShortcuts() {
        QCOMPARE(item("FileSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(item("FileDuplicate")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QCOMPARE(item("WindowDock")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
        QVERIFY(item("FileDelete")->shortcut().isEmpty());
    }

    void enablingFollowsTheSelection() {
        // An index of -1 means that no row is selected, so the three commands that work on a
        // record must be off while the rest stay on.
        m->ListItems->SetListIndex(-1);
        for (const char* name : {"FileEdit", "FileDuplicate", "FileDelete"})
            QVERIFY2(!item(name)->isEnabled(), name);
        for (const char* name :
             {"FileAdd", "FileBackup", "FileRestore", "FileSave", "FileExport", "FilePrint", "EditPrefs", "WindowDock",
              "WindowZoom", "WindowFullScreen", "HelpHelp", "HelpOnWeb", "HelpAbout"})
            QVERIFY2(item(name)->isEnabled(), name);
        // Index 1 is the second of the two records.
        m->ListItems->SetListIndex(1);
        for (const char* name : {"FileEdit", "FileDuplicate", "FileDelete"})
            QVERIFY2(item(name)->isEnabled(), name);
    }

    void minimisedWindowDisablesDockAndZoom() {
        m->Event_Minimize();
        // Asks for the enabled states to be worked out again, so that the checks see them for the
        // minimised window.
        m->Event_EnableMenuItems();
        QVERIFY(!item("WindowDock")->isEnabled());
        QVERIFY(!item("WindowZoom")->isEnabled());
        QVERIFY(item("WindowFullScreen")->isEnabled());
        QVERIFY(item("HelpHelp")->isEnabled());
        m->Event_Restore();
        m->Event_EnableMenuItems();
        QVERIFY(item("WindowDock")->isEnabled());
    }

    void saveShortcutWritesAndClearsTheMark() {
        // Sets the mark first, so that finding it gone at the end can be put down to the save.
        m->setNeedToSave(true);
        QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo::exists(Globale::DataPath));
        QVERIFY(!m->ButtonDBSave->SaveDot());
    }

    void ctrlLettersOnTheListNeverTypeOrDeselect() {
        // Ctrl+D is the duplicate command; while it is off it must not deselect
        // through the list either, and Ctrl with a letter never types the letter.
        m->ListItems->SetFocus();
        m->ListItems->SetListIndex(0);
        // Adds the second row to the first, which makes the 2 that must survive Ctrl+D.
        m->ListItems->SetSelected(1, true);
        // A disabled action does not take its shortcut, so the key press goes on to the list
        // itself.
        item("FileDuplicate")->setEnabled(false);
        QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m->ListItems->SelCount(), 2);
        QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_B, Qt::ControlModifier);
        // The search field is where a letter typed on the list would show up.
        QCOMPARE(m->QVSearchField1->Value(), QString());
    }

    void selectAllActsOnTheFocusedPlace() {
        m->ListItems->SetFocus();
        QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m->ListItems->SelCount(), 2);

        m->QVSearchField1->setValue("abc");
        m->QVSearchField1->SetFocus();
        // Triggered as a command, not by key, so the menu has to find the focused place itself;
        // the selection is then read from the line edit inside the search field.
        item("EditSelectAll")->trigger();
        auto* field = m->QVSearchField1->findChild<QLineEdit*>();
        QCOMPARE(field->selectedText(), QString("abc"));
    }

    void deleteItemAsks() {
        m->ListItems->SetListIndex(0);
        ScriptedMessages msgs;
        // The answer is queued before the trigger because the question comes up while trigger() is
        // still running. After a No, one message has been shown and both records remain.
        msgs.then(ScriptedMessages::Reply::No);
        item("FileDelete")->trigger();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(Globale::ListData.size(), 2);
    }

    void webSiteOpensInTheBrowser() {
        QString opened;
        UrlOpener::setForTests([&](const QString& url) {
            opened = url;
            return true;
        });
        item("HelpOnWeb")->trigger();
        // Comes before the check because a failing QVERIFY returns at once and would leave the
        // opener pointing at a dead variable.
        UrlOpener::setForTests({});
        QVERIFY(opened.startsWith("https://"));
    }

    void fullScreenItemNamesTheWayBack() {
        QCOMPARE(item("WindowFullScreen")->text(), Globale::Cons_FullScreenON());
        item("WindowFullScreen")->trigger();
        // The window system may confirm a change of state later, so the state and the item's text
        // are polled rather than read once.
        QTRY_VERIFY(m->isFullScreen());
        QTRY_COMPARE(item("WindowFullScreen")->text(), Globale::Cons_FullScreenOFF());
        item("WindowFullScreen")->trigger();
        QTRY_VERIFY(!m->isFullScreen());
        QTRY_COMPARE(item("WindowFullScreen")->text(), Globale::Cons_FullScreenON());
    }

    void zoomTogglesAndQuitCloses() {
        item("WindowZoom")->trigger();
        QVERIFY(m->MainMaximed);
        item("WindowZoom")->trigger();
        QVERIFY(!m->MainMaximed);
        // Quitting comes last because it hides the window that the zoom steps need.
        item("FileQuit")->trigger();
        QVERIFY(!m->isVisible());
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainMenu)
#include "tst_MainMenu.moc"
