/*
 * Calls the main window's timer slots directly instead of waiting for them to fire, then checks
 * what reached the clipboard, which addresses were opened and whether the window closed. init()
 * builds six records and puts recorders in place of the link opener, the clipboard and the clock.
 * A test sets its flags and settings, calls open(), selects a record and feeds key states through
 * tick(), usually a paste followed by a Tab. The quit flags and the record list are globals that
 * outlive a test, so cleanup() resets them. The update tests at the end call the update timer's
 * slot and look at the stored time of the last check.
 */
#include "TestMain.h"
#include "support/ManualClock.h"
#include "support/RecordedClipboard.h"
#include "support/ScriptedKeyProbe.h"
#include "support/ScriptedMessages.h"
#include "windows/main/MainWindowKit.h"
#include "windows/main/TabCopyFixture.h"

#include "controls/QVListBox.h"
#include "core/Clock.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/UrlOpener.h"
#include "update/HttpsTestServer.h"
#include "update/QVUpdate.h"
#include "update/UpdateFixtures.h"
#include "windows/main/Main.h"
#include "windows/main/TabCopyWorkflow.h"
#include "windows/record/WinAdd.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Makes the row of that record element the current row.
void select(Main* main, const QByteArray& element) {
    // A row number is not taken to be a position in ListData: the position is found first, then
    // the row that RecordIndex() maps to it.
    const int index = Globale::ListData.indexOf(element);
    for (int row = 0; row < main->ListItems->ListCount(); ++row)
        if (main->RecordIndex(row) == index) {
            main->ListItems->SetListIndex(row);
            return;
        }
    // An element that is not in the list, such as an empty one, ends here with no current row. The
    // "none" case and the last step of anotherRecordsLinkNeverRepointsTheWorkflow need that.
    main->ListItems->SetListIndex(-1);
}

// The record editor, open on its own.
class OpenRecordEditor : public WinAdd {
public:
    // Without a parent the editor is a top-level window, not a child of Main, so the test that
    // creates it also owns it.
    OpenRecordEditor() : WinAdd(nullptr) {}
};

// Runs one scan. The key state has to be queued before the slot is called, because that scan is
// the one meant to read it.
void tick(Main* main, ScriptedKeyProbe& probe, KeyState keys) {
    probe.then(keys);
    main->TimerScan_Action();
}

} // namespace

// The main window's side of the tab-copy workflow, the clearing and quit timers and the
// update timer, driven through its handlers and timer slots with a scripted keyboard.
class tst_MainTimers : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<RecordedClipboard> clipboard;
    std::unique_ptr<ManualClock> clock;
    // Addresses handed to the link opener, in order; no browser is started.
    QStringList opened;
    // The records in their stored form. The same bytes fill the list and serve select() as the key
    // to find a record again.
    QByteArray bank, licence, card, note, noAddress, mail;

    // The window opened on the fixture, with the settings and flags given now.
    Main* open() { return MainKit::open({bank, licence, card, note, noAddress, mail}); }

