/*
 * Checks the drag window, which shows a title, a user name and a password whose values can be
 * dragged out. Each test runs beside a main window that init opens with two records on a fresh
 * state; cleanup closes the tool windows, runs pending deletions and then destroys the main
 * window. The tests open the drag window either by WinDrag::Display or through the main window's
 * SubOpenURL, then reach it by WinDrag::existing. Page openings, and the drag where one is made,
 * go to test hooks, which cleanup takes away again.
 */
#include "TestMain.h"
#include "controls/IconControlTestKit.h"
#include "windows/main/MainWindowKit.h"

#include "controls/QVGraphicLabel.h"
#include "controls/QVMenuButton.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "ui/Pictures.h"
#include "ui/UrlOpener.h"
#include "windows/main/Main.h"
#include "windows/tools/WinDrag.h"
#include "windows/tools/WinSettings.h"

#include <QCheckBox>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A click on the lock button as the pointer gives it.
void clickLock(WinDrag& w) {
    const QPoint c = w.ButtonLockPass->rect().center();
    IconKit::enter(*w.ButtonLockPass, c);
    IconKit::press(*w.ButtonLockPass, c);
    IconKit::release(*w.ButtonLockPass, c);
}

} // namespace

// The drag window: its masking and local lock, the flag that says it is open, what a
// drag of its values carries, and its life beside the main window.
class tst_WinDrag : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Not owned here: init sets it and Main::destroyForTests ends it in cleanup, so it is valid
    // only inside a test.
    Main* m = nullptr;

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        MainKit::freshState(*dir);
        QVConfig::SetValue(QStringLiteral("CheckForUpdates"), false);
        QVConfig::SetValue(QStringLiteral("TABCopy"), false);
        Globale::AppActive = true;
        // Answers as though the page had opened, so SubOpenURL starts no browser.
        UrlOpener::setForTests([](const QString&) { return true; });
        // The order matters: passwordLinkShowsTheWindowOnlyWithTheSetting picks list index 0 for
        // Bank and 1 for Mail.
        m = MainKit::open(MainKit::elements({{"TP1", "Bank", "alice", "s3cret pass", "https://bank.example", ""},
                                             {"TP1", "Mail", "bob", "other", "https://mail.example", ""}}));
    }
    void cleanup() {
        // Tool windows go first and their deferred deletions run while the main window still
        // exists, since one test opens WinSettings with the main window as its argument.
        WinSettings::CloseIfOpen();
        WinDrag::CloseIfOpen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Main::destroyForTests();
        QVGraphicLabel::setDragRunnerForTests({});
        UrlOpener::setForTests({});
    }

    void masksBySettingAndTheLockTogglesThisWindowOnly_data() {
        QTest::addColumn<bool>("showSetting");
        QTest::newRow("passwords masked") << false;
        QTest::newRow("passwords shown") << true;
    }
    void masksBySettingAndTheLockTogglesThisWindowOnly() {
        QFETCH(bool, showSetting);
        QVConfig::SetValue("ShowInfoPass", showSetting);
        WinDrag::Display("Bank", "alice", "s3cret pass");
        WinDrag* w = WinDrag::existing();
        QVERIFY(w);
        QCOMPARE(w->QVGFieldPass->IsPass(), !showSetting);
        QCOMPARE(w->QVGFieldUser->IsPass(), false);
        QCOMPARE(w->ButtonLockPass->icon().picture(), showSetting ? Pictures::IcUnlock() : Pictures::IcLock());
        for (int click = 1; click <= 2; ++click) {
            clickLock(*w);
            // Odd clicks flip the starting state and even ones bring it back. With showSetting
            // true the password starts shown, click 1 masks it and click 2 shows it again.
            const bool masked = (click % 2 == 1) ? showSetting : !showSetting;
            QCOMPARE(w->QVGFieldPass->IsPass(), masked);
            QCOMPARE(w->ButtonLockPass->icon().picture(), masked ? Pictures::IcLock() : Pictures::IcUnlock());
        }
        // The lock must leave the stored setting as it was, and masking must not touch the text:
        // Caption gives the clear password in the masked row too.
        QCOMPARE(QVConfig::BoolValue("ShowInfoPass"), showSetting);
        QCOMPARE(w->QVGFieldPass->Caption(), QStringLiteral("s3cret pass"));
    }

    void settingsToggleOverridesTheLocalLockAtOnce() {
        WinDrag::Display("Bank", "alice", "s3cret pass");
        WinDrag* w = WinDrag::existing();
        clickLock(*w);
        QVERIFY(!w->QVGFieldPass->IsPass());
        WinSettings::ShowPlain(m);
        // This click turns the setting on while the lock has already unmasked the field, so
        // nothing visible changes. The next click turns it off and must mask the field, although
        // the lock had opened it.
        WinSettings::existing()->CheckInfoPass->click();
        QVERIFY(!w->QVGFieldPass->IsPass());
        WinSettings::existing()->CheckInfoPass->click();
        QVERIFY(w->QVGFieldPass->IsPass());
        QCOMPARE(w->ButtonLockPass->icon().picture(), Pictures::IcLock());
    }

    void draggingTheMaskedPasswordCarriesTheClearText_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("expected");
        QTest::newRow("user name") << "user"
                                   << "alice";
        QTest::newRow("masked password") << "pass"
                                         << "s3cret pass";
    }
    void draggingTheMaskedPasswordCarriesTheClearText() {
        QFETCH(QString, which);
        QFETCH(QString, expected);
        QStringList carried;
        // Takes the place of the real drag, which would wait for a drop, and keeps the text it
        // carried.
        QVGraphicLabel::setDragRunnerForTests([&](QDrag& drag) { carried << drag.mimeData()->text(); });
        WinDrag::Display("Bank", "alice", "s3cret pass");
        WinDrag* w = WinDrag::existing();
        QVERIFY(w->QVGFieldPass->IsPass());
        QVGraphicLabel* label = which == "user" ? w->QVGFieldUser : w->QVGFieldPass;
        IconKit::render(*w);
        QVERIFY(label->TextWidth() > 0);
        const QPoint c = label->rect().center();
        IconKit::press(*label, c);
        // A move of 4 by 2 pixels with the button held is enough to start the drag.
        IconKit::drag(*label, c + QPoint(4, 2));
        IconKit::release(*label, c + QPoint(4, 2));
        QCOMPARE(carried, QStringList{expected});
    }

    void openFlagFollowsTheWindowOnEveryClose_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "button";
        QTest::newRow("main window closes") << "main";
        QTest::newRow("window system close") << "close";
    }
    void openFlagFollowsTheWindowOnEveryClose() {
        QFETCH(QString, how);
        QVERIFY(!Globale::WinDragOpen);
        WinDrag::Display("Bank", "alice", "s3cret pass");
        // QPointer turns null when the window is destroyed, which a plain pointer could not show.
        QPointer<WinDrag> w = WinDrag::existing();
        QVERIFY(Globale::WinDragOpen);
        QVERIFY(w->isVisible());
        if (how == "button") {
            const QPoint c = w->IcButtonClose->rect().center();
            IconKit::enter(*w->IcButtonClose, c);
            IconKit::press(*w->IcButtonClose, c);
            IconKit::release(*w->IcButtonClose, c);
        } else if (how == "main") {
            QVERIFY(m->close());
        } else {
            w->close();
        }
        // The flag and existing() must change at the close itself, before the deferred deletion is
        // run; the object goes only after it.
        QVERIFY(!Globale::WinDragOpen);
        QVERIFY(!WinDrag::existing());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void passwordLinkShowsTheWindowOnlyWithTheSetting_data() {
        QTest::addColumn<bool>("setting");
        QTest::newRow("setting on") << true;
        QTest::newRow("setting off") << false;
    }
    void passwordLinkShowsTheWindowOnlyWithTheSetting() {
        QFETCH(bool, setting);
        QVConfig::SetValue("WinDrag", setting);
        m->ListItems->SetListIndex(0);
        m->SubOpenURL();
        QCOMPARE(Globale::WinDragOpen, setting);
        // With the setting off there is no window to look at; cleanup still runs after the early
        // return.
        if (!setting)
            return;
        WinDrag* w = WinDrag::existing();
        QCOMPARE(w->LabelTitle->text(), QStringLiteral("Bank"));
        QCOMPARE(w->QVGFieldUser->Caption(), QStringLiteral("alice"));
        clickLock(*w);
        // A second record's link fills the same window and undoes the local toggle.
        m->ListItems->SetListIndex(1);
        m->SubOpenURL();
        QCOMPARE(WinDrag::existing(), w);
        QCOMPARE(w->LabelTitle->text(), QStringLiteral("Mail"));
        QCOMPARE(w->QVGFieldUser->Caption(), QStringLiteral("bob"));
        QCOMPARE(w->QVGFieldPass->Caption(), QStringLiteral("other"));
        QVERIFY(w->QVGFieldPass->IsPass());
    }

    // Ctrl+S and Ctrl+Q, pressed while the drag window has the focus, save and quit as
    // they do in the main window.
    void saveAndQuitKeysAnswerInTheDragWindow() {
        // The file is removed first, so finding it after Ctrl+S can only come from that save.
        QFile::remove(Globale::DataPath);
        m->setNeedToSave(true);
        WinDrag::Display("Bank", "alice", "pw");
        WinDrag* w = WinDrag::existing();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(QFileInfo::exists(Globale::DataPath), "Ctrl+S saved nothing");
        QVERIFY(!m->ButtonDBSave->SaveDot());
        QVERIFY(m->isVisible());
        // Quitting is tried last because the checks above need the main window still open.
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY2(!m->isVisible(), "Ctrl+Q left the main window open");
    }

    void floatsFramelessAtItsSize() {
        WinDrag::Display("A designation long enough to need a second line of the title", "alice", "pw");
        WinDrag* w = WinDrag::existing();
        QCOMPARE(w->size(), QSize(WinDrag::kWidth, WinDrag::kHeight));
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        // heightForWidth gives the height the wrapped title needs at the label's width; more than
        // one font height means it takes a second line.
        QVERIFY(w->LabelTitle->heightForWidth(w->LabelTitle->width()) > QFontMetrics(w->LabelTitle->font()).height());
    }
};

CORVANE_GUI_TEST_MAIN(tst_WinDrag)
#include "tst_WinDrag.moc"
