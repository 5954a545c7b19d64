/*
 * Drives the first-run window through its own widgets and then checks the page shown, the enabled
 * buttons, the globals in Globale and Main, and the files left in a temporary folder. The window
 * takes its input from those globals, so init() resets them and the folder before a test row, and
 * a test that needs a database file of some size writes it before calling open(). Closing the
 * window only schedules its deletion, so tests that check it is gone deliver the deferred deletes
 * by hand first. cleanup() does the same for whatever window a row leaves behind, including one
 * left by a failed check.
 */
#include "TestMain.h"

#include "core/Globale.h"
#include "core/QVConfig.h"
#include "support/ContrastKit.h"
#include "support/KeyboardKit.h"
#include "support/ScriptedMessages.h"
#include "ui/Appearance.h"
#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"
#include "windows/login/PasswordField.h"
#include "windows/login/WinSetup.h"
#include "windows/main/Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

// The first-run window: its start page, the page flow and button enabling, the
// password rule, what finishing writes, every way out without writing anything, and
// what happens when a file can't be written.
class tst_WinSetup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // Qt Test runs a slot ending in _data before the slot of the same name and then calls that
    // slot once per row; init() and cleanup() run around each of those calls.
    void startPage_data();
    void startPage();
    void pageFlowAndNextButton();
    void passwordRule_data();
    void passwordRule();
    void fieldsTakeAtMost64Characters();
    void showPasswordsUnmasksBothFields();
    void backAndForthKeepsWhatWasTyped();
    void returnInTheFirstFieldMovesToTheConfirmation();
    void returnPressesTheButtonWithTheFocus_data();
    void returnPressesTheButtonWithTheFocus();
    void finishingCreatesTheDatabaseUnderTheNewPassword();
    void finishingWithAUsableDatabaseWritesOnlyTheSettings();
    void everyWayOutWritesNothing_data();
    void everyWayOutWritesNothing();
    void failedWritesKeepTheWindowOpen_data();
    void failedWritesKeepTheWindowOpen();
    void agreementNamesTheProduct();
    void appearanceChangeRecolours();
    void passwordWarningReadsInBothAppearances();
    void multiLineTextsBreakTheirLinesWhereTheyAsk_data();
    void multiLineTextsBreakTheirLinesWhereTheyAsk();

private:
    // The pointer is borrowed: the window goes away by deferred deletion after it closes, so it
    // must not be used once those deletes have been delivered.
    WinSetup* open();
    void closeWindow();
    QString settingsFile() const { return m_dir.filePath(QStringLiteral("Configurations.plist")); }
    void writeBytes(int n);

    // One folder serves the whole run. init() empties it between rows, so files don't carry over
    // from one row to the next.
    QTemporaryDir m_dir;
};

// removeRecursively() deletes the folder itself as well as its contents, so mkpath() has to make
// it again. This also clears a folder standing at the database path, which the "database file" row
// of failedWritesKeepTheWindowOpen leaves there.
void tst_WinSetup::init() {
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir.path()));
    Globale::DataPath = m_dir.filePath(QStringLiteral("CorvaneDB"));
    Globale::ListData.clear();
    Globale::UserPass.clear();
    Globale::LoginOK = false;
    Main::firstSetup = false;
    // Points the settings at a file that doesn't exist yet. Later checks take the existence of
    // that file as the sign that finishing wrote it.
    QVConfig::Init(settingsFile());
    QVConfig::SetDefaults(QRect(0, 0, 1440, 900));
}

// Qt Test calls this after a failed row too, so neither an open window nor a forced appearance
// reaches the next row.
void tst_WinSetup::cleanup() {
    closeWindow();
    Appearance::setDarkForTests(std::nullopt);
}

WinSetup* tst_WinSetup::open() {
    WinSetup* w = WinSetup::instance();
    w->show();
    return w;
}

