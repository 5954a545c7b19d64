// The main window's record commands, its unsaved-changes mark and its closing: what a
// delete removes and selects, what a save writes and reports, and what each answer of
// the save prompt does to the window, the file and the settings.

#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "ui/SecretClipboard.h"
#include "ui/UrlOpener.h"
#include "ui/WindowPlacement.h"
#include "windows/main/MainMenu.h"
#include "windows/record/WinAdd.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>

using namespace MainKit;
using RecordFixtures::designations;
using Reply = ScriptedMessages::Reply;

namespace {

// The names are already in alphabetical order, so the sort on opening leaves them in place and row
// numbers can be read straight off this list: row 1 is Bert, row 2 is Carl.
QList<Rec> fiveRecords() {
    QList<Rec> out;
    for (const char* name : {"Anna", "Bert", "Carl", "Dora", "Emil"})
        out.append({"TP1", name, "user", "pw", "", ""});
    return out;
}

} // namespace

// Each test row starts from a new window on the five records, with no database or settings file on
// disk. Tests can therefore read the existence of either file as proof that the command under test
// wrote it.
class tst_MainCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Borrowed from Main::instance(). It dangles after Main::destroyForTests(), so a test that
    // destroys the window assigns it again at once by open().
    Main* m = nullptr;

private slots:
    // freshState() destroys the previous window before it resets the globals, so open() then
    // builds one that reads the new state.
    void init() {
        freshState(m_dir);
        // The folder is shared by all rows, so files written by an earlier row are removed here.
        // QFile::remove() doesn't remove a folder, which is why the tests that put one at this
        // path take it away themselves.
        QFile::remove(Globale::DataPath);
        QFile::remove(QFileInfo(Globale::DataPath).dir().filePath("Configurations.plist"));
        m = open(elements(fiveRecords()));
    }
    // A test's writer refers to that test's local variables. Taking it off here, which also
    // happens after a failure, keeps later clipboard writes from reaching variables that are gone.
    void cleanup() { SecretClipboard::setWriterForTests({}); }
    void cleanupTestCase() { Main::destroyForTests(); }

    void deleteRemovesTheChosenRecords_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("alsoSelected");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("selectedAfter");

        // The selection keeps its row number: with row 0 deleted, Bert moves up to row 0 and is
        // selected.
        QTest::newRow("first") << 0 << QList<int>{} << QStringList{"Bert", "Carl", "Dora", "Emil"} << "Bert";
        // Row 4 no longer exists among the four that remain (0 to 3), so nothing is selected.
        QTest::newRow("last") << 4 << QList<int>{} << QStringList{"Anna", "Bert", "Carl", "Dora"} << "";
        QTest::newRow("middle") << 2 << QList<int>{} << QStringList{"Anna", "Bert", "Dora", "Emil"} << "Dora";
        // Rows 1, 3 and 4 go. Carl moves from row 2 to row 1, the number of the current row
        // before, and is selected.
        QTest::newRow("several apart") << 1 << QList<int>{3, 4} << QStringList{"Anna", "Carl"} << "Carl";
    }

    void deleteRemovesTheChosenRecords() {
        QFETCH(int, current);
        QFETCH(QList<int>, alsoSelected);
        QFETCH(QStringList, remaining);
        QFETCH(QString, selectedAfter);

        // Sets the current row first; the loop then adds further rows to the selection.
        m->ListItems->SetListIndex(current);
        for (int r : alsoSelected)
            m->ListItems->SetSelected(r, true);
        ScriptedMessages msgs;
        // The answer is queued before the command runs, because the question is asked and answered
        // inside SubDelRecord().
        msgs.then(Reply::Yes);
        m->SubDelRecord();

        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("Delete"));
        // The records and the rows on screen are compared separately, since a delete has to change
        // both in the same way.
        QCOMPARE(designations(), remaining);
        QCOMPARE(listedDesignations(m), remaining);
        QVERIFY(m->needToSave());
        QVERIFY(m->ButtonDBSave->SaveDot());
        // ListIndex() is -1 when no row is selected. The table writes that as an empty name, and
        // at() must not be called with it.
        const int now = m->ListItems->ListIndex();
        QCOMPARE(now == -1 ? QString() : listedDesignations(m).at(now), selectedAfter);
        // The records that moved down are searched by their own texts.
        for (const QString& name : remaining) {
            typeSearch(m, name);
            QCOMPARE(listedDesignations(m), QStringList{name});
        }
    }

    void deletingTheOnlyRecordEmptiesTheList() {
        // open() takes the window from Main::instance(), so the one built by init() has to go
        // first for a new one to be opened on this single record.
        Main::destroyForTests();
        m = open(elements({{"TP2", "Card", "1", "2", "3", ""}}));
        // Nothing has selected a row here: opening alone makes the first one current, so the
        // delete has a target.
        QCOMPARE(m->ListItems->ListIndex(), 0);
        ScriptedMessages msgs;
        msgs.then(Reply::Yes);
        m->SubDelRecord();
        QVERIFY(Globale::ListData.isEmpty());
        QCOMPARE(m->ListItems->ListCount(), 0);
        QVERIFY(m->ButtonDBSave->SaveDot());
    }

    void deleteAnswers_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("remaining");
        // The reply is kept as an int in the table and turned back into a Reply when it is queued.
        QTest::addColumn<bool>("dot");
        QTest::newRow("no keeps everything") << 2 << int(Reply::No) << 5 << false;
        QTest::newRow("escape keeps everything") << 2 << int(Reply::Escape) << 5 << false;
    }

    void deleteAnswers() {
        QFETCH(int, current);
        QFETCH(int, reply);
        QFETCH(int, remaining);
        QFETCH(bool, dot);
        m->ListItems->SetListIndex(current);
        ScriptedMessages msgs;
        msgs.then(Reply(reply));
        // The question must come once, and a refusal must leave both the five records and the
        // unsaved-changes mark as they were.
        m->SubDelRecord();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(Globale::ListData.size(), remaining);
        QCOMPARE(m->ButtonDBSave->SaveDot(), dot);
    }

    void deleteAsksOnlyWhenARecordIsSelected_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("marked"); // the unsaved-changes mark before
        // Three ways with three rows each. The row with a selection starts unmarked, so the mark
        // found afterwards can only come from the delete.
        for (const char* way : {"Delete", "Backspace", "File menu"}) {
            QTest::addRow("%s, nothing selected", way) << way << -1 << false;
            QTest::addRow("%s, nothing selected, unsaved changes", way) << way << -1 << true;
            QTest::addRow("%s, a record selected", way) << way << 1 << false;
        }
    }

    // With nothing selected there is nothing to delete: no question, and the mark stays
    // as it was. With a record selected the question comes; yes removes it.
    void deleteAsksOnlyWhenARecordIsSelected() {
        QFETCH(QString, way);
        QFETCH(int, current);
        QFETCH(bool, marked);
        m->ListItems->SetListIndex(current);
        m->setNeedToSave(marked);
        ScriptedMessages msgs;
        // Queued even when nothing is selected. If a question came up by mistake, it would be
        // answered with yes and the record and message checks would show it.
        msgs.then(Reply::Yes);
        if (way == QLatin1String("File menu")) {
            m->Menu->FileDelete->trigger();
        } else {
            m->ListItems->SetFocus();
            // The keys go to the list's canvas, so they take the route of a key pressed in the
            // list and not a direct call of the command.
            QTest::keyClick(m->ListItems->CanvasList(),
                            way == QLatin1String("Delete") ? Qt::Key_Delete : Qt::Key_Backspace);
        }
        if (current == -1) {
            QCOMPARE(msgs.shown.size(), 0);
            QCOMPARE(designations(), (QStringList{"Anna", "Bert", "Carl", "Dora", "Emil"}));
            QCOMPARE(m->ButtonDBSave->SaveDot(), marked);
            return;
        }
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("Delete"));
        // Row 1 was current, so Bert is the record that goes.
        QCOMPARE(designations(), (QStringList{"Anna", "Carl", "Dora", "Emil"}));
        QVERIFY(m->ButtonDBSave->SaveDot());
    }

    void saveWritesTheFileAndClearsTheMark() {
        // The mark is raised without changing a record, so its disappearance below is the work of
        // the save alone.
        m->setNeedToSave(true);
        m->ButtonDBSave_Action();
        // More than a bare file: the tests of the first-run window treat 10 bytes as too short to
        // be a database.
        QVERIFY(QFileInfo(Globale::DataPath).size() > 10);
        QVERIFY(!m->ButtonDBSave->SaveDot());
        QVERIFY(!m->needToSave());

        // Also when nothing changed: the file is written again.
        QFile::remove(Globale::DataPath);
        // The mark is already clear and the file has just been removed, so its return shows that
        // the menu command writes without asking whether anything changed.
        m->_FileSave_Action();
        QVERIFY(QFileInfo::exists(Globale::DataPath));
    }

    void aFailedSaveIsReportedAndKeepsTheMark() {
        m->setNeedToSave(true);
        QVERIFY(QDir().mkpath(Globale::DataPath)); // a folder where the file should be
        ScriptedMessages msgs;
        // Answers the failure message itself; a save started by the button asks nothing
        // beforehand.
        msgs.then(Reply::Return);
        m->ButtonDBSave_Action();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QString("Failure"));
        QCOMPARE(msgs.shown[0].icon, Pictures::PicWarning());
        QVERIFY(m->ButtonDBSave->SaveDot());
        // The folder has to go, because init() removes only a file at this path. rmdir() also
        // fails on a folder that isn't empty, so this shows that the failed save left nothing
        // inside.
        QVERIFY(QDir().rmdir(Globale::DataPath));
    }

    void designationLookup() {
        // Adds a second "carl" at index 5. The search for "CARL" must still give 2, so case is
        // ignored and the first match wins.
        Globale::ListData.append(element({"TP4", "carl", "", "", "", ""}));
        QCOMPARE(m->SubCheckItem("CARL"), 2);
        QCOMPARE(m->SubCheckItem("Emil"), 4);
        QCOMPARE(m->SubCheckItem("Zora"), -1);
        // An empty designation finds nothing, although other fields of these records are empty.
        QCOMPARE(m->SubCheckItem(""), -1);
    }

    void commandsOpenTheEditorOnTheCurrentRecord_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kindFilter");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("editId");
        QTest::addColumn<int>("kind");
        // Filter 0 stands for all kinds; the editor then starts a new record with kind 1.
        QTest::newRow("add button with all kinds") << "add" << 0 << false << -1 << 1;
        // With a filter set, the new record takes the filter's kind as its own.
        QTest::newRow("add menu with the licence filter") << "addMenu" << 3 << false << -1 << 3;
        // The id is the index of the record being edited, here Carl at 2; a new record has -1.
        QTest::newRow("edit button") << "edit" << 0 << true << 2 << 1;
        QTest::newRow("edit key: Return on a row, DoubleClick off") << "return" << 0 << true << 2 << 1;
        QTest::newRow("double click, DoubleClick off") << "doubleClick" << 0 << true << 2 << 1;
        // A duplicate counts as a new record, so it has no edit id, but it takes the kind of the
        // record it was made from.
        QTest::newRow("duplicate") << "duplicate" << 0 << false << -1 << 1;
    }

    void commandsOpenTheEditorOnTheCurrentRecord() {
        QFETCH(QString, command);
        QFETCH(int, kindFilter);
        QFETCH(bool, editMode);
        QFETCH(int, editId);
        QFETCH(int, kind);
        // With this setting off a double click edits the record; doubleClickOpensTheLinkWhenSetSo
        // covers the other case.
        QVConfig::SetValue("DoubleClick", false);
        if (kindFilter) {
            // The five records are all of kind TP1, so filter 3 leaves the list empty and the add
            // command has to work without a current row.
            m->ButtonKind_Action(kindFilter);
            QCOMPARE(m->ListItems->ListCount(), 0);
        } else {
            m->ListItems->SetListIndex(2);
        }
        int shown = 0;
        // Takes the place of showing the editor: the command hands over the editor it has
        // prepared, which is inspected and closed here.
        WinAdd::setShowForTests([&](WinAdd& editor) {
            ++shown;
            QCOMPARE(editor.isEditMode, editMode);
            QCOMPARE(editor.myEditID, editId);
            QCOMPARE(editor.SelectedKind(), kind);
            editor.close();
        });
        if (command == "add")
            m->ButtonAdd_Action();
        else if (command == "addMenu")
            m->_FileAdd_Action();
        else if (command == "edit")
            m->SubEdit();
        else if (command == "return")
            QTest::keyClick(m->ListItems->CanvasList(), Qt::Key_Return);
        else if (command == "doubleClick")
            m->ListItems_DoubleClick(2);
        else if (command == "duplicate")
            m->_FileDuplicate_Action();
        // The function above refers to local variables, so it is taken off before they go out of
        // scope.
        WinAdd::setShowForTests({});
        // Also catches a command that never reached the editor, in which case none of the
        // comparisons inside would have run.
        QCOMPARE(shown, 1);
    }

    // Where the desktop has nothing to open a link with, Qt's opener answers no (as on
    // the test's platform, which opens nothing): the user is told so, whichever way the
    // link was asked for; a link the desktop opens says nothing.
    void aLinkThatNothingOpensIsSaidSo_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("opened");
        QTest::newRow("help on the web") << "help" << false;
        QTest::newRow("a record's link") << "record" << false;
        QTest::newRow("a record's link, opened") << "record" << true;
    }
    void aLinkThatNothingOpensIsSaidSo() {
        QFETCH(QString, way);
        QFETCH(bool, opened);
        // On a desktop with a browser the link would really be opened, so the rows that expect a
        // failure run on the offscreen platform only. The row with a replaced opener runs
        // anywhere.
        if (!opened && QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("only the offscreen platform surely opens no link");
        QVConfig::SetValue("TABCopy", false);
        QVConfig::SetValue("WinDrag", false);
        Main::destroyForTests();
        m = open(elements({{"TP1", "Site", "me", "pw", "https://site.example", ""}}));
        // The replacement reports success without opening anything. The other rows keep the real
        // opener, whose refusal is what they test.
        if (opened)
            UrlOpener::setForTests([](const QString&) { return true; });
        // Declared before the checks, so the real opener comes back on each way out, including the
        // early return and a failed comparison.
        const auto restore = qScopeGuard([] { UrlOpener::setForTests({}); });
        ScriptedMessages msgs;
        if (way == QLatin1String("help")) {
            m->Menu->HelpOnWeb->trigger();
        } else {
            m->ListItems->SetListIndex(0);
            m->SubOpenURL();
        }
        if (opened) {
            QVERIFY(msgs.shown.isEmpty());
            return;
        }
        // Both ways must end in the same single message, whether the link came from the menu or
        // from a record.
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown.constFirst().method, QStringLiteral("Failure"));
        QCOMPARE(msgs.shown.constFirst().title, Globale::Cons_LinkNotOpened());
    }

    void doubleClickOpensTheLinkWhenSetSo() {
        QVConfig::SetValue("TABCopy", false);
        Main::destroyForTests();
        m = open(elements({{"TP1", "Site", "me", "pw", "https://site.example", ""}}));
        QStringList opened;
        // Notes the address instead of opening it and answers true, so no failure message follows.
        UrlOpener::setForTests([&](const QString& a) {
            opened << a;
            return true;
        });
        int editors = 0;
        WinAdd::setShowForTests([&](WinAdd& e) {
            ++editors;
            e.close();
        });
        QVConfig::SetValue("DoubleClick", true);
        // With the setting on, the double click must use the record's address and leave the editor
        // alone, so both the opened links and the editors are counted.
        m->ListItems_DoubleClick(0);
        UrlOpener::setForTests({});
        WinAdd::setShowForTests({});
        QCOMPARE(opened, QStringList{"https://site.example"});
        QCOMPARE(editors, 0);
    }

    void editAndDuplicateWithoutRowDoNothing() {
        // Nothing is current: neither command may reach the editor with a stale index.
        m->ListItems->SetListIndex(-1);
        int editors = 0;
        WinAdd::setShowForTests([&](WinAdd& e) {
            ++editors;
            e.close();
        });
        m->SubEdit();
        m->SubDuplicate();
        // Row 0 exists, but no row is current. The current row decides, so the double click must
        // do nothing either.
        m->ListItems_DoubleClick(0);
        WinAdd::setShowForTests({});
        QCOMPARE(editors, 0);
    }

    void closing_data() {
        QTest::addColumn<bool>("dot");
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("questions");
        // The queued yes is never used: without the mark no question comes, and no database file
        // is written.
        QTest::newRow("nothing to save") << false << int(Reply::Yes) << true << false << 0;
        QTest::newRow("yes saves and closes") << true << int(Reply::Yes) << true << true << 1;
        QTest::newRow("no closes unsaved") << true << int(Reply::No) << true << false << 1;
        // The three replies from here on keep the window open. Escape and the message's own close
        // button count as cancel, so neither can lose changes.
        QTest::newRow("cancel stays") << true << int(Reply::Cancel) << false << false << 1;
        QTest::newRow("escape is cancel") << true << int(Reply::Escape) << false << false << 1;
        QTest::newRow("the frame's close is cancel") << true << int(Reply::Close) << false << false << 1;
    }

    void closing() {
        QFETCH(bool, dot);
        QFETCH(int, reply);
        QFETCH(bool, closes);
        QFETCH(bool, saved);
        QFETCH(int, questions);

        m->setNeedToSave(dot);
        ScriptedMessages msgs;
        msgs.then(Reply(reply));
        // QWidget::close() returns false when the window refuses the close event, which is how
        // cancelling shows.
        const bool closed = m->close();

        QCOMPARE(closed, closes);
        QCOMPARE(m->isVisible(), !closes);
        QCOMPARE(msgs.shown.size(), questions);
        if (questions)
            QCOMPARE(msgs.shown[0].method, QString("AskSave"));
        // init() removed the file, so finding it means this close saved it.
        QCOMPARE(QFileInfo::exists(Globale::DataPath), saved);
        if (!closes)
            QVERIFY(m->ButtonDBSave->SaveDot());
        if (saved)
            QVERIFY(!m->ButtonDBSave->SaveDot());
        // The settings file is written by a close that goes ahead, and only then.
        QCOMPARE(QFileInfo::exists(QFileInfo(Globale::DataPath).dir().filePath("Configurations.plist")), closes);
    }

    void aFailedSaveCancelsTheClose() {
        m->setNeedToSave(true);
        QVERIFY(QDir().mkpath(Globale::DataPath));
        ScriptedMessages msgs;
        // Two messages come in turn: the first answer accepts saving, the second dismisses the
        // report that it failed.
        msgs.then(Reply::Yes).then(Reply::Return);
        // The user asked to save and that didn't happen, so closing now would lose the changes;
        // the window and its mark have to stay.
        QVERIFY(!m->close());
        QVERIFY(m->isVisible());
        QCOMPARE(msgs.shown.size(), 2);
        QCOMPARE(msgs.shown[1].method, QString("Failure"));
        QCOMPARE(msgs.shown[1].icon, Pictures::PicWarning());
        QVERIFY(m->ButtonDBSave->SaveDot());
        QVERIFY(QDir().rmdir(Globale::DataPath));
    }

    void closeWritesFrameAndPanelState() {
        m->ButtonInfo_Action(); // hide the panel
        QVERIFY(m->close());
        // The settings are set up again and read from the file, so the comparisons look at what
        // the close wrote to disk.
        QVConfig::Init(QFileInfo(Globale::DataPath).dir().filePath("Configurations.plist"));
        QVERIFY(QVConfig::Read());
        QCOMPARE(QVConfig::BoolValue("ShowRecInfo"), false);
        QCOMPARE(QVConfig::IntValue("MainWidth"), qint64(m->Width()));
        // Height() leaves out the title band: the tests below expect the same entry to be the
        // geometry's height less Main::TitleBand.
        QCOMPARE(QVConfig::IntValue("MainHeight"), qint64(m->Height()));
        QCOMPARE(QVConfig::IntValue("MainLeft"), qint64(m->geometry().x()));
        QCOMPARE(QVConfig::IntValue("MainTop"), qint64(m->geometry().y()));
    }

    // Wayland tells no program where its window is: a place read there (0,0) would open
    // the next X11 run with its title bar above the screen. The size is the window's own.
    void closeKeepsAPlaceOnlyWhereTheWindowSystemTellsIt_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<bool>("placeWritten");
        QTest::newRow("X11") << "xcb" << true;
        QTest::newRow("Wayland") << "wayland" << false;
        // The platform name can carry a suffix, so testing for "wayland" alone would miss this
        // one.
        QTest::newRow("Wayland through EGL") << "wayland-egl" << false;
    }

    void closeKeepsAPlaceOnlyWhereTheWindowSystemTellsIt() {
        QFETCH(QString, platform);
        QFETCH(bool, placeWritten);
        // The place the last run that knew it kept.
        QVConfig::SetValue("MainTop", qint64(123));
        QVConfig::SetValue("MainLeft", qint64(77));
        // Moves well away from 77 and 123, so the kept place and the window's real one can't be
        // confused.
        m->move(310, 240);
        m->resize(m->width() + 30, m->height() + 20);
        // The window system may apply the move later. The event loop runs until it has, so that
        // frame below holds the final geometry.
        QTRY_VERIFY(m->geometry().x() >= 310);
        const QRect frame = m->geometry();
        // The name is replaced around close() only, and the result is checked after it is put
        // back, so a failed check can't leave the false name for later tests.
        setPlatformNameForTests(platform);
        const bool closed = m->close();
        setPlatformNameForTests({});
        QVERIFY(closed);
        QVConfig::Init(QFileInfo(Globale::DataPath).dir().filePath("Configurations.plist"));
        QVERIFY(QVConfig::Read());
        // On Wayland the old 77 and 123 must survive; on X11 they are replaced by the frame's own
        // corner, with x at least 310.
        QCOMPARE(QVConfig::IntValue("MainLeft"), qint64(placeWritten ? frame.x() : 77));
        QCOMPARE(QVConfig::IntValue("MainTop"), qint64(placeWritten ? frame.y() : 123));
        QCOMPARE(QVConfig::IntValue("MainWidth"), qint64(frame.width()));
        QCOMPARE(QVConfig::IntValue("MainHeight"), qint64(frame.height() - Main::TitleBand));
    }

    // Full screen is left on the way out; the frame written is the window's own, not
    // the screen's, whenever the window system gets round to restoring it.
    void closeInFullScreenWritesTheWindowsOwnFrame() {
        QVERIFY(QTest::qWaitForWindowExposed(m));
        const QRect normal = m->geometry();
        m->showFullScreen();
        QTRY_VERIFY(m->isFullScreen());
        // The full-screen flag can change before the geometry does. Waiting for both makes sure
        // that a close which wrote the current geometry would fail the checks below.
        QTRY_VERIFY(m->geometry() != normal);
        QVERIFY(m->close());
        QVConfig::Init(QFileInfo(Globale::DataPath).dir().filePath("Configurations.plist"));
        QVERIFY(QVConfig::Read());
        QCOMPARE(QVConfig::IntValue("MainWidth"), qint64(normal.width()));
        QCOMPARE(QVConfig::IntValue("MainHeight"), qint64(normal.height() - Main::TitleBand));
        QCOMPARE(QVConfig::IntValue("MainLeft"), qint64(normal.x()));
        QCOMPARE(QVConfig::IntValue("MainTop"), qint64(normal.y()));
    }

    void closeTakesOffOnlyWhatTheProgramPlaced() {
        QStringList writes;
        // Collects the texts instead of passing them to the system clipboard; cleanup() puts the
        // usual writer back.
        SecretClipboard::setWriterForTests([&](const QString& t, bool) { writes << t; });
        SecretClipboard::SetText("copied password", true);
        QVERIFY(m->close());
        // The first write is the copy itself. The empty one comes from the close, which takes the
        // copied password off the clipboard again.
        QCOMPARE(writes, QStringList({"copied password", ""}));
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainCommands)
#include "tst_MainCommands.moc"