private slots:
    void init() {
        // A new folder for each test or data row: automaticQuitAsksToSaveFirst takes the existence
        // of the data file as proof of a save, so none may be left from an earlier run.
        dir = std::make_unique<QTemporaryDir>();
        MainKit::freshState(*dir);
        // Off by default, as the update tests start the timer and call its slot themselves.
        QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
        clipboard = std::make_unique<RecordedClipboard>();
        clock = std::make_unique<ManualClock>();
        opened.clear();
        // Returning true reports the address as opened. The lambda captures this object, which is
        // why cleanup() takes it out again.
        UrlOpener::setForTests([this](const QString& address) {
            opened.append(address);
            return true;
        });
        using namespace TabCopyFixture;
        bank = password(QStringLiteral("Bank"), QStringLiteral("alice"), QStringLiteral("s3cret"),
                        QStringLiteral("https://bank.example"));
        licence = element(QStringLiteral("TP3"), QStringLiteral("Editor"), QStringLiteral("carol"),
                          QStringLiteral("KEY-123"), QStringLiteral("https://editor.example"));
        card = element(QStringLiteral("TP2"), QStringLiteral("Visa"), QStringLiteral("4111111111111111"),
                       QStringLiteral("123"), QStringLiteral("9876"));
        note = element(QStringLiteral("TP4"), QStringLiteral("Note"), QString(), QString(), QString(),
                       QStringLiteral("text"));
        noAddress = password(QStringLiteral("Local"), QStringLiteral("dave"), QStringLiteral("pw"), QString());
        mail = password(QStringLiteral("Mail"), QStringLiteral("bob"), QStringLiteral("hunter2"),
                        QStringLiteral("https://mail.example"));
    }
    // The window is destroyed first, while the clipboard, clock and folder it was opened with
    // still exist; the folder goes last.
    void cleanup() {
        Main::destroyForTests();
        UrlOpener::setForTests({});
        clock.reset();
        clipboard.reset();
        Globale::ListData.clear();
        Globale::AppQuit = false;
        Globale::AppQuit1 = false;
        dir.reset();
    }

    // Only password and licence records hand field 6 to the browser, and only a
    // password record with tab-copy on starts the workflow.
    void openingALink_data() {
        // The record travels by name because Qt Test calls the data function before init() has
        // built the elements for the first row.
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("tabCopy");
        QTest::addColumn<bool>("keyProbe");
        QTest::addColumn<QString>("expectedOpened");
        QTest::addColumn<QString>("expectedClipboard"); // "-": no write at all

        QTest::newRow("password, tab-copy on") << "bank" << true << true << "https://bank.example"
                                               << "alice";
        QTest::newRow("password, tab-copy off") << "bank" << false << true << "https://bank.example"
                                                << "-";
        QTest::newRow("password, no key probe") << "bank" << true << false << "https://bank.example"
                                                << "-";
        QTest::newRow("licence") << "licence" << true << true << "https://editor.example"
                                 << "-";
        QTest::newRow("card: field 6 is its PIN") << "card" << true << true << ""
                                                  << "-";
        QTest::newRow("note") << "note" << true << true << ""
                              << "-";
        QTest::newRow("password without address") << "noAddress" << true << true << ""
                                                  << "-";
        QTest::newRow("no current row") << "none" << true << true << ""
                                        << "-";
    }
    void openingALink() {
        QFETCH(QString, record);
        QFETCH(bool, tabCopy);
        QFETCH(bool, keyProbe);
        QFETCH(QString, expectedOpened);
        QFETCH(QString, expectedClipboard);
        QVConfig::SetValue(QStringLiteral("TABCopy"), tabCopy);
        QVConfig::SetValue(QStringLiteral("DoubleClick"), true);
        // With the automatic quit off, the countdown check at the end of the test could not hold.
        Globale::AppQuit = true;
        std::unique_ptr<ScriptedKeyProbe> probe;
        if (keyProbe)
            probe = std::make_unique<ScriptedKeyProbe>();
        // "none" is missing here on purpose: value() then gives an empty array, and select()
        // leaves no current row.
        const QMap<QString, QByteArray> records{
            {"bank", bank}, {"licence", licence}, {"card", card}, {"note", note}, {"noAddress", noAddress}};

        Main* main = open();
        select(main, records.value(record));
        // Stopped so that a running countdown at the end can only come from the double-click.
        main->TimerQuit->stop();
        // The list's double-click, with links opened by a double-click.
        main->ListItems_DoubleClick(main->ListItems->ListIndex());

        QCOMPARE(opened, expectedOpened.isEmpty() ? QStringList() : QStringList{expectedOpened});
        if (expectedClipboard == "-") {
            // An empty write would count as a write too, so the list of writes is checked and not
            // just the current text.
            QVERIFY(clipboard->writes.isEmpty());
            QVERIFY(!main->TimerScan->isActive());
        } else {
            QCOMPARE(clipboard->current, expectedClipboard);
            QVERIFY(clipboard->writes.last().secret);
            QVERIFY(main->TimerScan->isActive());
        }
        // Checked for every data row, including those where nothing opens or no row is current.
        QVERIFY2(main->TimerQuit->isActive(), "opening a link is a user action");
    }

    // The paste takes the bank workflow to the point where it waits for Tab. Links of a licence, a
    // record without address, a card and no record at all follow; none may write to the clipboard
    // or change the source of the password, so Tab still brings "s3cret".
    void anotherRecordsLinkNeverRepointsTheWorkflow() {
        ScriptedKeyProbe probe;
        Main* main = open();
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        for (const QByteArray& other : {licence, noAddress, card, QByteArray()}) {
            select(main, other);
            main->SubOpenURL();
        }
        QCOMPARE(clipboard->current, QStringLiteral("alice"));
        tick(main, probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
    }

    void recordDeletedBeforeTabPlacesNothing() {
        ScriptedKeyProbe probe;
        ScriptedMessages answers;
        // Queued in advance to answer the question asked by the deletion.
        answers.then(ScriptedMessages::Reply::Yes);
        Main* main = open();
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        select(main, bank);
        main->SubDelRecord();
        QVERIFY(!Globale::ListData.contains(bank));
        tick(main, probe, ScriptedKeyProbe::tab());
        // Goes through all writes, since a password that was placed and then cleared would not
        // show in the current text. The second password belongs to another record in the list.
        for (const auto& write : clipboard->writes)
            QVERIFY(write.text != QStringLiteral("s3cret") && write.text != QStringLiteral("hunter2"));
        QCOMPARE(clipboard->current, QString());
        QVERIFY(!main->TimerScan->isActive());
    }

    void passwordStepArmsTheClearingAndTheQuit_data() {
        QTest::addColumn<bool>("appQuit");
        QTest::addColumn<bool>("appQuit1");
        QTest::addColumn<bool>("userActsMeanwhile");
        QTest::addColumn<bool>("expectClosed");
        QTest::newRow("no quit after paste") << false << false << false << false;
        QTest::newRow("quit after paste") << false << true << false << true;
        // Only the automatic quit makes user input cancel a pending close, so with it off the key
        // press changes nothing and the window still closes.
        QTest::newRow("quit after paste, action ignored without auto quit") << false << true << true << true;
        QTest::newRow("both on, no action") << true << true << false << true;
        QTest::newRow("both on, an action cancels the quit") << true << true << true << false;
    }
    void passwordStepArmsTheClearingAndTheQuit() {
        QFETCH(bool, appQuit);
        QFETCH(bool, appQuit1);
        QFETCH(bool, userActsMeanwhile);
        QFETCH(bool, expectClosed);
        Globale::AppQuit = appQuit;
        Globale::AppQuit1 = appQuit1;
        ScriptedKeyProbe probe;
        Main* main = open();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        // Pasting the user name does not start the clearing timer; it is the tick that places the
        // password that does.
        QVERIFY(!main->TimerClearPass->isActive());
        tick(main, probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        QVERIFY(main->TimerClearPass->isActive());
        // The same tick arms the close, and only if the quit after paste is on.
        QCOMPARE(main->QuitAfterPaste, appQuit1);

        // Shift types no text, yet it is input that reaches the program and so counts as an
        // action.
        if (userActsMeanwhile)
            QTest::keyClick(main, Qt::Key_Shift);
        // The password was not pasted: the clearing timer takes it off.
        main->TimerClearPass_Action();
        QCOMPARE(clipboard->current, QString());
        QVERIFY(!main->TimerClearPass->isActive());
        QCOMPARE(!main->isVisible(), expectClosed);
        if (!expectClosed) {
            // After the timed clearing the watcher is in its last step; one more scan ends it and
            // stops the scan timer.
            main->TimerScan_Action();
            QVERIFY(!main->TimerScan->isActive());
        }
    }

    void quitAfterPasteWaitsForAModalWindow() {
        Globale::AppQuit1 = true;
        ScriptedKeyProbe probe;
        Main* main = open();
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        tick(main, probe, ScriptedKeyProbe::tab());

        QDialog editor(main);
        editor.setModal(true);
        // show() returns at once, where exec() would block here before the slot could be called.
        editor.show();
        QVERIFY(QApplication::activeModalWidget());
        main->TimerClearPass_Action();
        QVERIFY(main->isVisible());
        // Only the close is put off by the modal window; the password leaves the clipboard at the
        // first call.
        QCOMPARE(clipboard->current, QString());
        QVERIFY2(main->TimerClearPass->isActive(), "looks again later");
        editor.close();
        // The second call finds the clipboard already empty and still has to carry out the pending
        // close.
        main->TimerClearPass_Action();
        QVERIFY(!main->isVisible());
    }

    void newWorkflowIsNotEndedByAnEarlierClearing() {
        ScriptedKeyProbe probe;
        Main* main = open();
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        tick(main, probe, ScriptedKeyProbe::tab());
        QVERIFY(main->TimerClearPass->isActive());

        select(main, mail);
        main->SubOpenURL();
        // The first password's timer must stop here. Left running, it would fire during the second
        // workflow and wipe the user name or password of the mail record.
        QVERIFY(!main->TimerClearPass->isActive());
        QCOMPARE(clipboard->current, QStringLiteral("bob"));
        tick(main, probe, ScriptedKeyProbe::paste());
        tick(main, probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("hunter2"));
    }

    // Without the automatic quit no user action cancels the close after a password
    // step, and opening another link is no exception; with it, the link is an action.
    void anotherLinkKeepsTheCloseAfterPaste_data() {
        QTest::addColumn<bool>("appQuit");
        QTest::addColumn<bool>("expectClosed");
        QTest::newRow("close after paste alone") << false << true;
        QTest::newRow("with the automatic quit") << true << false;
    }
    void anotherLinkKeepsTheCloseAfterPaste() {
        QFETCH(bool, appQuit);
        QFETCH(bool, expectClosed);
        Globale::AppQuit = appQuit;
        Globale::AppQuit1 = true;
        ScriptedKeyProbe probe;
        Main* main = open();
        select(main, bank);
        main->SubOpenURL();
        tick(main, probe, ScriptedKeyProbe::paste());
        tick(main, probe, ScriptedKeyProbe::tab());

        select(main, mail);
        main->SubOpenURL();
        QCOMPARE(clipboard->current, QStringLiteral("bob"));
        // Called at once in place of waiting for the interval. With the automatic quit off, the
        // close armed by the bank password is still pending and happens now, although the mail
        // user name has just been placed.
        if (main->TimerClearPass->isActive())
            main->TimerClearPass_Action();
        QCOMPARE(!main->isVisible(), expectClosed);
        if (!expectClosed) {
            // The new workflow goes on to its own password.
            tick(main, probe, ScriptedKeyProbe::paste());
            tick(main, probe, ScriptedKeyProbe::tab());
            QCOMPARE(clipboard->current, QStringLiteral("hunter2"));
        }
    }

    // Any input reaching the program restarts the countdown; typing elsewhere can't.
    void inputAnywhereInTheProgramIsActivity_data() {
        QTest::addColumn<bool>("appQuit");
        QTest::newRow("automatic quit on") << true;
        QTest::newRow("automatic quit off") << false;
    }
    void inputAnywhereInTheProgramIsActivity() {
        QFETCH(bool, appQuit);
        Globale::AppQuit = appQuit;
        Main* main = open();
        // Has no tie to the main window, so a key sent to it is noticed only if input is watched
        // across the whole application.
        QWidget otherWindow;
        // Both effects are set up to be visible: a stopped countdown that input may restart, and a
        // pending close that input may cancel. With the automatic quit off, neither may change.
        main->TimerQuit->stop();
        main->QuitAfterPaste = true;
        QTest::keyClick(&otherWindow, Qt::Key_A);
        QCOMPARE(main->TimerQuit->isActive(), appQuit);
        QCOMPARE(main->QuitAfterPaste, !appQuit);

        main->TimerQuit->stop();
        QTest::mouseClick(main, Qt::LeftButton);
        QCOMPARE(main->TimerQuit->isActive(), appQuit);
    }

    void automaticQuitWaitsForAnOpenEditor_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("modal window") << true;
        QTest::newRow("record editor shown without modality") << false;
    }
    void automaticQuitWaitsForAnOpenEditor() {
        QFETCH(bool, modal);
        Globale::AppQuit = true;
        Main* main = open();
        QVERIFY(main->TimerQuit->isActive());
        std::unique_ptr<QWidget> editor;
        if (modal) {
            // Has both a Qt parent and a unique_ptr. That works because the pointer deletes the
            // dialog at the end of the test, before cleanup() destroys the window, and a deleted
            // child leaves its parent's list.
            auto dialog = std::make_unique<QDialog>(main);
            dialog->setModal(true);
            editor = std::move(dialog);
        } else {
            // Not modal, so a look at the active modal widget alone would miss it.
            editor = std::make_unique<OpenRecordEditor>();
        }
        editor->show();
        // Stopped by hand, as if the interval had run out, so that an active timer afterwards
        // shows that the slot started it again.
        main->TimerQuit->stop();
        main->TimerQuit_Action();
        QVERIFY(main->isVisible());
        QVERIFY2(main->TimerQuit->isActive(), "the countdown runs again");
        editor->close();
        main->TimerQuit_Action();
        QVERIFY(!main->isVisible());
    }

    // The automatic quit goes through the unsaved-changes prompt like any close.
    void automaticQuitAsksToSaveFirst_data() {
        // Carried as an int, so the enum needs no metatype registration; the test casts it back.
        QTest::addColumn<int>("reply");
        QTest::addColumn<bool>("expectClosed");
        QTest::addColumn<bool>("expectSaved");
        QTest::newRow("cancel keeps the window and the countdown")
            << int(ScriptedMessages::Reply::Escape) << false << false;
        QTest::newRow("no closes without saving") << int(ScriptedMessages::Reply::No) << true << false;
        QTest::newRow("yes saves and closes") << int(ScriptedMessages::Reply::Yes) << true << true;
    }
    void automaticQuitAsksToSaveFirst() {
        QFETCH(int, reply);
        QFETCH(bool, expectClosed);
        QFETCH(bool, expectSaved);
        Globale::AppQuit = true;
        ScriptedMessages answers;
        answers.then(ScriptedMessages::Reply(reply));
        Main* main = open();
        main->setNeedToSave(true);
        main->TimerQuit->stop();
        main->TimerQuit_Action();
        QCOMPARE(answers.shown.size(), 1);
        QCOMPARE(answers.shown.first().method, QStringLiteral("AskSave"));
        QCOMPARE(!main->isVisible(), expectClosed);
        // The folder is new and holds no data file at the start, so the file exists only if the
        // close saved it.
        QCOMPARE(QFile::exists(Globale::DataPath), expectSaved);
        if (!expectClosed)
            QVERIFY2(main->TimerQuit->isActive(), "a refused close leaves the countdown running");
    }

    void updateTimerStampsTheCheckAndStops() {
        // A check that reaches the server; its answer, an error page, says nothing of
        // releases, but the check went out.
        HttpsTestServer server;
        QVERIFY(server.ok());
        QVUpdate::Init(UpdateFixtures::kBundle);
        QVUpdate::setFeedAddressForTests(
            QStringLiteral("https://127.0.0.1:%1/releases/updates.xml").arg(server.port()));
        QVUpdate::setTrustedCertificatesForTests(server.authority());
        Main* main = open();
        const QString file = QFileInfo(Globale::DataPath).dir().filePath(QStringLiteral("Configurations.plist"));
        // Removed after the window has opened, so that finding it later proves the check wrote it.
        QFile::remove(file);
        main->TimerCheckUpdate->start();
        const qint64 before = Clock::NowSeconds();
        main->TimerCheckUpdate_Action();
        // The slot stops the timer at once, before the server's answer is in.
        QVERIFY(!main->TimerCheckUpdate->isActive());
        // The check runs on after the slot returns; this keeps processing events until it ends,
        // and only then is the stamp read.
        QTRY_VERIFY(!QVUpdate::Checking());
        const double stamp = QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck"));
        QVERIFY(stamp >= before && stamp <= Clock::NowSeconds());
        QVERIFY2(QFile::exists(file), "the stamp is written to the settings file");
        // These overrides are static and would otherwise carry over into the next test.
        QVUpdate::setFeedAddressForTests({});
        QVUpdate::setTrustedCertificatesForTests({});
    }

    // A weekly check that reaches nothing (here a closed local port: the machine is
    // offline, say) is due again at the next start.
    void updateTimerThatReachesNothingLeavesTheCheckDue() {
        const QString feed = UpdateFixtures::feedOnClosedPort();
        QVERIFY(!feed.isEmpty());
        QVUpdate::Init(UpdateFixtures::kBundle);
        QVUpdate::setFeedAddressForTests(feed);
        Main* main = open();
        // Eight days back, 8 * 24 * 3600 = 691200 seconds, is one day more than the weekly
        // interval, so the check is due.
        const double due = double(Clock::NowSeconds() - 8 * 24 * 3600);
        QVConfig::SetValue(QStringLiteral("LastUpdateCheck"), due);
        // No reply is queued, as no message may appear: a failed check started by the timer stays
        // silent.
        ScriptedMessages quiet;
        main->TimerCheckUpdate->start();
        main->TimerCheckUpdate_Action();
        QTRY_VERIFY(!QVUpdate::Checking());
        QCOMPARE(QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck")), due);
        QVERIFY(quiet.shown.isEmpty());
        QVUpdate::setFeedAddressForTests({});
    }

    // A weekly check that could not even start (here the feed has no private folder to go
    // to; threads that can't start end it the same way) is due again at the next start:
    // the last check stays where it was.
    void updateTimerThatCannotCheckLeavesTheCheckDue() {
        QVUpdate::Init(QStringLiteral("com.quilorsoftware.corvane"));
        Main* main = open();
        const std::optional<QString> folder = QVUpdate::DownloadFolder();
        QVERIFY(folder);
        QTemporaryDir elsewhere;
        QVERIFY(QDir(*folder).removeRecursively());
        // A link to another folder now stands where the private download folder was, and the check
        // must refuse to start with it.
        QVERIFY(QFile::link(elsewhere.path(), *folder));
        const double due = double(Clock::NowSeconds() - 8 * 24 * 3600);
        QVConfig::SetValue(QStringLiteral("LastUpdateCheck"), due);
        ScriptedMessages quiet;
        main->TimerCheckUpdate->start();
        main->TimerCheckUpdate_Action();
        const double stamp = QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck"));
        // The stamp is read first and the link removed before the comparisons, because a failing
        // QCOMPARE returns from the test and would leave the link behind. The removal takes the
        // link, not the folder it points to.
        QFile::remove(*folder);
        QCOMPARE(stamp, due);
        QVERIFY(quiet.shown.isEmpty());
        // The timer stops even when the check could not start, so it does not try again during
        // this run.
        QVERIFY(!main->TimerCheckUpdate->isActive());
    }
};

CORVANE_GUI_TEST_MAIN(tst_MainTimers)
#include "tst_MainTimers.moc"