void tst_WinSetup::closeWindow() {
    // existing() returns null when there is no window, where instance() would have to supply one.
    if (WinSetup* w = WinSetup::existing())
        w->close();
    // Deferred deletes normally wait for the event loop. Delivering them here makes sure the next
    // open() starts with a new window instead of the closed one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The content is filler, because these tests rely on the size alone. A failing QVERIFY here ends
// only this helper, not the test that called it. The file is flushed and closed when f goes out of
// scope.
void tst_WinSetup::writeBytes(int n) {
    QFile f(Globale::DataPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(n, 'x'));
}

void tst_WinSetup::startPage_data() {
    QTest::addColumn<int>("bytes"); // -1: no file
    QTest::addColumn<int>("page");
    // Page 0 is the welcome page and page 3 the one for a database that can't be used. 10 bytes is
    // the largest size still refused: finishingWithAUsableDatabaseWritesOnlyTheSettings has a file
    // of 11 bytes accepted.
    QTest::newRow("no database file") << -1 << 0;
    QTest::newRow("empty file") << 0 << 3;
    QTest::newRow("10 bytes") << 10 << 3;
}

void tst_WinSetup::startPage() {
    QFETCH(int, bytes);
    QFETCH(int, page);
    // 0 must still create a file, since an empty file and a missing one lead to different pages.
    if (bytes >= 0)
        writeBytes(bytes);
    // init() left this false, so it is raised first; otherwise the check below would pass even if
    // opening the window didn't reset it.
    Globale::LoginOK = true;
    WinSetup* w = open();
    QCOMPARE(w->MainPanel->currentIndex(), page);
    QVERIFY(!Globale::LoginOK);
    QCOMPARE(w->size(), QSize(580, 340));
    QVERIFY(!w->ButtonNext1->isEnabled());
    QVERIFY(!w->ButtonOk->isEnabled());
    // The same button reads "Cancel" when the password page is reached from the no-database page;
    // everyWayOutWritesNothing checks that.
    QCOMPARE(w->ButtonBack3->text(), Globale::Cons_Back());
    QCOMPARE(w->FieldPass->echoMode(), QLineEdit::Password);
}

void tst_WinSetup::pageFlowAndNextButton() {
    WinSetup* w = open();
    QTest::keyClick(w, Qt::Key_Return); // "next" is the welcome page's default button
    QCOMPARE(w->MainPanel->currentIndex(), 1);
    QVERIFY(!w->ButtonNext1->isEnabled());
    // The agreement isn't ticked yet, so Return finds the next button disabled and the page has to
    // stay.
    QTest::keyClick(w, Qt::Key_Return);
    QCOMPARE(w->MainPanel->currentIndex(), 1);
    w->CheckConditions->click();
    QVERIFY(w->ButtonNext1->isEnabled());
    w->CheckConditions->click();
    QVERIFY(!w->ButtonNext1->isEnabled());
    QTest::keyClick(w, Qt::Key_Escape); // "back" is the agreement page's cancel button
    QCOMPARE(w->MainPanel->currentIndex(), 0);
    // The two clicks above left the box unticked, so a single click ticks it here and enables the
    // next button.
    w->ButtonNext->click();
    w->CheckConditions->click();
    w->ButtonNext1->click();
    QCOMPARE(w->MainPanel->currentIndex(), 2);
    // The password page was reached through the agreement, so back leads there and the window
    // stays open.
    w->ButtonBack3->click();
    QCOMPARE(w->MainPanel->currentIndex(), 1);
    QVERIFY(WinSetup::existing());
}

void tst_WinSetup::passwordRule_data() {
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("ok");
    // The password needs at least 4 characters: "abc" twice is equal but too short, "abcd" twice
    // passes.
    QTest::newRow("same 3 characters") << "abc"
                                       << "abc" << false;
    QTest::newRow("same 4 characters") << "abcd"
                                       << "abcd" << true;
    QTest::newRow("one letter differs") << "abcd"
                                        << "abce" << false;
    // The comparison is exact, so "Abcd" and "abcd" count as different.
    QTest::newRow("only letter case differs") << "Abcd"
                                              << "abcd" << false;
    QTest::newRow("confirmation only") << ""
                                       << "abcd" << false;
    // The longest password the fields can hold, so the upper limit itself must be accepted.
    QTest::newRow("64 characters") << QString(64, 'p') << QString(64, 'p') << true;
}

void tst_WinSetup::passwordRule() {
    QFETCH(QString, pass);
    QFETCH(QString, confirm);
    QFETCH(bool, ok);
    WinSetup* w = open();
    // Leads straight to the password page. click() acts on an enabled button even when its page
    // isn't the one shown, so the welcome and agreement pages can be skipped.
    w->ButtonNewDBOK->click();
    // The confirmation first: the button waits for the first field.
    QTest::keyClicks(w->FieldConfirm, confirm);
    QVERIFY(!w->ButtonOk->isEnabled());
    QTest::keyClicks(w->FieldPass, pass);
    QCOMPARE(w->ButtonOk->isEnabled(), ok);
    // The rule is asked directly as well, so that the button's state and SubCheckPass() can't
    // drift apart.
    QCOMPARE(w->SubCheckPass(), ok);
}

void tst_WinSetup::fieldsTakeAtMost64Characters() {
    WinSetup* w = open();
    // Of the 65 characters typed the last is dropped. The keys are sent straight to each field, so
    // the password page needn't be showing.
    QTest::keyClicks(w->FieldPass, QString(65, 'z'));
    QTest::keyClicks(w->FieldConfirm, QString(65, 'z'));
    QCOMPARE(w->FieldPass->text().size(), 64);
    QCOMPARE(w->FieldConfirm->text().size(), 64);
}

// One box governs both fields, and a second click has to mask them again.
void tst_WinSetup::showPasswordsUnmasksBothFields() {
    WinSetup* w = open();
    w->CheckShowPass->click();
    QCOMPARE(w->FieldPass->echoMode(), QLineEdit::Normal);
    QCOMPARE(w->FieldConfirm->echoMode(), QLineEdit::Normal);
    w->CheckShowPass->click();
    QCOMPARE(w->FieldPass->echoMode(), QLineEdit::Password);
    QCOMPARE(w->FieldConfirm->echoMode(), QLineEdit::Password);
}

void tst_WinSetup::backAndForthKeepsWhatWasTyped() {
    WinSetup* w = open();
    w->ButtonNext->click();
    w->CheckConditions->click();
    w->ButtonNext1->click();
    w->FieldPass->setText(QStringLiteral("abcd"));
    w->FieldConfirm->setText(QStringLiteral("abcd"));
    w->CheckShowPass->click();
    // Leaves the password page and comes back to it. The texts, both boxes and the enabled finish
    // button must survive, so going back must not reset the page.
    w->ButtonBack3->click();
    w->ButtonNext1->click();
    QCOMPARE(w->FieldPass->text(), QStringLiteral("abcd"));
    QVERIFY(w->CheckShowPass->isChecked());
    QVERIFY(w->CheckConditions->isChecked());
    QVERIFY(w->ButtonOk->isEnabled());
}

void tst_WinSetup::returnInTheFirstFieldMovesToTheConfirmation() {
    WinSetup* w = open();
    w->ButtonNewDBOK->click();
    // focusWidget() gives a widget only while a window of the program is active, so the focus
    // checks below need this wait.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Gives the confirmation some text, so that the selection check can show that moving there
    // selects what it already holds.
    w->FieldConfirm->setText(QStringLiteral("abc"));
    w->FieldPass->setFocus();
    QTest::keyClick(w->FieldPass, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->FieldConfirm);
    QCOMPARE(w->FieldConfirm->selectedText(), QStringLiteral("abc"));
    // With Ctrl held it moves nothing.
    w->FieldPass->setFocus();
    QTest::keyClick(w->FieldPass, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w->FieldPass);
    QVERIFY(WinSetup::existing());
}

void tst_WinSetup::returnPressesTheButtonWithTheFocus_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("outcome");
    // The last word of focus tells the test what to do: "tab" reaches the way back or out by Tab,
    // "press" presses that button and slides off it. "", "box" and "field" trigger nothing and
    // name the place where the set-up has left the focus. The outcome is "page N", "left" (closed
    // without finishing) or "finished".
    const auto row = [](const char* name, int page, const char* focus, const char* outcome) {
        QTest::newRow(name) << page << QString::fromLatin1(focus) << QString::fromLatin1(outcome);
    };
    // Pages without a field open with the focus on the button that goes on.
    row("welcome, as it opens", 0, "", "page 1");
    row("no database, as it opens", 3, "", "page 2");
    // On the agreement page the box is ticked and on the password page both fields
    // agree: the default button moves on or finishes, unless the focus ring is on the
    // way back or out.
    row("welcome, Quit reached by Tab", 0, "Quit tab", "left");
    row("agreement, Back reached by Tab", 1, "Back tab", "page 0");
    row("agreement, on the ticked box", 1, "box", "page 2");
    row("password, in the confirmation", 2, "field", "finished");
    row("password, Back reached by Tab", 2, "Back tab", "page 1");
    row("password, Back pressed and slid off", 2, "Back press", "page 1");
    row("no database, Cancel reached by Tab", 3, "Cancel tab", "left");
}

