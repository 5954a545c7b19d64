/*
 * Drives the login window against a database file in a temporary directory and checks what each
 * action leaves behind. init resets the program-wide state and puts hooks in place of quitting,
 * plain messages and the opening of the main window, so these are counted or collected in members
 * and the process goes on. Tests that need a vault write one first, then open the window, type or
 * click, and compare Globale, the counters, the messages and the bytes of the file. The placement
 * and height tests call static functions of the window without opening it.
 */
#include "TestMain.h"

#include "core/DecodedRecordCache.h"
#include "core/Globale.h"
#include "core/QVConfig.h"
#include "core/QVCrypto.h"
#include "core/SharedDecodedRecords.h"
#include "core/VaultRecord.h"
#include "support/KeyboardKit.h"
#include "support/ScriptedMessages.h"
#include "support/WorkerFailures.h"
#include "ui/AppServices.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"
#include "windows/login/PasswordField.h"
#include "windows/login/WinLogin.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <optional>
#include <sys/resource.h>

// The login window: opening state, button enabling, login with at most three wrong
// passwords in a run, change of the master password (also when its save fails),
// placement on the screen of the main window's saved frame, and the height animation.
class tst_WinLogin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init and cleanup around each data row as well as around each plain test, so no
    // row may count on what the one before it left.
    void init();
    void cleanup();

    void opensInLoginModeWithNothingEnabled();
    void okNeedsAChangeToBeConfirmedExactly_data();
    void okNeedsAChangeToBeConfirmedExactly();
    void rightPasswordLoadsTheRecordsAndShowsTheMainWindow();
    void threeWrongPasswordsInARunQuit();
    void wrongPasswordInChangeModeKeepsTheNewTexts();
    void changeOfPasswordRewritesTheFileUnderTheNewKey();
    void failedSaveKeepsTheOldPasswordInForce_data();
    void failedSaveKeepsTheOldPasswordInForce();
    void emptyDatabaseFileIsReportedNotCounted();
    void cancelAndEscape();
    void returnPressesTheButtonWithTheFocus_data();
    void returnPressesTheButtonWithTheFocus();
    void leavingChangeModeForgetsTheNewPassword_data();
    void leavingChangeModeForgetsTheNewPassword();
    void inputWhileTheHeightChanges_data();
    void inputWhileTheHeightChanges();
    void showPasswordsStaysAcrossModes();
    void fieldsAreClearedWhenTheWindowCloses();
    void placement_data();
    void placement();
    void heightSteps_data();
    void heightSteps();
    void recordsAreCheckedByTheTimeTheMainWindowOpens_data();
    void recordsAreCheckedByTheTimeTheMainWindowOpens();

private:
    WinLogin* open();
    void closeWindow();
    void writeDatabase(const QString& password);
    // Taken before and after an action to tell whether the vault was written again. A file that
    // can't be opened reads as an empty array.
    QByteArray databaseBytes() const;

    // One directory serves all tests of the class; init removes the database in it, so that no
    // test opens the file of the one before.
    QTemporaryDir m_dir;
    // Raised by the quit hook. Nothing really quits, so a test can go on using the window after
    // the program would have ended.
    int m_quits = 0;
    int m_mainShown = 0;
    QStringList m_plainMessages;
};

namespace {
// Has a capital letter, so that "tulipe42" can serve as a password that is wrong by its case
// alone.
const QString kPassword = QStringLiteral("Tulipe42");
} // namespace

void tst_WinLogin::init() {
    QVERIFY(m_dir.isValid());
    // The result is not looked at: remove fails harmlessly when there is no file yet, as before
    // the first test.
    QFile::remove(m_dir.filePath(QStringLiteral("CorvaneDB")));
    Globale::DataPath = m_dir.filePath(QStringLiteral("CorvaneDB"));
    Globale::ListData.clear();
    Globale::UserPass.clear();
    Globale::LoginOK = false;
    Globale::TotalError = 0;
    QVConfig::Init(m_dir.filePath(QStringLiteral("Configurations.plist")));
    QVConfig::SetDefaults(QRect(0, 25, 1440, 875));
    m_quits = m_mainShown = 0;
    m_plainMessages.clear();
    AppServices::resetQuitting();
    // The hook drops the exit code it is given and counts the call only.
    AppServices::setQuitForTests([this](int) { ++m_quits; });
    AppServices::setPlainMessageForTests([this](const QString& text) { m_plainMessages << text; });
    WinLogin::setShowMainForTests([this] { ++m_mainShown; });
}

void tst_WinLogin::cleanup() {
    // The window closes while the hooks are still in place, so whatever its closing sets off
    // reaches them and not the real functions.
    closeWindow();
    AppServices::setQuitForTests({});
    AppServices::setPlainMessageForTests({});
    WinLogin::setShowMainForTests({});
}

WinLogin* tst_WinLogin::open() {
    WinLogin* w = WinLogin::instance();
    w->show();
    return w;
}

