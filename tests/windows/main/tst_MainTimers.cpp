#include "TestMain.h"
#include "support/ManualClock.h"
#include "support/RecordedClipboard.h"
#include "support/ScriptedKeyProbe.h"
#include "windows/main/TabCopyFixture.h"

#include "controls/QVListBox.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/UrlOpener.h"
#include "windows/main/Main.h"
#include "windows/main/TabCopyWorkflow.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A main window of its own for each test, with the list and the four timers the form
// gives it.
class TestWindow : public Main {
public:
    TestWindow() {
        if (!ListItems)
            ListItems = new QVListBox(this);
        ListItems->Event_Open();
        auto timer = [this](QTimer*& t, int ms, bool single, void (Main::*handler)()) {
            if (t)
                return;
            t = new QTimer(this);
            t->setInterval(ms);
            t->setSingleShot(single);
            connect(t, &QTimer::timeout, this, handler);
        };
        timer(TimerScan, 10, false, &Main::TimerScan_Action);
        timer(TimerQuit, 120000, true, &Main::TimerQuit_Action);
        timer(TimerClearPass, 10000, true, &Main::TimerClearPass_Action);
        timer(TimerCheckUpdate, 2000, true, &Main::TimerCheckUpdate_Action);
    }
    // Makes the row showing record index the current row.
    void select(int index) {
        ListItems->DeleteAllRows();
        for (int i = 0; i < Globale::ListData.size(); ++i)
            ListItems->AddRow(QString::number(i));
        ListItems->SetListIndex(index);
    }
    void tick(ScriptedKeyProbe& probe, KeyState keys) {
        probe.then(keys);
        TimerScan_Action();
    }
};

} // namespace

// The main window's side of the tab-copy workflow, the clearing and quit timers and the
// update timer, driven through its handlers and timer slots with a scripted keyboard.
class MainTimersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordedClipboard> clipboard;
    std::unique_ptr<ManualClock> clock;
    QStringList opened;
    QByteArray bank, licence, card, note, noAddress;

    void resetSettings() {
        QVConfig::SetValue(QStringLiteral("TABCopy"), true);
        QVConfig::SetValue(QStringLiteral("WinDrag"), false);
        Globale::AppQuit = false;
        Globale::AppQuit1 = false;
    }