void tst_WinSetup::returnPressesTheButtonWithTheFocus() {
    QFETCH(int, page);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    // A file of 4 bytes is too short to be a database, which makes the window open on page 3.
    if (page == 3)
        writeBytes(4);
    ScriptedMessages messages;
    // Some rows end with the window deleted. QPointer turns null then, which is how the test tells
    // a closed window from an open one.
    QPointer<WinSetup> w = open();
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (page == 1 || page == 2) {
        w->ButtonNext->click();
        KeyboardKit::click(w->CheckConditions);
        QVERIFY(w->CheckConditions->isChecked());
    }
    // Both fields get the same valid password, so the finish button is enabled and Return would
    // finish if the focus on the way back didn't take precedence.
    if (page == 2) {
        w->ButtonNext1->click();
        QTest::keyClicks(w->FieldPass, QStringLiteral("Fougere 9"));
        QTest::keyClicks(w->FieldConfirm, QStringLiteral("Fougere 9"));
        w->FieldConfirm->setFocus();
        QVERIFY(w->ButtonOk->isEnabled());
    }
    QCOMPARE(w->MainPanel->currentIndex(), page);
    // Indexed by page number, so the order matters: Quit on page 0, Back on 1 and 2, Cancel on 3.
    QPushButton* const back[] = {w->ButtonQuit, w->ButtonBack1, w->ButtonBack3, w->ButtonNewDBCancel};
    if (focus.endsWith(QLatin1String("tab")))
        QVERIFY(KeyboardKit::tabTo(back[page]));
    else if (focus.endsWith(QLatin1String("press")))
        KeyboardKit::pressAndSlideOff(back[page]);

    KeyboardKit::press(w, Qt::Key_Return);
    // Return may have closed the window; its deletion has to be delivered before w can read as
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(QFile::exists(settingsFile()), outcome == QLatin1String("finished"));
    QCOMPARE(Globale::LoginOK, outcome == QLatin1String("finished"));
    // Also guards the next step: a "page" row goes on to use w only after this check has shown
    // that it still exists.
    QCOMPARE(w.isNull(), outcome == QLatin1String("left") || outcome == QLatin1String("finished"));
    // The page number is the last character, so "page 2" gives 2. This works for one digit only.
    if (outcome.startsWith(QLatin1String("page ")))
        QCOMPARE(w->MainPanel->currentIndex(), outcome.back().digitValue());
    // size() is 0 for a missing file and 4 for the one written above. Both are below 11, so no
    // usable database was created.
    if (outcome != QLatin1String("finished"))
        QVERIFY(QFileInfo(Globale::DataPath).size() < 11);
}