void tst_WinLogin::closeWindow() {
    if (WinLogin* w = WinLogin::existing())
        w->close();
    // close() alone leaves the object alive until its deferred deletion runs. Without this step
    // existing() could still return the old window and open() would show it again. Pointers to the
    // window are invalid from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_WinLogin::writeDatabase(const QString& password) {
    // SubCreateNewDB writes the file under the key in UserPass, so the key has to be set first.
    Globale::UserPass = Globale::KeyTextOf(password);
    QVERIFY(Globale::SubCreateNewDB());
    // List and key are emptied again so that a later login has to bring both back by itself;
    // otherwise checks on them would pass without any file being read.
    Globale::ListData.clear();
    Globale::UserPass.clear();
}

QByteArray tst_WinLogin::databaseBytes() const {
    QFile f(Globale::DataPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void tst_WinLogin::opensInLoginModeWithNothingEnabled() {
    Globale::LoginOK = true; // as after a finished first-run set-up
    WinLogin* w = open();
    // init sets the flag to false, so only the true set above makes this check show that opening
    // the window resets it.
    QVERIFY(!Globale::LoginOK);
    QCOMPARE(w->height(), 180);
    QCOMPARE(w->width(), 550);
    QVERIFY(!w->ModeChange);
    // The casts give the elements of the braced list one common type, which the range loop needs
    // to deduce it.
    for (QWidget* hidden : {static_cast<QWidget*>(w->FieldNewPass), static_cast<QWidget*>(w->FieldConfirm),
                            static_cast<QWidget*>(w->LabelNewPass), static_cast<QWidget*>(w->LabelConfirm),
                            static_cast<QWidget*>(w->CheckShowPass)})
        QVERIFY(!hidden->isVisible());
    // The buttons keep their distance to the bottom edge.
    QCOMPARE(w->ButtonOk->y(), 140);
    QCOMPARE(w->CheckShowPass->y(), 140);
    QVERIFY(!w->ButtonOk->isEnabled());
    QVERIFY(!w->ButtonEdit->isEnabled());
    QVERIFY(w->ButtonOk->isDefault());
    QCOMPARE(w->windowTitle(), QStringLiteral("QV Corvane Login"));

    // The buttons have to follow the field in both directions: enabled by the first character,
    // disabled again when the last one is deleted.
    QTest::keyClick(w->FieldPass, Qt::Key_X);
    QVERIFY(w->ButtonOk->isEnabled());
    QVERIFY(w->ButtonEdit->isEnabled());
    QTest::keyClick(w->FieldPass, Qt::Key_Backspace);
    QVERIFY(!w->ButtonOk->isEnabled());
    QVERIFY(!w->ButtonEdit->isEnabled());
}

// OK needs three things at once: a current password that isn't empty, a new one of at least 4
// characters, and a confirmation equal to it down to the letter case. The first two rows lie on
// either side of the length limit: "abc" is refused and "abcd" accepted, each with a matching
// confirmation.
void tst_WinLogin::okNeedsAChangeToBeConfirmedExactly_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("okEnabled");
    QTest::newRow("3 characters") << "old"
                                  << "abc"
                                  << "abc" << false;
    QTest::newRow("4 characters") << "old"
                                  << "abcd"
                                  << "abcd" << true;
    QTest::newRow("one letter differs") << "old"
                                        << "abcd"
                                        << "abce" << false;
    QTest::newRow("letter case differs") << "old"
                                         << "Abcd"
                                         << "abcd" << false;
    // The new password is valid and confirmed here, so the empty current password alone keeps OK
    // disabled.
    QTest::newRow("no current password") << ""
                                         << "abcd"
                                         << "abcd" << false;
    QTest::newRow("confirmation only") << "old"
                                       << ""
                                       << "abcd" << false;
}

void tst_WinLogin::okNeedsAChangeToBeConfirmedExactly() {
    QFETCH(QString, current);
    QFETCH(QString, newPass);
    QFETCH(QString, confirm);
    QFETCH(bool, okEnabled);
    WinLogin* w = open();
    // Edit is disabled while the password field is empty, and click() does nothing on a disabled
    // button. Without this text the window would stay in login mode.
    w->FieldPass->setText(QStringLiteral("x"));
    w->ButtonEdit->click();
    QVERIFY(w->ModeChange);
    QTRY_COMPARE(w->height(), 240);
    // The button stays 40 above the bottom edge: 240 - 40 = 200 here, as 180 - 40 = 140 in login
    // mode.
    QCOMPARE(w->ButtonOk->y(), 200);
    QVERIFY(w->FieldNewPass->isVisible());
    QVERIFY(!w->ButtonEdit->isEnabled());
    w->FieldPass->setText(current);
    w->FieldNewPass->setText(newPass);
    w->FieldConfirm->setText(confirm);
    QCOMPARE(w->ButtonOk->isEnabled(), okEnabled);
    // Edit stays disabled in change mode even with a current password typed, which would enable it
    // in login mode.
    QVERIFY(!w->ButtonEdit->isEnabled());
}

void tst_WinLogin::rightPasswordLoadsTheRecordsAndShowsTheMainWindow() {
    writeDatabase(kPassword);
    ScriptedMessages messages;
    WinLogin* w = open();
    QTest::keyClicks(w->FieldPass, kPassword);
    QTest::keyClick(w->FieldPass, Qt::Key_Return);
    // No waiting here: the login has to run to its end within the handling of the Return key.
    QCOMPARE(m_mainShown, 1);
    QVERIFY(Globale::LoginOK);
    // The two records are those SubCreateNewDB put into the file. writeDatabase emptied the list,
    // so they can only have been read back from it.
    QCOMPARE(Globale::ListData.size(), 2);
    QCOMPARE(Globale::UserPass, Globale::KeyTextOf(kPassword));
    QCOMPARE(Globale::TotalError, 0);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(m_quits, 0);
    // With no main window to close it, the window closes itself so the start-up goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WinLogin::existing(), nullptr);
}

void tst_WinLogin::threeWrongPasswordsInARunQuit() {
    writeDatabase(kPassword);
    ScriptedMessages messages;
    WinLogin* w = open();
    // Two wrong passwords in login mode.
    for (const QString& wrong : {QStringLiteral("tulipe42"), QStringLiteral("x")}) {
        // The first of the two differs from the right password only by its capital letter, so this
        // also checks that case counts.
        w->FieldPass->setText(wrong);
        w->ButtonOk->click();
        QVERIFY(w->FieldPass->text().isEmpty());
        QVERIFY(!w->ButtonOk->isEnabled());
        QVERIFY(!Globale::LoginOK);
        // The key text of a wrong password, from which it reads back, is not kept.
        QVERIFY(Globale::UserPass.isEmpty());
    }
    QCOMPARE(Globale::TotalError, 2);
    QCOMPARE(m_quits, 0);

    // The count belongs to the run, not to the window: a new window goes on counting.
    closeWindow();
    w = open();
    w->FieldPass->setText(QStringLiteral("y"));
    // The third wrong password is given in change mode, with a valid new password, to show that
    // both modes share one count.
    w->ButtonEdit->click();
    w->FieldNewPass->setText(QStringLiteral("abcd"));
    w->FieldConfirm->setText(QStringLiteral("abcd"));
    w->ButtonOk->click();
    QCOMPARE(Globale::TotalError, 3);
    // The third error asks for the quit. The two before it left m_quits at 0, so the limit is
    // reached at 3 and not earlier.
    QCOMPARE(m_quits, 1);
    QCOMPARE(m_mainShown, 0);

    QCOMPARE(messages.shown.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(messages.shown[i].method, QStringLiteral("PassError"));
    QCOMPARE(messages.shown[1].buttons, QStringList{Globale::Cons_OK()});
    // The last message offers Quit where the second still offered OK, because no further try
    // follows.
    QCOMPARE(messages.shown[2].buttons, QStringList{Globale::Cons_Quit()});
    QCOMPARE(messages.shown[2].info, Globale::Cons_LoginErrorQuit());
    QVERIFY(Globale::ListData.isEmpty());
}

void tst_WinLogin::wrongPasswordInChangeModeKeepsTheNewTexts() {
    writeDatabase(kPassword);
    const QByteArray before = databaseBytes();
    ScriptedMessages messages;
    WinLogin* w = open();
    w->FieldPass->setText(QStringLiteral("wrong"));
    w->ButtonEdit->click();
    w->FieldNewPass->setText(QStringLiteral("Nouveau1"));
    w->FieldConfirm->setText(QStringLiteral("Nouveau1"));
    w->ButtonOk->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(Globale::TotalError, 1);
    QVERIFY(w->ModeChange);
    QTRY_COMPARE(w->height(), 240);
    // Only the current password is emptied. The new one and its confirmation stay, so the user has
    // just the wrong text to type again.
    QVERIFY(w->FieldPass->text().isEmpty());
    QCOMPARE(w->FieldNewPass->text(), QStringLiteral("Nouveau1"));
    QCOMPARE(w->FieldConfirm->text(), QStringLiteral("Nouveau1"));
    // Equal bytes show that the file was left alone, which a successful opening with the old
    // password wouldn't prove.
    QCOMPARE(databaseBytes(), before);
    QCOMPARE(m_mainShown, 0);
}

void tst_WinLogin::changeOfPasswordRewritesTheFileUnderTheNewKey() {
    writeDatabase(kPassword);
    ScriptedMessages messages;
    WinLogin* w = open();
    w->FieldPass->setText(kPassword);
    w->ButtonEdit->click();
    w->FieldNewPass->setText(QStringLiteral("Sapin vert"));
    w->FieldConfirm->setText(QStringLiteral("Sapin vert"));
    w->ButtonOk->click();
    QCOMPARE(m_mainShown, 1);
    QVERIFY(Globale::LoginOK);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(Globale::UserPass, Globale::KeyTextOf(QStringLiteral("Sapin vert")));

    // Next start: only the new password opens the file, and the records came along.
    Globale::ListData.clear();
    // SubOpen takes its key from UserPass, so the key is set before each try. The old password and
    // one with the wrong letter case have to fail before the right one is tried; the list was
    // emptied above, so the final count of 2 comes from the file.
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    QVERIFY(!Globale::SubOpen());
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("sapin vert"));
    QVERIFY(!Globale::SubOpen());
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("Sapin vert"));
    QVERIFY(Globale::SubOpen());
    QCOMPARE(Globale::ListData.size(), 2);
}

