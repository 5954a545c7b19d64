/*
 * Checks how the program closes itself down: which windows are gone afterwards, which question was
 * asked and which exit code was requested. init opens a new main window for each test and puts a
 * recorder where the real quit would be, so the test process survives and m_quits holds what would
 * have happened. The editor and settings tests start the quit from a show hook, while the window
 * they opened is still up. The others mark the vault as changed, so the scripted answer decides
 * between leaving and staying.
 */
#include "TestMain.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"

#include "app/App.h"
#include "ui/AppServices.h"
#include "update/UpdateWindows.h"
#include "update/WinUpdates.h"
#include "windows/record/WinAdd.h"
#include "windows/tools/WinSettings.h"

// After a verified installer has been handed to the system, the program closes the
// editor and quits through the main window's close, save question included.
class tst_UpdateQuit : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row, so m_quits has to be cleared here: it is a member
    // and would otherwise still hold the previous row's codes.
    void init() {
        MainKit::freshState(m_dir);
        m_main = MainKit::open(MainKit::elements({{"TP1", "Mail", "ann", "pw", "", ""}}));
        App::RegisterUpdateWindows();
        AppServices::resetQuitting();
        m_quits.clear();
        AppServices::setQuitForTests([this](int code) { m_quits << code; });
    }
    // The quit hook captures this object, so it is taken out again before the main window is
    // destroyed.
    void cleanup() {
        AppServices::setQuitForTests({});
        Main::destroyForTests();
    }

    // These rows also feed the Ctrl+Q test, so a row added here runs in both. The reply travels as
    // an int and is turned back into the enum by the test.
    void quitGoesThroughTheSaveQuestion_data() {
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("quits");
        QTest::newRow("don't save: quits") << int(ScriptedMessages::Reply::No) << true;
        QTest::newRow("cancel: the program stays") << int(ScriptedMessages::Reply::Cancel) << false;
    }

    void quitGoesThroughTheSaveQuestion() {
        QFETCH(int, reply);
        QFETCH(bool, quits);
        // Without a pending change there would be nothing to ask, and the scripted reply would go
        // unused.
        m_main->setNeedToSave(true);
        ScriptedMessages msgs;
        msgs.then(ScriptedMessages::Reply(reply));
        UpdateWindows::CloseAllAndQuit();
        QCOMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QStringLiteral("AskSave"));
        QCOMPARE(m_main->isVisible(), !quits);
        QCOMPARE(m_quits, quits ? QList<int>{0} : QList<int>{});
    }

    // The hook runs inside WinAdd::Add, so the editor's visibility is read there, while the
    // reference is still good. The flag starts false: a hook that never ran fails the test too.
    void openEditorIsClosedFirst() {
        bool editorClosed = false;
        WinAdd::setShowForTests([&](WinAdd& editor) {
            editor.show();
            UpdateWindows::CloseAllAndQuit();
            editorClosed = !editor.isVisible();
        });
        WinAdd::Add(1);
        WinAdd::setShowForTests({});
        QVERIFY(editorClosed);
        QCOMPARE(m_quits, QList<int>{0});
        QVERIFY(!m_main->isVisible());
    }

    void openSettingsSheetIsClosed() {
        bool settingsClosed = false;
        WinSettings::setShowForTests([&](WinSettings& settings) {
            settings.show();
            UpdateWindows::CloseAllAndQuit();
            settingsClosed = !WinSettings::existing() && !settings.isVisible();
        });
        WinSettings::ShowSheet(m_main);
        WinSettings::setShowForTests({});
        QVERIFY(settingsClosed);
        QCOMPARE(m_quits, QList<int>{0});
    }

    // The release window is modal: Ctrl+Q, which the main window can't take while it is
    // open, closes it and quits the program the same way.
    void ctrlQInTheReleaseWindowQuits_data() { quitGoesThroughTheSaveQuestion_data(); }

    void ctrlQInTheReleaseWindowQuits() {
        QFETCH(int, reply);
        QFETCH(bool, quits);
        m_main->setNeedToSave(true);
        ScriptedMessages msgs;
        msgs.then(ScriptedMessages::Reply(reply));
        // The guarded pointer turns null when the window is destroyed, which the last check waits
        // for; a plain pointer would be left dangling.
        QPointer<WinUpdates> release = WinUpdates::instance();
        QVERIFY(QTest::qWaitForWindowActive(release));
        QTest::keyClick(release, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!WinUpdates::existing());
        // The question may come only after the key press has returned, so it is polled for.
        QTRY_COMPARE(msgs.shown.size(), 1);
        QCOMPARE(msgs.shown[0].method, QStringLiteral("AskSave"));
        QCOMPARE(m_main->isVisible(), !quits);
        QCOMPARE(m_quits, quits ? QList<int>{0} : QList<int>{});
        QTRY_VERIFY(release.isNull());
    }

private:
    QTemporaryDir m_dir;
    Main* m_main = nullptr;
    // Exit codes handed to the quit hook, in order; an empty list means no quit was requested.
    QList<int> m_quits;
};

CORVANE_GUI_TEST_MAIN(tst_UpdateQuit)
#include "tst_UpdateQuit.moc"