void tst_WinSetup::finishingCreatesTheDatabaseUnderTheNewPassword() {
    ScriptedMessages messages;
    WinSetup* w = open();
    w->ButtonNext->click();
    w->CheckConditions->click();
    w->ButtonNext1->click();
    // The accented letter takes the password through KeyTextOf() with a character outside ASCII.
    w->FieldPass->setText(QStringLiteral("Fougère 9"));
    w->FieldConfirm->setText(QStringLiteral("Fougère 9"));
    w->ButtonOk->click();

    QVERIFY(messages.shown.isEmpty());
    QVERIFY(Globale::LoginOK);
    QVERIFY(Main::firstSetup);
    QVERIFY(QFile::exists(settingsFile()));
    // What is kept is the key text made from the password, so it has to be compared with
    // KeyTextOf() and not with the typed text.
    QCOMPARE(Globale::UserPass, Globale::KeyTextOf(QStringLiteral("Fougère 9")));
    // From here on w points to a deleted window and must not be used.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WinSetup::existing(), nullptr);

    // The list is emptied so that the two records counted below can only have come from reading
    // the file back.
    Globale::ListData.clear();
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
    // Only the case of the first letter differs, yet the database must refuse to open. The wrong
    // key text stays in the global until the next init().
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("fougère 9"));
    QVERIFY(!Globale::SubOpen());
}