void tst_WinLogin::failedSaveKeepsTheOldPasswordInForce_data() {
    // Picks the way the save is made to fail: "disk" lowers the file-size limit, and any other
    // text takes the branch with the database guard.
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("notice"); // its title
    QTest::newRow("the disk is full") << "disk" << WinLogin::Cons_SaveError();
    // Not the advice to look at the disk, which can't get past the other copy.
    QTest::newRow("another copy of the program holds the database") << "other copy" << WinLogin::Cons_SaveRefused();
}

void tst_WinLogin::failedSaveKeepsTheOldPasswordInForce() {
    QFETCH(QString, trouble);
    QFETCH(QString, notice);
    writeDatabase(kPassword);
    const QByteArray before = databaseBytes();
    ScriptedMessages messages;
    WinLogin* w = open();
    w->FieldPass->setText(kPassword);
    w->ButtonEdit->click();
    w->FieldNewPass->setText(QStringLiteral("Sapin vert"));
    w->FieldConfirm->setText(QStringLiteral("Sapin vert"));

    if (trouble == QLatin1String("disk")) {
        // A file-size limit makes the write fail part-way, as a full disk would, even for root.
        std::signal(SIGXFSZ, SIG_IGN);
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored, the write returns an error instead, and the window gets to handle it.
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit tiny = old;
        // Only the soft limit is lowered. The hard one stays as it was, because a process without
        // privileges may raise its soft limit again only up to the hard limit. At 16 bytes, the
        // write is cut off near its start.
        tiny.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        w->ButtonOk->click();
        // Put back before the first check, because a failing check leaves the function at once and
        // the limit holds for the whole process, later tests included.
        setrlimit(RLIMIT_FSIZE, &old);
    } else {
        // The guard answers false, so the save is refused before the file is changed. It is a
        // program-wide setting, and the scope guard clears it at the end of this block so that
        // later tests can save.
        Globale::SetSharedDatabaseGuard([] { return false; });
        const auto unguarded = qScopeGuard([] { Globale::SetSharedDatabaseGuard({}); });
        w->ButtonOk->click();
    }

    QCOMPARE(databaseBytes(), before);
    // The file is still under the old key, so the key in memory has to be the old one too. Were
    // the new one left there, key and file would no longer belong together.
    QCOMPARE(Globale::UserPass, Globale::KeyTextOf(kPassword));
    QVERIFY(!Globale::LoginOK);
    QCOMPARE(m_mainShown, 0);
    // The current password was right: a failed save must not use up one of the three tries.
    QCOMPARE(Globale::TotalError, 0);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].title, notice);
    QCOMPARE(messages.shown[0].icon, Pictures::PicWarning());
    // The user can try again or go back; nothing was taken from the window.
    QCOMPARE(WinLogin::existing(), w);
    QVERIFY(w->ModeChange);
    QCOMPARE(w->FieldNewPass->text(), QStringLiteral("Sapin vert"));
    QVERIFY(w->ButtonOk->isEnabled());
}