private slots:
    void initTestCase() {
        QApplication::setQuitOnLastWindowClosed(false);
        QVConfig::Init(QString());
    }
    void init() {
        clipboard = std::make_unique<RecordedClipboard>();
        clock = std::make_unique<ManualClock>();
        opened.clear();
        UrlOpener::SetForTests([this](const QString& address) {
            opened.append(address);
            return true;
        });
        resetSettings();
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
        Globale::ListData = {bank, licence, card, note, noAddress};
    }
    void cleanup() {
        UrlOpener::SetForTests({});
        clock.reset();
        clipboard.reset();
        Globale::ListData.clear();
        resetSettings();
    }

    // Only password and licence records hand field 6 to the browser, and only a
    // password record with tab-copy on starts the workflow.
    void openingALink_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("tabCopy");
        QTest::addColumn<bool>("keyProbe");
        QTest::addColumn<QString>("expectedOpened");
        QTest::addColumn<QString>("expectedClipboard"); // "-": no write at all

        QTest::newRow("password, tab-copy on") << 0 << true << true << "https://bank.example"
                                               << "alice";
        QTest::newRow("password, tab-copy off") << 0 << false << true << "https://bank.example"
                                                << "-";
        QTest::newRow("password, no key probe") << 0 << true << false << "https://bank.example"
                                                << "-";
        QTest::newRow("licence") << 1 << true << true << "https://editor.example"
                                 << "-";
        QTest::newRow("card: field 6 is its PIN") << 2 << true << true << ""
                                                  << "-";
        QTest::newRow("note") << 3 << true << true << ""
                              << "-";
        QTest::newRow("password without address") << 4 << true << true << ""
                                                  << "-";
        QTest::newRow("no current row") << -1 << true << true << ""
                                        << "-";
    }
    void openingALink() {
        QFETCH(int, index);
        QFETCH(bool, tabCopy);
        QFETCH(bool, keyProbe);
        QFETCH(QString, expectedOpened);
        QFETCH(QString, expectedClipboard);
        QVConfig::SetValue(QStringLiteral("TABCopy"), tabCopy);
        Globale::AppQuit = true;
        std::unique_ptr<ScriptedKeyProbe> probe;
        if (keyProbe)
            probe = std::make_unique<ScriptedKeyProbe>();

        TestWindow main;
        main.select(index);
        main.TimerQuit->stop();
        main.SubOpenURL();

        QCOMPARE(opened, expectedOpened.isEmpty() ? QStringList() : QStringList{expectedOpened});
        if (expectedClipboard == "-") {
            QVERIFY(clipboard->writes.isEmpty());
            QVERIFY(!main.TimerScan->isActive());
        } else {
            QCOMPARE(clipboard->current, expectedClipboard);
            QVERIFY(main.TimerScan->isActive());
        }
        QVERIFY2(main.TimerQuit->isActive(), "opening a link is a user action");
    }

    void anotherRecordsLinkNeverRepointsTheWorkflow() {
        ScriptedKeyProbe probe;
        TestWindow main;
        main.select(0);
        main.SubOpenURL();
        main.tick(probe, ScriptedKeyProbe::paste());
        for (int other : {1, 4, -1}) { // a licence, a password without address, no row
            main.select(other);
            main.SubOpenURL();
        }
        QCOMPARE(clipboard->current, QStringLiteral("alice"));
        main.tick(probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
    }

    void passwordStepArmsTheClearingAndTheQuit_data() {
        QTest::addColumn<bool>("appQuit");
        QTest::addColumn<bool>("appQuit1");
        QTest::addColumn<bool>("userActsMeanwhile");
        QTest::addColumn<bool>("expectClosed");
        QTest::newRow("no quit after paste") << false << false << false << false;
        QTest::newRow("quit after paste") << false << true << false << true;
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
        TestWindow main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.select(0);
        main.SubOpenURL();
        main.tick(probe, ScriptedKeyProbe::paste());
        QVERIFY(!main.TimerClearPass->isActive());
        main.tick(probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("s3cret"));
        QVERIFY(main.TimerClearPass->isActive());
        QCOMPARE(main.QuitAfterPaste, appQuit1);

        if (userActsMeanwhile)
            QTest::keyClick(&main, Qt::Key_Shift);
        // The password was not pasted: the clearing timer takes it off.
        main.TimerClearPass_Action();
        QCOMPARE(clipboard->current, QString());
        QVERIFY(!main.TimerClearPass->isActive());
        QCOMPARE(!main.isVisible(), expectClosed);
        main.TimerScan_Action();
        QVERIFY(!main.TimerScan->isActive());
    }

    void quitAfterPasteWaitsForAModalWindow() {
        Globale::AppQuit1 = true;
        ScriptedKeyProbe probe;
        TestWindow main;
        main.show();
        main.select(0);
        main.SubOpenURL();
        main.tick(probe, ScriptedKeyProbe::paste());
        main.tick(probe, ScriptedKeyProbe::tab());

        QDialog editor(&main);
        editor.setModal(true);
        editor.show();
        QVERIFY(QApplication::activeModalWidget());
        main.TimerClearPass_Action();
        QVERIFY(main.isVisible());
        QCOMPARE(clipboard->current, QString());
        QVERIFY2(main.TimerClearPass->isActive(), "looks again later");
        editor.close();
        main.TimerClearPass_Action();
        QVERIFY(!main.isVisible());
    }

    void newWorkflowIsNotEndedByAnEarlierClearing() {
        ScriptedKeyProbe probe;
        QByteArray mail = TabCopyFixture::password(QStringLiteral("Mail"), QStringLiteral("bob"),
                                                   QStringLiteral("hunter2"), QStringLiteral("https://mail.example"));
        Globale::ListData.append(mail);
        TestWindow main;
        main.select(0);
        main.SubOpenURL();
        main.tick(probe, ScriptedKeyProbe::paste());
        main.tick(probe, ScriptedKeyProbe::tab());
        QVERIFY(main.TimerClearPass->isActive());

        main.select(Globale::ListData.size() - 1);
        main.SubOpenURL();
        QVERIFY(!main.TimerClearPass->isActive());
        QCOMPARE(clipboard->current, QStringLiteral("bob"));
        main.tick(probe, ScriptedKeyProbe::paste());
        main.tick(probe, ScriptedKeyProbe::tab());
        QCOMPARE(clipboard->current, QStringLiteral("hunter2"));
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
        TestWindow main;
        QWidget otherWindow;
        main.TimerQuit->stop();
        main.QuitAfterPaste = true;
        QTest::keyClick(&otherWindow, Qt::Key_A);
        QCOMPARE(main.TimerQuit->isActive(), appQuit);
        QCOMPARE(main.QuitAfterPaste, !appQuit);

        main.TimerQuit->stop();
        QTest::mouseClick(&main, Qt::LeftButton);
        QCOMPARE(main.TimerQuit->isActive(), appQuit);
    }

    void automaticQuitClosesTheWindowUnlessAModalIsOpen() {
        Globale::AppQuit = true;
        TestWindow main;
        main.show();
        QDialog message(&main);
        message.setModal(true);
        message.show();
        main.TimerQuit->stop();
        main.TimerQuit_Action();
        QVERIFY(main.isVisible());
        QVERIFY2(main.TimerQuit->isActive(), "the countdown runs again");
        message.close();
        main.TimerQuit_Action();
        QVERIFY(!main.isVisible());
    }

    void updateTimerStampsTheCheckAndStops() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Configurations.plist"));
        QVConfig::Init(file);
        TestWindow main;
        main.TimerCheckUpdate->start();
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        main.TimerCheckUpdate_Action();
        const double stamp = QVConfig::DoubleValue(QStringLiteral("LastUpdateCheck"));
        QVERIFY(stamp >= before && stamp <= QDateTime::currentSecsSinceEpoch());
        QVERIFY2(QFile::exists(file), "the stamp is written to the settings file");
        QVERIFY(!main.TimerCheckUpdate->isActive());
        QVConfig::Init(QString());
    }
};

CORVANE_GUI_TEST_MAIN(MainTimersTest)
#include "tst_MainTimers.moc"