void tst_WinSetup::finishingWithAUsableDatabaseWritesOnlyTheSettings() {
    WinSetup* w = open();
    w->ButtonNext->click();
    w->CheckConditions->click();
    writeBytes(11); // a database appeared meanwhile
    // The window opened without a database file, so the file must be looked at again on this
    // click. With 11 bytes it counts as usable, and the window finishes without asking for a
    // password.
    w->ButtonNext1->click();
    QVERIFY(Globale::LoginOK);
    QVERIFY(QFile::exists(settingsFile()));
    // The size is unchanged and no key text was set, so the existing file wasn't replaced by a new
    // database.
    QCOMPARE(QFileInfo(Globale::DataPath).size(), 11);
    QVERIFY(Globale::UserPass.isEmpty());
}

void tst_WinSetup::everyWayOutWritesNothing_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("quit button") << "quit";
    QTest::newRow("cancel on the no-database page") << "newDBCancel";
    QTest::newRow("cancel on the password page after the no-database page") << "back3Cancel";
    QTest::newRow("close box") << "close";
}

void tst_WinSetup::everyWayOutWritesNothing() {
    QFETCH(QString, way);
    // Quit and the close box are tried from the welcome page, which needs the file to be missing.
    // The other two ways start on the no-database page, which needs a file that is too short.
    if (way != QLatin1String("quit") && way != QLatin1String("close"))
        writeBytes(4);
    WinSetup* w = open();
    if (way == QLatin1String("quit")) {
        w->ButtonQuit->click();
    } else if (way == QLatin1String("newDBCancel")) {
        // Escape presses the cancel button of the no-database page.
        QTest::keyClick(w, Qt::Key_Escape);
    } else if (way == QLatin1String("back3Cancel")) {
        w->ButtonNewDBOK->click();
        QCOMPARE(w->MainPanel->currentIndex(), 2);
        // Coming from the no-database page there is no agreement page to go back to, so the back
        // button becomes a cancel that closes the window.
        QCOMPARE(w->ButtonBack3->text(), Globale::Cons_Cancel());
        QVERIFY(!w->ButtonOk->isEnabled());
        // A valid password is entered first, so that leaving is shown to discard input that could
        // have been finished.
        w->FieldPass->setText(QStringLiteral("abcd"));
        w->FieldConfirm->setText(QStringLiteral("abcd"));
        w->ButtonBack3->click();
    } else {
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WinSetup::existing(), nullptr);
    QVERIFY(!Globale::LoginOK);
    QVERIFY(!Main::firstSetup);
    QVERIFY(!QFile::exists(settingsFile()));
    // Holds for a missing file, whose size is 0, and for the 4 bytes written above, so it covers
    // each way out.
    QVERIFY(QFileInfo(Globale::DataPath).size() < 11);
    QVERIFY(Globale::UserPass.isEmpty());
}

void tst_WinSetup::failedWritesKeepTheWindowOpen_data() {
    QTest::addColumn<bool>("settingsFail");
    QTest::newRow("settings file") << true;
    QTest::newRow("database file") << false;
}