void tst_WinLogin::emptyDatabaseFileIsReportedNotCounted() {
    QFile empty(Globale::DataPath);
    // Opening for writing creates the file, and closing it at once leaves it with a length of 0.
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    ScriptedMessages messages;
    WinLogin* w = open();
    w->FieldPass->setText(kPassword);
    w->ButtonOk->click();
    // This report comes through the plain message hook and not as a message box, so
    // ScriptedMessages stays empty.
    QCOMPARE(m_plainMessages, QStringList{QStringLiteral("Error opening file: ") + Globale::DataPath});
    QCOMPARE(m_quits, 1);
    QCOMPARE(Globale::TotalError, 0);
    QVERIFY(messages.shown.isEmpty());

    // A missing file fails like a wrong password and counts.
    QFile::remove(Globale::DataPath);
    // The quit was only counted, so the same window is still open and can be used for the second
    // case. The password is typed afresh for it.
    w->FieldPass->setText(kPassword);
    w->ButtonOk->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(Globale::TotalError, 1);
}

void tst_WinLogin::cancelAndEscape() {
    WinLogin* w = open();
    w->FieldPass->setText(QStringLiteral("typed"));
    w->ButtonEdit->click();
    // In change mode Escape goes back to login mode.
    QTest::keyClick(w->FieldNewPass, Qt::Key_Escape);
    // The mode is checked at once, the height with a wait, because the window shrinks in steps.
    QVERIFY(!w->ModeChange);
    QTRY_COMPARE(w->height(), 180);
    QVERIFY(!w->FieldNewPass->isVisible());
    QCOMPARE(m_quits, 0);
    // In login mode it quits, also with text typed.
    QTest::keyClick(w->FieldPass, Qt::Key_Escape);
    QCOMPARE(m_quits, 1);
}

void tst_WinLogin::returnPressesTheButtonWithTheFocus_data() {
    QTest::addColumn<bool>("changeMode");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("outcome");
    // Turns the plain literals into QString, the type of the two text columns. The focus text
    // picks the way the focus is moved and the outcome text the set of results expected, so both
    // have to match the comparisons in the test letter for letter.
    const auto row = [](const char* name, bool changeMode, const char* focus, const char* outcome) {
        QTest::newRow(name) << changeMode << QString::fromLatin1(focus) << QString::fromLatin1(outcome);
    };
    // In change mode the new password is typed and confirmed: OK would re-key the vault.
    row("change mode, in the confirmation", true, "field", "re-keyed");
    row("change mode, Cancel reached by Tab", true, "tab", "login mode");
    // Pressing a button and letting go outside it doesn't click it, but leaves the focus on it.
    // Return then has to act on Cancel and not on OK.
    row("change mode, Cancel pressed and slid off", true, "press", "login mode");
    // OK is the default button and enabled in this row; Return still has to press Edit, because
    // Edit has the focus.
    row("login mode, Edit reached by Tab", false, "edit", "change mode");
    row("login mode, Cancel reached by Tab", false, "tab", "quit");
}

void tst_WinLogin::returnPressesTheButtonWithTheFocus() {
    QFETCH(bool, changeMode);
    QFETCH(QString, focus);
    QFETCH(QString, outcome);
    writeDatabase(kPassword);
    const QByteArray before = databaseBytes();
    ScriptedMessages messages;
    WinLogin* w = open();
    // Tab and the focus work only in an active window, so being visible isn't enough for this
    // test.
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClicks(w->FieldPass, kPassword);
    if (changeMode) {
        KeyboardKit::click(w->ButtonEdit);
        QTRY_COMPARE(w->height(), 240);
        QTest::keyClicks(w->FieldNewPass, QStringLiteral("Nouveau1"));
        QVERIFY(KeyboardKit::tabTo(w->FieldConfirm));
        QTest::keyClicks(w->FieldConfirm, QStringLiteral("Nouveau1"));
        QVERIFY(w->ButtonOk->isEnabled());
    }
    if (focus == QLatin1String("tab"))
        QVERIFY(KeyboardKit::tabTo(w->ButtonCancel));
    else if (focus == QLatin1String("press"))
        KeyboardKit::pressAndSlideOff(w->ButtonCancel);
    else if (focus == QLatin1String("edit"))
        QVERIFY(KeyboardKit::tabTo(w->ButtonEdit));
    // Moving the focus must not change the mode by itself. Otherwise the outcome checked below
    // couldn't be put down to Return.
    QCOMPARE(w->ModeChange, changeMode);

    KeyboardKit::press(w, Qt::Key_Return);
    // After a login the window deletes itself, so existing() is asked anew each time instead of
    // using w. The wait ends when the window is gone or has its final height.
    QTRY_VERIFY(!WinLogin::existing() || !WinLogin::existing()->Resizing());
    QCOMPARE(m_mainShown, outcome == QLatin1String("re-keyed") ? 1 : 0);
    QCOMPARE(m_quits, outcome == QLatin1String("quit") ? 1 : 0);
    // Both sides are truth values: the bytes have to be the same for each outcome but "re-keyed",
    // and different for that one.
    QCOMPARE(databaseBytes() == before, outcome != QLatin1String("re-keyed"));
    // w is used only for the outcomes that keep the window open; after "re-keyed" it may point to
    // a deleted object.
    if (outcome == QLatin1String("login mode") || outcome == QLatin1String("change mode")) {
        QCOMPARE(w->ModeChange, outcome == QLatin1String("change mode"));
        QCOMPARE(w->height(), w->ModeChange ? 240 : 180);
    }
    QVERIFY(messages.shown.isEmpty());
}

void tst_WinLogin::leavingChangeModeForgetsTheNewPassword_data() {
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Escape") << true;
}

void tst_WinLogin::leavingChangeModeForgetsTheNewPassword() {
    QFETCH(bool, byEscape);
    writeDatabase(kPassword);
    const QByteArray before = databaseBytes();
    ScriptedMessages messages;
    WinLogin* w = open();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClicks(w->FieldPass, kPassword);
    KeyboardKit::click(w->ButtonEdit);
    QTest::keyClicks(w->FieldNewPass, QStringLiteral("Nouveau1"));
    QTest::keyClicks(w->FieldConfirm, QStringLiteral("Nouveau1"));
    if (byEscape)
        KeyboardKit::press(w, Qt::Key_Escape);
    else
        KeyboardKit::click(w->ButtonCancel);
    QVERIFY(!w->ModeChange);
    // Hiding the fields isn't enough. Were "Nouveau1" still in both of them, the next Edit would
    // find a confirmed new password, OK would be enabled, and a single Return would put the vault
    // under it.
    QVERIFY(w->FieldNewPass->text().isEmpty());
    QVERIFY(w->FieldConfirm->text().isEmpty());

    // Edit, and Return at once: nothing confirmed, nothing re-keyed.
    KeyboardKit::click(w->ButtonEdit);
    QVERIFY(w->ModeChange);
    // The focus is in a field and not on a button, so the Return below goes to the default button,
    // OK, which is disabled.
    QCOMPARE(w->focusWidget(), w->FieldNewPass);
    QVERIFY(!w->ButtonOk->isEnabled());
    KeyboardKit::press(w, Qt::Key_Return);
    QTRY_VERIFY(!w->Resizing());
    QCOMPARE(m_mainShown, 0);
    QCOMPARE(databaseBytes(), before);
    QVERIFY(w->ModeChange);
    QVERIFY(messages.shown.isEmpty());
}