void tst_WinSetup::failedWritesKeepTheWindowOpen() {
    QFETCH(bool, settingsFail);
    // Each case makes one write fail by its path alone: the settings file lies in a folder that
    // doesn't exist, and the database path is taken by a folder, which can't be opened as a file.
    if (settingsFail)
        QVConfig::Init(m_dir.filePath(QStringLiteral("no/such/folder/Configurations.plist")));
    else
        QVERIFY(QDir().mkpath(Globale::DataPath)); // a folder where the file should go
    ScriptedMessages messages;
    WinSetup* w = open();
    w->ButtonNewDBOK->click();
    w->FieldPass->setText(QStringLiteral("abcd"));
    w->FieldConfirm->setText(QStringLiteral("abcd"));
    w->ButtonOk->click();

    // One failure must bring one message, even though finishing writes two files.
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, WinSetup::Cons_WriteError());
    QCOMPARE(messages.shown[0].icon, Pictures::PicWarning());
    // After a failure the globals must look as if finishing had never been pressed: not logged in,
    // no key text, no records.
    QVERIFY(!Globale::LoginOK);
    QVERIFY(!Main::firstSetup);
    QVERIFY(Globale::UserPass.isEmpty());
    QVERIFY(Globale::ListData.isEmpty());
    // isFile() is false for a missing path and for a folder, so one check serves both rows. In the
    // settings row it also shows that no database was left behind.
    QVERIFY(!QFileInfo(Globale::DataPath).isFile());
    // Delivered before looking for the window: one that was merely waiting for its deletion would
    // otherwise still be found and pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WinSetup::existing(), w);
    // The typed password stays and the button remains enabled, so the user can try again without
    // retyping.
    QCOMPARE(w->FieldPass->text(), QStringLiteral("abcd"));
    QVERIFY(w->ButtonOk->isEnabled());
}

void tst_WinSetup::agreementNamesTheProduct() {
    WinSetup* w = open();
    const QString shown = w->TextArea1->toPlainText();
    QVERIFY(!shown.contains(QLatin1String("$$$")));
    QVERIFY(shown.count(QLatin1String("QV Corvane")) >= 3);
    // In the source this is an escaped backslash, so the search is for \rtf, the control word that
    // opens an RTF document. Finding it would mean that markup is shown as text.
    QVERIFY(!shown.contains(QLatin1String("\\rtf")));
}

void tst_WinSetup::appearanceChangeRecolours() {
    // The order counts: the appearance is forced first, then QVColor::Init() takes the colours for
    // it, and only then is the window opened.
    Appearance::setDarkForTests(false);
    QVColor::Init();
    WinSetup* w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QColor light = w->TextArea1->palette().color(QPalette::Base);
    QCOMPARE(light, QVColor::frameBackground);
    Appearance::setDarkForTests(true);
    QVColor::Init();
    // repaint() paints at once, so the flag is up for just this one paint, in which the window has
    // to take over the new colours.
    Globale::AppRefresh = true;
    w->repaint();
    Globale::AppRefresh = false;
    QCOMPARE(w->TextArea1->palette().color(QPalette::Base), QVColor::frameBackground);
    QCOMPARE(w->TextArea1->palette().color(QPalette::Text), QVColor::textPlain);
    // Without this the test would also pass if both appearances had the same background.
    QVERIFY(w->TextArea1->palette().color(QPalette::Base) != light);
}