namespace {
// What the user does right after pressing Edit or Cancel, while the window is still
// changing its height. The events queue up behind the click, as a fast user's do.
enum class Input { ReturnKey, EscapeKey, OkClick, CancelClick, CloseBox };

// Puts a press and a release into the event queue, whereas QTest::mouseClick delivers them at
// once. The queue takes ownership of posted events and deletes them, so they have to be made with
// new.
void postClick(QWidget* target) {
    const QPointF at = target->rect().center();
    const QPointF global = target->mapToGlobal(at);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // By Qt's convention the held buttons include the one just pressed, but no longer the one
        // just released.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QCoreApplication::postEvent(target, new QMouseEvent(type, at, global, Qt::LeftButton, held, {}));
    }
}

// Needs a window that has been shown, because windowHandle() is null before the native window
// exists.
void post(WinLogin* w, Input input) {
    // Keys go to the window, which hands them to whatever has the focus when they arrive.
    QWindow* window = w->windowHandle();
    const auto key = [window](int code) {
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, code, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, code, Qt::NoModifier));
    };
    switch (input) {
    case Input::ReturnKey:
        key(Qt::Key_Return);
        break;
    case Input::EscapeKey:
        key(Qt::Key_Escape);
        break;
    case Input::OkClick:
        postClick(w->ButtonOk);
        break;
    case Input::CancelClick:
        postClick(w->ButtonCancel);
        break;
    case Input::CloseBox:
        // Sent to the native window, as the platform does when the user clicks the close box, and
        // not by calling close() on the widget.
        QCoreApplication::postEvent(window, new QCloseEvent);
        break;
    }
}
} // namespace

void tst_WinLogin::inputWhileTheHeightChanges_data() {
    QTest::addColumn<bool>("fromChangeMode");
    QTest::addColumn<Input>("input");
    // Looked at only in rows where the window stays; in the others the value has no effect.
    QTest::addColumn<bool>("changeModeAfter");
    QTest::addColumn<bool>("windowStays");
    QTest::addColumn<int>("mainShown");

    // Growing into change mode with the new password still empty: OK must not re-key
    // the vault with it, Cancel and Escape return to a consistent login mode.
    QTest::newRow("Return while growing") << false << Input::ReturnKey << true << true << 0;
    QTest::newRow("OK clicked while growing") << false << Input::OkClick << true << true << 0;
    QTest::newRow("Escape while growing") << false << Input::EscapeKey << false << true << 0;
    QTest::newRow("Cancel clicked while growing") << false << Input::CancelClick << false << true << 0;
    QTest::newRow("close box while growing") << false << Input::CloseBox << false << false << 0;
    // Shrinking back to login mode: Return logs in with the current password only, and
    // the window the main window's opening closes is not touched again.
    QTest::newRow("Return while shrinking") << true << Input::ReturnKey << false << false << 1;
    // Closing the window is no login: the main window must not open, though the right password is
    // in the field.
    QTest::newRow("close box while shrinking") << true << Input::CloseBox << false << false << 0;
}

void tst_WinLogin::inputWhileTheHeightChanges() {
    QFETCH(bool, fromChangeMode);
    QFETCH(Input, input);
    QFETCH(bool, changeModeAfter);
    QFETCH(bool, windowStays);
    QFETCH(int, mainShown);
    writeDatabase(kPassword);
    const QByteArray before = databaseBytes();
    ScriptedMessages messages;
    // Some rows end with the window deleted. The QPointer turns null then, and the checks below
    // use that to tell a closed window from one that stays.
    QPointer<WinLogin> w = open();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QTest::keyClicks(w->FieldPass, kPassword);
    if (fromChangeMode) {
        // A new password typed earlier in change mode, still in its fields.
        QTest::mouseClick(w->ButtonEdit, Qt::LeftButton);
        // The first change of height has to be over, or the input would meet the growing window
        // and not the shrinking one this row is about.
        QTRY_VERIFY(!w->Resizing());
        QTest::keyClicks(w->FieldNewPass, QStringLiteral("Nouveau1"));
        QTest::keyClicks(w->FieldConfirm, QStringLiteral("Nouveau1"));
    }

    // Queued before the click on purpose. mouseClick delivers its events directly, so the input is
    // still waiting when the height starts to change and is handled as soon as events are
    // processed. Posted after the click, it could come too late.
    post(w, input);
    QTest::mouseClick(fromChangeMode ? w->ButtonCancel : w->ButtonEdit, Qt::LeftButton);
    QTRY_VERIFY(!w || !w->Resizing());
    // Carries out a pending deletion first, so that w is null below whenever the window has
    // closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(m_mainShown, mainShown);
    // Holds for each row, the login while shrinking included: "Nouveau1" was typed and confirmed
    // there, but must not become the key.
    QCOMPARE(databaseBytes(), before);
    QVERIFY(messages.shown.isEmpty());
    QCOMPARE(!w.isNull(), windowStays);
    if (w) {
        QCOMPARE(w->ModeChange, changeModeAfter);
        QCOMPARE(w->height(), changeModeAfter ? 240 : 180);
        for (QWidget* c : {static_cast<QWidget*>(w->FieldNewPass), static_cast<QWidget*>(w->FieldConfirm),
                           static_cast<QWidget*>(w->CheckShowPass)})
            QCOMPARE(c->isVisible(), changeModeAfter);
        // Also shows that no step of the animation left the buttons behind: 200 at a height of
        // 240, 140 at 180.
        QCOMPARE(w->ButtonOk->y(), w->height() - 40);
        QCOMPARE(w->focusWidget(), changeModeAfter ? w->FieldNewPass : w->FieldPass);
        // The current password is typed: OK waits only for a confirmed new one.
        QCOMPARE(w->ButtonOk->isEnabled(), !changeModeAfter);
    }
    if (mainShown)
        QCOMPARE(Globale::UserPass, Globale::KeyTextOf(kPassword));
}

void tst_WinLogin::showPasswordsStaysAcrossModes() {
    WinLogin* w = open();
    w->FieldPass->setText(QStringLiteral("typed"));
    w->ButtonEdit->click();
    w->CheckShowPass->click();
    for (PasswordField* f : {w->FieldPass, w->FieldNewPass, w->FieldConfirm})
        QCOMPARE(f->echoMode(), QLineEdit::Normal);
    // Cancel empties the new password fields and hides the check box, but its state has to last:
    // the remaining field goes on showing its text.
    w->ButtonCancel->click();
    QCOMPARE(w->FieldPass->echoMode(), QLineEdit::Normal);
    QVERIFY(w->CheckShowPass->isChecked());
    w->ButtonEdit->click();
    QVERIFY(w->CheckShowPass->isVisible());
    w->CheckShowPass->click();
    for (PasswordField* f : {w->FieldPass, w->FieldNewPass, w->FieldConfirm})
        QCOMPARE(f->echoMode(), QLineEdit::Password);
}

void tst_WinLogin::fieldsAreClearedWhenTheWindowCloses() {
    WinLogin* w = open();
    // Kept as QPointers because the fields are deleted with their window, and the test still asks
    // for pass after that.
    QPointer<PasswordField> pass = w->FieldPass, newPass = w->FieldNewPass, confirm = w->FieldConfirm;
    pass->setText(QStringLiteral("secret"));
    newPass->setText(QStringLiteral("other"));
    confirm->setText(QStringLiteral("other"));
    QStringList seen;
    // Connected after the texts are set, so only changes made by the closing are recorded.
    // textChanged is emitted only when a text really changes, which is why no field may start out
    // empty.
    for (PasswordField* f : {pass.data(), newPass.data(), confirm.data()})
        connect(f, &QLineEdit::textChanged, this, [&seen](const QString& t) { seen << t; });
    w->close();
    // One empty text per field, recorded while close() runs and so before the window is deleted.
    QCOMPARE(seen, (QStringList{QString(), QString(), QString()}));
    QCOMPARE(m_quits, 0); // the close box itself quits nothing; the start-up decides
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pass);
    QCOMPARE(WinLogin::existing(), nullptr);
}

void tst_WinLogin::placement_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QList<QRect>>("areas");
    QTest::addColumn<QPoint>("expected");
    const QRect first(0, 25, 1440, 875), second(1440, 0, 1920, 1080);
    // The window, 550 by 180, is centred across the area and put a third of the free height down:
    // x = (1440 - 550) / 2 = 445, y = 25 + (875 - 180) / 3 = 256, with the fraction dropped.
    QTest::newRow("one screen") << QRect(100, 100, 860, 440) << QList<QRect>{first} << QPoint(445, 256);
    QTest::newRow("frame on the second screen")
        << QRect(1600, 100, 860, 440) << QList<QRect>{first, second} << QPoint(1440 + 685, 300);
    // The frame runs from x = 1200 to 2060 and the screens meet at 1440, so neither holds the
    // whole of it. It then counts as lying on no screen, and the first one is used.
    QTest::newRow("frame across both screens uses the first")
        << QRect(1200, 100, 860, 440) << QList<QRect>{first, second} << QPoint(445, 256);
    QTest::newRow("frame on no screen uses the first")
        << QRect(-3000, 0, 860, 440) << QList<QRect>{first, second} << QPoint(445, 256);
    // Worked out on the second area: x = (800 - 550) / 2 = 125, y = (600 - 180) / 3 = 140.
    QTest::newRow("two screens hold it: the later wins")
        << QRect(100, 100, 400, 300) << QList<QRect>{first, QRect(0, 0, 800, 600)} << QPoint(125, 140);
    // The odd free width shows the cut: (1441 - 550) / 2 = 445.5 becomes 445. The height divides
    // evenly: 25 + 696 / 3 = 257.
    QTest::newRow("cut toward zero") << QRect(0, 30, 10, 10) << QList<QRect>{QRect(0, 25, 1441, 876)}
                                     << QPoint(445, 257);
}