void tst_WinSetup::passwordWarningReadsInBothAppearances() {
    // "Do not forget this password" keeps its red in light and takes one that reads
    // on the dark background.
    const auto dark = ContrastKit::darkUntilScopeEnds();
    WinSetup* w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Walks to the password page by the buttons, since the warning label has to be visible before
    // its colours can be judged.
    w->ButtonNext->click();
    w->CheckConditions->click();
    w->ButtonNext1->click();
    QVERIFY(w->LabelUserPassInfo->isVisible());
    // The helper returns a description of what is wrong, or an empty text when nothing is; the
    // colour is the red the label must keep in light.
    const QString wrong = ContrastKit::readsInDarkKeepsLight(*w, *w->LabelUserPassInfo, QColor(0xCA, 0x3E, 0x3E));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void tst_WinSetup::multiLineTextsBreakTheirLinesWhereTheyAsk_data() {
    // The language, the page, the label, and the lines its text asks for (each may wrap
    // further in the label's width); an empty line stands between paragraphs.
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("lines");
    // The empty QString is the blank line that two breaks in a row leave between paragraphs.
    QTest::newRow("welcome, two carriage returns")
        << "fr" << 0 << "LabelInfo"
        << QStringList{QStringLiteral("Veuillez suivre les instructions affich\u00e9es afin d'installer ce logiciel."),
                       QString(),
                       QStringLiteral("S\u00e9lectionnez la langue de votre choix pour l'installation. La langue "
                                      "pourra \u00eatre modifi\u00e9e \u00e0 tout moment dans le logiciel QV "
                                      "Corvane.")};
    QTest::newRow("password warning, one carriage return")
        << "fr" << 2 << "LabelUserPassInfo"
        << QStringList{QStringLiteral("ATTENTION: N'oubliez pas ce mot de passe, "),
                       QStringLiteral("il vous sera demand\u00e9 \u00e0 chaque d\u00e9marrage du logiciel!")};
    QTest::newRow("password warning in English")
        << "en" << 2 << "LabelUserPassInfo"
        << QStringList{QStringLiteral("WARNING: Do not forget this password, "),
                       QStringLiteral("it will be asked for every time the software starts!")};
    QTest::newRow("no database, two line feeds")
        << "fr" << 3 << "LabelNoDB"
        << QStringList{QStringLiteral("Aucune base de donn\u00e9es lisible n'a \u00e9t\u00e9 trouv\u00e9e!"), QString(),
                       QStringLiteral("Une nouvelle base de donn\u00e9es sera cr\u00e9\u00e9e automatiquement dans "
                                      "votre profil. Celle-ci est crypt\u00e9e et ne sera lisible que par votre mot "
                                      "de passe (ou phrase secrete). N'oubliez pas votre mot de passe que vous "
                                      "indiquerez \u00e0 cette \u00e9tape!")};
}

// What the multi-line labels paint is their text in the lines it asks for: the same
// label holding those lines, broken by line feeds, paints the same pixels. A carriage
// return in a label's text would be painted as a space.
void tst_WinSetup::multiLineTextsBreakTheirLinesWhereTheyAsk() {
    QFETCH(QString, language);
    QFETCH(int, page);
    QFETCH(QString, label);
    QFETCH(QStringList, lines);
    // The translator applies to the whole application, so French is put back however the test
    // ends, including when a QVERIFY returns early.
    const auto french = qScopeGuard([] { Localisation::installTranslator(*qApp, {QStringLiteral("fr")}); });
    // Installed before open(), so the window is built with its texts already in the row's
    // language.
    Localisation::installTranslator(*qApp, {language});
    WinSetup* w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Sets the page directly. The page flow isn't under test here, and page 3 wouldn't come up
    // without an unusable database file.
    w->MainPanel->setCurrentIndex(page);
    const QHash<QString, QLabel*> labels{{QStringLiteral("LabelInfo"), w->LabelInfo},
                                         {QStringLiteral("LabelUserPassInfo"), w->LabelUserPassInfo},
                                         {QStringLiteral("LabelNoDB"), w->LabelNoDB}};
    // value() gives null for a name that isn't in the table, so a misspelt row fails at the next
    // check instead of crashing.
    QLabel* shown = labels.value(label);
    QVERIFY(shown && shown->isVisible());

    // The reference label takes the alignment, font, palette and size of the real one. Any of
    // these would change the pixels, so after copying them a difference has to come from the text
    // or its line breaks.
    QLabel asked(lines.join(u'\n'));
    asked.setTextFormat(Qt::PlainText);
    asked.setWordWrap(true);
    asked.setAlignment(shown->alignment());
    asked.setFont(shown->font());
    asked.setPalette(shown->palette());
    asked.resize(shown->size());
    // DrawChildren without DrawWindowBackground leaves the window's background out, so the text
    // lies on transparent pixels and the page behind the real label doesn't disturb the
    // comparison.
    const auto painted = [](QLabel& l) {
        QImage image(l.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        l.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    };
    const QImage expected = painted(asked);
    // Two labels that paint nothing would compare equal, so the expected picture must first differ
    // from an empty one.
    QImage blank(expected.size(), expected.format());
    blank.fill(Qt::transparent);
    QVERIFY2(expected != blank, "the lines paint nothing");
    // The message spells out carriage returns and line feeds, which would otherwise be invisible.
    // text() returns a copy, so the replacements don't touch the label.
    QVERIFY2(painted(*shown) == expected,
             qPrintable(
                 QStringLiteral("the label shows \"%1\"")
                     .arg(shown->text().replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n")))));
}

// The test class has Q_OBJECT inside a .cpp file, so the moc output has to be included after it,
// below.
CORVANE_GUI_TEST_MAIN(tst_WinSetup)
#include "tst_WinSetup.moc"