void tst_WinLogin::placement() {
    QFETCH(QRect, saved);
    QFETCH(QList<QRect>, areas);
    QFETCH(QPoint, expected);
    QCOMPARE(WinLogin::Placement(saved, areas, QSize(550, 180)), expected);
}

void tst_WinLogin::heightSteps_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("steps");
    // The steps begin with the present height and go on by 20 as long as they don't pass the
    // target; then the target follows once more as the last step. So 240 stands twice here, while
    // from 180 to 250 the 240 is followed by 250.
    QTest::newRow("grow") << 180 << 240 << QList<int>{180, 200, 220, 240, 240};
    QTest::newRow("shrink") << 240 << 180 << QList<int>{240, 220, 200, 180, 180};
    QTest::newRow("off the grid") << 180 << 250 << QList<int>{180, 200, 220, 240, 250};
    // With nothing to change there is a single step, without the repeated target.
    QTest::newRow("same height") << 180 << 180 << QList<int>{180};
}

void tst_WinLogin::heightSteps() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, steps);
    QCOMPARE(WinLogin::HeightSteps(from, to), steps);
}

void tst_WinLogin::recordsAreCheckedByTheTimeTheMainWindowOpens_data() {
    // -1 sets no limit at all, while 0 refuses each start of a thread.
    QTest::addColumn<int>("threadsAllowed");
    QTest::addColumn<bool>("aCheckFails");
    QTest::newRow("threads start") << -1 << false;
    QTest::newRow("no thread starts") << 0 << false;
    QTest::newRow("a check fails") << -1 << true;
}

// The main window sorts every record as it opens: the login has them checked (decoded)
// on the other cores while the file is read, so all are by the time it is shown; on the
// window's thread when no other thread can start. The records of a check that failed
// (out of memory) are checked when the list first asks for them.
void tst_WinLogin::recordsAreCheckedByTheTimeTheMainWindowOpens() {
    QFETCH(int, threadsAllowed);
    QFETCH(bool, aCheckFails);
    // The vault is built here and not by writeDatabase, because the test needs many records and
    // has to know each of them.
    Globale::UserPass = Globale::KeyTextOf(kPassword);
    for (int i = 0; i < 1500; ++i)
        Globale::ListData.append(
            VaultRecord{"TP1", "1765540000", QStringLiteral("Account %1").arg(i), "user", "secret", {}, {}}
                .toElement());
    // The expected list, in its order: the login has to bring back exactly this from the file.
    const QByteArrayList saved = Globale::ListData;
    QVERIFY(Globale::SubSave());
    Globale::ListData.clear();
    Globale::UserPass.clear();
    // Records decoded earlier would be counted when the main window opens and hide that the login
    // had not done its work.
    Globale::ClearDecodedRecords();
    // Each helper works for as long as it exists. The optional creates it only in the rows that
    // need it and ends it with the function, also when a check fails.
    std::optional<RefusedThreadStarts> refused;
    if (threadsAllowed >= 0)
        refused.emplace(threadsAllowed);
    std::optional<DecodeFailsOnce> failing;
    if (aCheckFails)
        failing.emplace(saved[1200]);
    const auto forget = qScopeGuard([] { Globale::ClearDecodedRecords(); });
    // Stays at -1 if the main window is never opened, which can't be taken for an empty set of
    // records.
    qsizetype checkedWhenShown = -1;
    // Replaces the hook from init, so m_mainShown doesn't count here. The size is taken at the
    // very moment of opening, because records decoded later would not help the main window's
    // sorting.
    WinLogin::setShowMainForTests([&checkedWhenShown] { checkedWhenShown = sharedDecodedRecords().size(); });
    WinLogin* w = open();
    QTest::keyClicks(w->FieldPass, kPassword);
    QTest::keyClick(w->FieldPass, Qt::Key_Return);
    QCOMPARE(Globale::ListData, saved);
    // Makes sure the failure really happened in its row and in no other; without it that row could
    // pass without testing anything.
    QCOMPARE(DecodeFailsOnce::failed(), aCheckFails);
    if (!aCheckFails)
        QCOMPARE(checkedWhenShown, saved.size());
    // Compared with a direct decoding, record by record. In the row with the failure this shows
    // that the records left out are decoded now and come out right.
    const std::vector<QByteArray> records = Globale::DecodedRecords(saved);
    for (qsizetype i = 0; i < saved.size(); ++i)
        QCOMPARE(records[size_t(i)], QVCrypto::Decode(saved[i], {}));
}

CORVANE_GUI_TEST_MAIN(tst_WinLogin)
#include "tst_WinLogin.moc"
