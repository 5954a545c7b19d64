/*
 * Drives the real restore window against a small vault that holds Bank and Mail, and checks both
 * what the window shows and what the vault holds afterwards. A test usually writes a backup with
 * RestoreKit, opens it with WinRestore::Display, fetches the window through existing(), and then
 * acts by key or click. Pages go by number: 0 confirms, 1 asks for the file's password, 2 reports
 * a wrong one, 3 announces success. The kit's count of refills and the beep counter tell how far a
 * flow went. Closing only schedules the window's deletion, so tests flush deferred deletes before
 * they ask whether it is gone.
 */
#include "TestMain.h"

#include "RestoreKit.h"
#include "backup/WinRestore.h"
#include "controls/ProgressWheel.h"
#include "controls/QVCanvas.h"
#include "core/DatabaseCipher.h"
#include "core/DatabaseDecoder.h"
#include "support/ContrastKit.h"
#include "support/KeyboardKit.h"
#include "support/ScriptedMessages.h"
#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/FocusRingStyle.h"
#include "ui/Pictures.h"
#include "ui/QVColor.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

// The restore window's flows: confirmation, the file's own password, the wrong
// password, the import with its pause and success page, and the failures that must
// leave the user a way on.
class tst_WinRestore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row,
    // with init() and cleanup() round each row.
    void initTestCase();
    void init();
    void cleanup();
    void confirmedMergeImportsPausesThenSucceeds();
    void mergePageOpensOnTheButtonReturnPresses_data();
    void mergePageOpensOnTheButtonReturnPresses();
    void focusedBoxShowsItsRing();
    void keysDuringThePauseDoNothing_data();
    void keysDuringThePauseDoNothing();
    void returnPressesTheButtonWithTheFocus_data();
    void returnPressesTheButtonWithTheFocus();
    void replaceWithTheFilesOwnPassword();
    void typedPasswordOpensAVersion3File();
    void wrongPasswordLeadsBackToAnEmptyFocusedField();
    void blankPasswordCannotBeTested();
    void pastedPasswordIsCleanedAndNeverCopied();
    void otherCtrlKeysEditAsInAnyMaskedField();
    void refusedReplaceBeepsAndLetsTheUserGoOn();
    void replaceOfAVersion3FileUnderTheMasterPassword();
    void cancelClosesWithoutImportingAndRefills_data();
    void cancelClosesWithoutImportingAndRefills();
    void escapeOnTheWrongPasswordPageDoesNothing();
    void fileNameIsShownOnlyOnTheFirstTwoPages();
    void fileNameReadsInBothAppearances();
    void importThatLostRecordsEndsOnItsNotice_data();
    void importThatLostRecordsEndsOnItsNotice();

private:
    // Made anew for each test, so its refills and notSaved records start empty and exact counts
    // can be compared.
    std::unique_ptr<RestoreKit> m_kit;
    int m_beeps = 0;
    // Turns the first stored character from `from` on that deciphers to a letter other
    // than 'A' into one outside the Base64 alphabet, as a failing disk may, where the
    // bytes it stands for neither hold nor make a section mark.
    static void foreignCharacterAt(QByteArray& stored, qsizetype from) {
        const QByteArray key = Globale::KeyTextOf(QStringLiteral("master"));
        const QByteArray plain = Globale::DecodeDB(stored, key);
        // The marks separate the sections of the deciphered text. Their number must survive the
        // damage, or the test would be about a different split into records rather than one bad
        // character.
        const qsizetype marks = plain.count('\x01');
        for (qsizetype at = from; at < stored.size(); ++at) {
            char t = stored[at];
            // The outer cipher depends on the position, so a single character can be deciphered or
            // enciphered alone as long as its own index is passed.
            DatabaseCipher::DecodeOuter(&t, 1, at);
            // A Base64 character carries 6 bits and a byte has 8, which is how an index in the
            // file becomes one in the plain text: at 20, 6 * 20 / 8 - 2 gives 13, so bytes 13 and
            // 14 are searched for a mark.
            if (!QChar::isLetter(uchar(t)) || t == 'A' || plain.mid(6 * at / 8 - 2, 2).contains('\x01'))
                continue;
            QByteArray damaged = stored;
            t = '*';
            DatabaseCipher::EncodeOuter(&t, 1, at);
            damaged[at] = t;
            // The position test above looks only at the old bytes. Decoding the whole damaged copy
            // also catches a mark that the change creates; such a place is passed over and the
            // search goes on with the untouched original.
            if (Globale::DecodeDB(damaged, key).count('\x01') == marks) {
                stored = damaged;
                return;
            }
        }
        // QFAIL returns from this helper only: the test is marked as failed, but its caller
        // carries on with the stored bytes unchanged.
        QFAIL("no place for the damage");
    }

    // Delivers the key straight to the window, not to the widget with the focus, so a test that
    // uses it need not wait for the window to become active. Where the focus decides the outcome,
    // the tests use KeyboardKit::press instead.
    static void press(WinRestore* w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
};

void tst_WinRestore::initTestCase() {
    // What the program's start-up does: the focus ring is the style's.
    FocusRingStyle::Install();
}

void tst_WinRestore::init() {
    m_kit = std::make_unique<RestoreKit>();
    m_beeps = 0;
    // The hook captures this object and counts instead of sounding, so a test can tell a refusal
    // (one beep) from a flow that went through (none). cleanup() takes it out again.
    WinRestore::setBeepForTests([this] { ++m_beeps; });
}

// Qt Test calls this after a failed test too, so a window left open by an early return does not
// reach the next test. The order matters: closing the window refills the main list, which the kit
// counts, so the kit must outlive the window.
void tst_WinRestore::cleanup() {
    if (WinRestore* w = WinRestore::existing())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WinRestore::existing());
    WinRestore::setBeepForTests({});
    // Lifts the guard that the "refused" row installs; left in place, it would make the saves of
    // later tests be refused as well.
    Globale::SetSharedDatabaseGuard({});
    m_kit.reset();
}

// Follows the refill count through a whole restore: 1 right after the import, 2 when the success
// page comes up, 3 when the window closes.
void tst_WinRestore::confirmedMergeImportsPausesThenSucceeds() {
    // "MAIL" differs from the vault's "Mail" only in case. The merge takes it for the same name:
    // only Cloud is added, and the vault's spelling stays.
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"),
                                       {RestoreKit::element("Cloud"), RestoreKit::element("MAIL", "other")}, "master");
    WinRestore::Display(file, 0);
    WinRestore* w = WinRestore::existing();
    QCOMPARE(w->Page(), 0);
    QVERIFY(!w->CheckReplaceAll->isChecked());
    QCOMPARE(w->CheckReplaceAll->text(), QStringLiteral(" Remplacer toutes les données"));
    // The backup is under the vault's own password, so nothing has to be typed and the field stays
    // empty.
    QVERIFY(w->FieldPass->text().isEmpty());

    w->ButtonOK->click();
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Cloud", "Mail"}));
    // The main list is refilled at once, so no row points at an old index in the pause.
    QCOMPARE(m_kit->refills, 1);
    // The import is already finished here; the pause only holds the page. Both buttons are off so
    // that a second click cannot import again or close the window before the timer fires.
    QVERIFY(w->ProgressWheel1->isVisible());
    QVERIFY(!w->ButtonOK->isEnabled());
    QVERIFY(!w->ButtonCancel->isEnabled());
    QVERIFY(w->TimerOk->isActive());
    QCOMPARE(w->TimerOk->interval(), 2000);
    QCOMPARE(w->Page(), 0);

    // The timer runs for 2000 ms; waiting up to 4000 leaves a slow machine as much time again.
    QTRY_COMPARE_WITH_TIMEOUT(w->Page(), 3, 4000);
    QVERIFY(!w->ProgressWheel1->isVisible());
    QCOMPARE(w->CanvasIcon->picture(), Pictures::PicOk());
    QCOMPARE(w->LabelInfo3->text(), QStringLiteral("Félicitations!"));
    QCOMPARE(w->LabelDetail3->text(), QStringLiteral("Vos données ont été récupérées avec succès. "));
    QCOMPARE(m_kit->refills, 2);
    QCOMPARE(m_beeps, 0);

    // On the success page Return closes the window, which brings the third refill.
    press(w, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WinRestore::existing());
    QCOMPARE(m_kit->refills, 3);
}

void tst_WinRestore::mergePageOpensOnTheButtonReturnPresses_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("password"); // of the backup, typed on the password page
    QTest::addColumn<bool>("wrongFirst");  // a wrong password is typed before it
    // Under "master" the backup opens without a typed password, so this row starts on page 0. The
    // "older" rows have to pass through page 1 first.
    QTest::newRow("opened on it") << 0 << "master" << false;
    QTest::newRow("after the file's password") << 1 << "older" << false;
    QTest::newRow("after a wrong password, then the right one") << 1 << "older" << true;
}

// The merge page comes up with the focus on OK, the button Return presses and the one
// that wears the default look: Space presses the same button, a merge, and never ticks
// "replace all" behind the user's back.
void tst_WinRestore::mergePageOpensOnTheButtonReturnPresses() {
    QFETCH(int, page);
    QFETCH(QString, password);
    QFETCH(bool, wrongFirst);
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("Only")}, password);
    WinRestore::Display(file, page);
    WinRestore* w = WinRestore::existing();
    QVERIFY(QTest::qWaitForWindowActive(w));
    if (page == 1) {
        if (wrongFirst) {
            QTest::keyClicks(w->FieldPass, QStringLiteral("wrong"));
            // The first Return tests the wrong password and lands on page 2, the second goes back
            // to page 1. The field is empty again there, so the right password is not appended to
            // "wrong".
            KeyboardKit::press(w, Qt::Key_Return);
            QCOMPARE(w->Page(), 2);
            KeyboardKit::press(w, Qt::Key_Return);
            QCOMPARE(w->Page(), 1);
        }
        QTest::keyClicks(w->FieldPass, password);
        KeyboardKit::press(w, Qt::Key_Return);
    }
    QCOMPARE(w->Page(), 0);
    // Read before any key is sent: Space starts the import, which disables OK, and a disabled
    // widget does not keep the focus. The comparison waits until the end, so that the effect of
    // the keys is checked first.
    QWidget* const focused = w->focusWidget();
    const QList<QPushButton*> looks = KeyboardKit::defaultLooking(w);

    // With the focus on OK, Space merges and Return falls into the pause, where it does nothing.
    // Were the focus on the box, Space would tick it and Return would replace the vault, leaving
    // "Only" alone in the list.
    KeyboardKit::press(w, Qt::Key_Space);
    KeyboardKit::press(w, Qt::Key_Return);
    QVERIFY(!w->CheckReplaceAll->isChecked());
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail", "Only"}));
    QVERIFY(w->TimerOk->isActive());
    QCOMPARE(focused, w->ButtonOK);
    QCOMPARE(looks, QList<QPushButton*>{w->ButtonOK});
}

// Tab onto "replace all" shows the ring where Space now acts; Tab on takes it away.
void tst_WinRestore::focusedBoxShowsItsRing() {
    WinRestore::Display(m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("Only")}, "master"), 0);
    WinRestore* w = WinRestore::existing();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QColor ring = QVColor::focusRing;
    ring.setAlpha(255);
    // Counts the pixels of the box close to the ring's colour. The differences of the three
    // channels are added up and must stay below 24: 7 off in each makes 21 and counts, 8 off in
    // each makes 24 and does not.
    const auto ringPixels = [&] {
        const QImage image = w->CheckReplaceAll->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (qAbs(c.red() - ring.red()) + qAbs(c.green() - ring.green()) + qAbs(c.blue() - ring.blue()) < 24)
                    ++count;
            }
        return count;
    };
    // Some pixels may match the ring's colour without any ring, so this count serves as the
    // baseline for the two comparisons below.
    const int without = ringPixels();
    QVERIFY(KeyboardKit::tabTo(w->CheckReplaceAll));
    // For a box 20 points high the check below asks for 2 * 20 + 40 = 80 more matching pixels than
    // without the ring.
    const int with = ringPixels();
    // A ring around the caption: at least its height on both sides, and some of its length.
    QVERIFY2(with - without >= 2 * w->CheckReplaceAll->height() + 40,
             qPrintable(QStringLiteral("%1 -> %2 pixels").arg(without).arg(with)));
    KeyboardKit::press(w, Qt::Key_Space);
    QVERIFY(w->CheckReplaceAll->isChecked());
    // Unticking matters for the last check too: the box must look as it did at the start for the
    // two counts to be equal.
    KeyboardKit::press(w, Qt::Key_Space);
    QVERIFY(!w->CheckReplaceAll->isChecked());
    KeyboardKit::press(w, Qt::Key_Tab);
    QVERIFY(w->focusWidget() != w->CheckReplaceAll);
    QCOMPARE(ringPixels(), without);
}

// Return and Enter are different keys to Qt, the second being the one on the keypad, so each has
// its own row.
void tst_WinRestore::keysDuringThePauseDoNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void tst_WinRestore::keysDuringThePauseDoNothing() {
    QFETCH(int, key);
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("Cloud")}, "master");
    WinRestore::Display(file, 0);
    WinRestore* w = WinRestore::existing();
    // This first Return confirms the merge and starts the pause; the key under test comes after
    // it.
    press(w, Qt::Key_Return);
    QVERIFY(w->TimerOk->isActive());
    const QStringList once = RestoreKit::names();
    press(w, key);
    QCOMPARE(WinRestore::existing(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->Page(), 0);
    QCOMPARE(RestoreKit::names(), once);
    // A second import or a close would have refilled the list again, so a count of 1 rules out
    // both.
    QCOMPARE(m_kit->refills, 1);
}

void tst_WinRestore::returnPressesTheButtonWithTheFocus_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("imported");
    // Replace is ticked with a click, which leaves the focus on the box; from there
    // Return confirms, unless the user moved the focus ring to Cancel.
    QTest::newRow("on the box") << "box" << true;
    QTest::newRow("Cancel reached by Shift+Tab") << "tab" << false;
    QTest::newRow("Cancel pressed and slid off") << "press" << false;
}

void tst_WinRestore::returnPressesTheButtonWithTheFocus() {
    QFETCH(QString, focus);
    QFETCH(bool, imported);
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("Only")}, "master");
    // The raw bytes are kept as well as the names, so that a cancelled restore which merely
    // rewrote the vault would be noticed too.
    const QByteArray vault = RestoreKit::readAll(Globale::DataPath);
    WinRestore::Display(file, 0);
    WinRestore* w = WinRestore::existing();
    QVERIFY(QTest::qWaitForWindowActive(w));
    KeyboardKit::click(w->CheckReplaceAll);
    QVERIFY(w->CheckReplaceAll->isChecked());
    if (focus == QLatin1String("tab"))
        QVERIFY(KeyboardKit::tabTo(w->ButtonCancel, true));
    else if (focus == QLatin1String("press"))
        KeyboardKit::pressAndSlideOff(w->ButtonCancel);
    // Checks the set-up itself: had the focus not moved as the row says, the outcome of Return
    // would prove nothing.
    QCOMPARE(w->focusWidget(), focus == QLatin1String("box") ? static_cast<QWidget*>(w->CheckReplaceAll)
                                                             : static_cast<QWidget*>(w->ButtonCancel));

    KeyboardKit::press(w, Qt::Key_Return);
    // In the rows that end on Cancel this deletes the window, so w may be used only in the branch
    // where the import ran; the checks after it ask existing() instead.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (imported) {
        // Replace is ticked, so Bank and Mail are gone and only the backup's record is left.
        QCOMPARE(RestoreKit::names(), QStringList{"Only"});
        QVERIFY(w->TimerOk->isActive());
        return;
    }
    QVERIFY(!WinRestore::existing());
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail"}));
    QCOMPARE(RestoreKit::readAll(Globale::DataPath), vault);
}

// The password begins and ends with a space, so trimming it anywhere between the field and the
// import would make this test fail.
void tst_WinRestore::replaceWithTheFilesOwnPassword() {
    const QString file = m_kit->backup(QStringLiteral("old.corvanedata"),
                                       {RestoreKit::element("Old one"), RestoreKit::element("Old two")}, " old pw ");
    WinRestore::Display(file, 1);
    WinRestore* w = WinRestore::existing();
    QCOMPARE(w->Page(), 1);
    QVERIFY(!w->ButtonOK1->isEnabled());
    QTest::keyClicks(w->FieldPass, QStringLiteral(" old pw "));
    QVERIFY(w->ButtonOK1->isEnabled());
    // OK on the password page only tests the password: it turns to page 0 and leaves the vault
    // alone until the user confirms there.
    w->ButtonOK1->click();
    QCOMPARE(w->Page(), 0);
    QVERIFY(!w->importV3);
    // The typed password, spaces and all, is the one the import uses.
    QCOMPARE(w->FieldPass->text(), QStringLiteral(" old pw "));
    // Ticked, so the two old records take the place of Bank and Mail instead of joining them.
    w->CheckReplaceAll->setChecked(true);
    w->ButtonOK->click();
    QCOMPARE(RestoreKit::names(), (QStringList{"Old one", "Old two"}));
    QCOMPARE(m_beeps, 0);
}

// The user does not say which format the file has: testing the password finds out and sets
// importV3 before the confirmation page appears.
void tst_WinRestore::typedPasswordOpensAVersion3File() {
    WinRestore::Display(RestoreKit::legacy(QStringLiteral("seed65535.v3")), 1);
    WinRestore* w = WinRestore::existing();
    QTest::keyClicks(w->FieldPass, QStringLiteral("x"));
    w->ButtonOK1->click();
    QCOMPARE(w->Page(), 0);
    QVERIFY(w->importV3);
    w->ButtonOK->click();
    // Without a tick on "replace all" a version 3 file is merged like any other: Bank and Mail
    // stay and Solo joins them.
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail", "Solo"}));
}

void tst_WinRestore::wrongPasswordLeadsBackToAnEmptyFocusedField() {
    const QString file = m_kit->backup(QStringLiteral("old.corvanedata"), {RestoreKit::element("X")}, "old");
    WinRestore::Display(file, 1);
    WinRestore* w = WinRestore::existing();
    QTest::keyClicks(w->FieldPass, QStringLiteral("wrong"));
    // Return goes to the window here, not to the field, and still tests the password.
    press(w, Qt::Key_Return);
    QCOMPARE(w->Page(), 2);
    QCOMPARE(w->LabelInfo2->text(), QStringLiteral("Désolé, vous avez entré un mot de passe incorrect."));
    QCOMPARE(w->LabelDetail2->text(), QStringLiteral("Essayez d'entrer vos données à nouveau."));
    // On page 2 Return is the way back. The field must come up empty, focused and with OK
    // disabled, so that the user can type at once and cannot test an empty password.
    press(w, Qt::Key_Return);
    QCOMPARE(w->Page(), 1);
    QVERIFY(w->FieldPass->text().isEmpty());
    QVERIFY(!w->ButtonOK1->isEnabled());
    QCOMPARE(w->focusWidget(), w->FieldPass);
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail"}));
}

void tst_WinRestore::blankPasswordCannotBeTested() {
    // No backup is written for this test: the checks concern the field and its button alone.
    WinRestore::Display(m_kit->path(QStringLiteral("any")), 1);
    WinRestore* w = WinRestore::existing();
    QTest::keyClicks(w->FieldPass, QStringLiteral("   "));
    QVERIFY(!w->ButtonOK1->isEnabled());
    // Return must respect the disabled button; otherwise the keyboard would test a password that
    // the mouse cannot.
    press(w, Qt::Key_Return);
    QCOMPARE(w->Page(), 1);
    // The three spaces are still in the field, so of the 70 letters only 61 fit before the limit
    // of 64 is reached.
    QTest::keyClicks(w->FieldPass, QString(70, QLatin1Char('z')));
    QCOMPARE(w->FieldPass->text().size(), 64);
}

void tst_WinRestore::pastedPasswordIsCleanedAndNeverCopied() {
    WinRestore::Display(m_kit->path(QStringLiteral("any")), 1);
    WinRestore* w = WinRestore::existing();
    // Pasting drops the control characters, the tab in the middle and the space at the end. Typed
    // text is treated differently: there the outer spaces are kept.
    QGuiApplication::clipboard()->setText(QStringLiteral("\x01old\tpass\x02 "));
    QTest::keyClick(w->FieldPass, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w->FieldPass->text(), QStringLiteral("oldpass"));
    // Another text goes onto the clipboard first, so that a copy or a cut that got through would
    // show by replacing it.
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    w->FieldPass->selectAll();
    QTest::keyClick(w->FieldPass, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w->FieldPass, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("other"));
    // The cut must not remove the selected text either, or the password would be lost without
    // having gone anywhere.
    QCOMPARE(w->FieldPass->text(), QStringLiteral("oldpass"));
}

void tst_WinRestore::otherCtrlKeysEditAsInAnyMaskedField() {
    WinRestore::Display(m_kit->path(QStringLiteral("any")), 1);
    WinRestore* w = WinRestore::existing();
    QTest::keyClicks(w->FieldPass, QStringLiteral("old pass"));
    // A selection is made first so that the test can see Ctrl+End drop it as well as move the
    // caret to the end, position 8 of "old pass".
    w->FieldPass->setSelection(0, 3);
    QTest::keyClick(w->FieldPass, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w->FieldPass->cursorPosition(), 8);
    QVERIFY(!w->FieldPass->hasSelectedText());
    // The dots are one word: back to the start, then everything after the caret goes.
    QTest::keyClick(w->FieldPass, Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(w->FieldPass->cursorPosition(), 0);
    QTest::keyClick(w->FieldPass, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(w->FieldPass->text(), QString());
    QVERIFY(!w->ButtonOK1->isEnabled());
}

void tst_WinRestore::refusedReplaceBeepsAndLetsTheUserGoOn() {
    // Must exist before the click: it records the messages in shown, which the checks below read.
    ScriptedMessages messages;
    const QByteArray key = Globale::UserPass;
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("A")}, "master");
    // The check sum no longer matches the records.
    QByteArrayList sections = Globale::DecodeDB(RestoreKit::readAll(file), key).split('\x01');
    // Only the record in section 1 changes. Section 0 stays as it was, and the whole is encoded
    // under the same key, so the file still opens and fails on its sum alone.
    sections[1] = RestoreKit::element("B");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Globale::EncodeDB(sections.join('\x01'), key));
    f.close();

    WinRestore::Display(file, 0);
    WinRestore* w = WinRestore::existing();
    w->CheckReplaceAll->setChecked(true);
    // A refused replace must leave everything usable: one message, one beep, the vault as it was,
    // both buttons enabled, and no timer that would lead to the success page.
    w->ButtonOK->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown.first().method, QStringLiteral("CheckError"));
    QCOMPARE(m_beeps, 1);
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail"}));
    QCOMPARE(w->Page(), 0);
    QVERIFY(w->ButtonOK->isEnabled());
    QVERIFY(w->ButtonCancel->isEnabled());
    QVERIFY(!w->TimerOk->isActive());

    // Unticking "replace" merges what is readable.
    w->CheckReplaceAll->setChecked(false);
    w->ButtonOK->click();
    // The altered record B is taken in although the sum is still wrong: the mismatch stops a
    // replace, not a merge. The beep count stays at 1.
    QCOMPARE(RestoreKit::names(), (QStringList{"B", "Bank", "Mail"}));
    QCOMPARE(m_beeps, 1);
}

void tst_WinRestore::replaceOfAVersion3FileUnderTheMasterPassword() {
    // The sample file is under "abc", so the vault's key is set to the same password and the file
    // opens without asking for one.
    Globale::UserPass = Globale::KeyTextOf(QStringLiteral("abc"));
    // 10 is not a page: it opens the window on page 0 with importV3 already set, for a version 3
    // file that needs no typed password.
    WinRestore::Display(RestoreKit::legacy(QStringLiteral("small-seed0.v3")), 10);
    WinRestore* w = WinRestore::existing();
    QCOMPARE(w->Page(), 0);
    QVERIFY(w->importV3);
    w->CheckReplaceAll->setChecked(true);
    w->ButtonOK->click();
    // Replacing takes the file's records as they are: both entries named Alpha stay, and so does
    // the space in front of Bravo, which sorts it first.
    QCOMPARE(RestoreKit::names(), (QStringList{" Bravo", "Alpha", "Alpha"}));
}

void tst_WinRestore::cancelClosesWithoutImportingAndRefills_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("page 0, button") << 0 << false;
    QTest::newRow("page 0, Escape") << 0 << true;
    QTest::newRow("page 1, button") << 1 << false;
    QTest::newRow("page 1, Escape") << 1 << true;
}

// Both ways out, on both pages that have a Cancel button, must end alike: window gone, list
// refilled once, vault unchanged.
void tst_WinRestore::cancelClosesWithoutImportingAndRefills() {
    QFETCH(int, page);
    QFETCH(bool, byEscape);
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), {RestoreKit::element("Cloud")}, "master");
    WinRestore::Display(file, page);
    WinRestore* w = WinRestore::existing();
    if (byEscape)
        press(w, Qt::Key_Escape);
    else
        (page == 0 ? w->ButtonCancel : w->ButtonCancel1)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!WinRestore::existing());
    QCOMPARE(m_kit->refills, 1);
    QCOMPARE(RestoreKit::names(), (QStringList{"Bank", "Mail"}));

    // A later restore gets a fresh window.
    WinRestore::Display(file, 0);
    // The old window is deleted by now, so w is no longer valid and the new one is fetched through
    // existing().
    QVERIFY(!WinRestore::existing()->importV3);
    QVERIFY(!WinRestore::existing()->CheckReplaceAll->isChecked());
}

void tst_WinRestore::escapeOnTheWrongPasswordPageDoesNothing() {
    WinRestore::Display(m_kit->path(QStringLiteral("any")), 1);
    WinRestore* w = WinRestore::existing();
    // Turns to the page directly; no password has been tested.
    w->SelectPage(2);
    press(w, Qt::Key_Escape);
    QCOMPARE(WinRestore::existing(), w);
    QCOMPARE(w->Page(), 2);
    // Closing would have refilled the list, so 0 confirms that Escape did not start a close.
    QCOMPARE(m_kit->refills, 0);
}

void tst_WinRestore::fileNameIsShownOnlyOnTheFirstTwoPages() {
    // The path has folders in it to show that the label keeps only the last part.
    WinRestore::Display(m_kit->path(QStringLiteral("deep/er/backup.bak")), 1);
    WinRestore* w = WinRestore::existing();
    QCOMPARE(w->LabelFileName->text(), QStringLiteral("backup.bak"));
    for (int page : {0, 1, 2, 3}) {
        w->SelectPage(page);
        // Pages 0 and 1 show the name, 2 and 3 hide it. Going through all four in one window also
        // proves that turning the page updates the label.
        QCOMPARE(w->LabelFileName->isVisible(), page < 2);
    }
}

void tst_WinRestore::fileNameReadsInBothAppearances() {
    // The name's grey stands out from the window's background in light, in dark, and
    // after a switch while the window is open.
    Appearance::setDarkForTests(false);
    // Comes after the appearance is forced, here and at the end of the test, so that the colours
    // are set for the look then in force.
    QVColor::Init();
    WinRestore::Display(
        m_kit->backup(QStringLiteral("QVCorvane.corvanedata"), {RestoreKit::element("Cloud")}, "master"), 0);
    WinRestore* w = WinRestore::existing();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The first round reads the window as it was opened, the second after a switch to dark, and
    // the third after switching back, which would reveal a colour left over from dark.
    for (bool dark : {false, true, false}) {
        Appearance::setDarkForTests(dark);
        AppearanceWatcher::Event_AppearanceChanged();
        // Lets the pending repaints happen before the label is read.
        QCoreApplication::processEvents();
        const ContrastKit::Reading shown = ContrastKit::of(*w, *w->LabelFileName);
        // Lightness runs from 0 to 255, and the absolute difference serves dark text on light and
        // light on dark alike. On a background of 236, text at 110 differs by 126 and passes; text
        // at 130 differs by 106 and fails.
        const int contrast = std::abs(shown.strongestPixel.lightness() - shown.background.lightness());
        QVERIFY2(contrast >= 120, qPrintable(QStringLiteral("%1: background %2, text %3 lighter or darker")
                                                 .arg(dark ? "dark" : "light", shown.background.name())
                                                 .arg(contrast)));
    }
    Appearance::setDarkForTests(std::nullopt);
    QVColor::Init();
}

void tst_WinRestore::importThatLostRecordsEndsOnItsNotice_data() {
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("taken");       // of 200 records; -1: about half
    QTest::addColumn<QString>("notice");  // the notice's first line, empty for none
    QTest::addColumn<QString>("unsaved"); // what the main window hears of the save: "failed", "refused" or ""
    // Used where a count would mislead: a cut file does not tell how many records it lost, and
    // with only the sum damaged all 200 are read, so the count would be 0.
    const QString uncounted = QStringLiteral("La sauvegarde est endommagée: des enregistrements peuvent manquer!");
    QTest::newRow("the vault could not be saved") << "save" << 200 << QString() << "failed";
    // The records are in, unsaved: the import did happen, and saving again can't help.
    QTest::newRow("another copy of the program holds the vault") << "refused" << 200 << QString() << "refused";
    QTest::newRow("a backup cut in half") << "cut" << -1 << uncounted << "";
    QTest::newRow("a changed byte in its check sum") << "sum" << 200 << uncounted << "";
    // One record of the 200 is unreadable, so 199 arrive and the notice can give the exact number,
    // 1.
    QTest::newRow("a changed byte in a record")
        << "record" << 199 << QStringLiteral("La sauvegarde est endommagée: 1 enregistrement(s) n'ont pas pu être lus!")
        << "";
}

// An import that could not save the vault, or could not read every record of the
// backup, says so and ends there: no pause, no success page after the notice. The
// notice counts the records that could not be read only where that count is what is
// missing.
void tst_WinRestore::importThatLostRecordsEndsOnItsNotice() {
    QFETCH(QString, trouble);
    QFETCH(int, taken);
    QFETCH(QString, notice);
    QFETCH(QString, unsaved);
    QByteArrayList records;
    // The numbers are padded to three digits, Site 000 to Site 199, which gives the names equal
    // length and keeps the records about the same size. That is why half the file holds about half
    // of them.
    for (int i = 0; i < 200; ++i)
        records << RestoreKit::element(QStringLiteral("Site %1").arg(i, 3, 10, QLatin1Char('0')));
    const QString file = m_kit->backup(QStringLiteral("b.corvanedata"), records, "master");
    QByteArray stored = RestoreKit::readAll(file);
    if (trouble == QLatin1String("cut")) {
        stored.truncate(stored.size() / 2);
    } else if (trouble == QLatin1String("sum")) {
        foreignCharacterAt(stored, 20); // among the check sum's digits
    } else if (trouble == QLatin1String("record")) {
        // Halfway through the file lies well past the check sum, among the records.
        foreignCharacterAt(stored, stored.size() / 2);
    } else if (trouble == QLatin1String("refused")) {
        // A guard that answers false stands for another running copy that holds the vault: the
        // records are taken into memory but not saved.
        Globale::SetSharedDatabaseGuard([] { return false; });
    } else {
        // The folder of the database is gone, as with a volume that went away.
        Globale::DataPath = m_kit->path(QStringLiteral("gone/CorvaneDB"));
    }
    // Written back in every row; for the two rows about saving, the bytes are the same as before.
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(stored);
    f.close();
    ScriptedMessages messages;
    WinRestore::Display(file, 0);
    WinRestore* w = WinRestore::existing();
    w->ButtonOK->click();

    // The 2 are Bank and Mail. The count also holds in the rows where saving fails, because the
    // names reflect the records in memory, not the file on disk.
    const int added = RestoreKit::names().size() - 2;
    // Where the cut falls within a record is not fixed, so 81 to 119 records are accepted in that
    // row; the others must match exactly.
    if (taken < 0)
        QVERIFY2(added > 80 && added < 120, qPrintable(QString::number(added)));
    else
        QCOMPARE(added, taken);
    // The main window's notice and unsaved mark.
    const QStringList heard = unsaved.isEmpty() ? QStringList() : QStringList{unsaved};
    // A failed save is reported to the main window and damage in the backup by a message here, so
    // each row has one or the other, never both.
    QCOMPARE(m_kit->notSaved, heard);
    if (notice.isEmpty()) {
        QVERIFY(messages.shown.isEmpty());
    } else {
        QCOMPARE(messages.shown.size(), 1);
        QCOMPARE(messages.shown.first().title, notice);
        QCOMPARE(messages.shown.first().method, QStringLiteral("Failure"));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(!WinRestore::existing(), "the window stayed open, as after a file that did not open");
    // Only the refill that follows the import happens; a normal merge reaches 3 by way of the
    // success page and the closing.
    QCOMPARE(m_kit->refills, 1);
    QCOMPARE(m_beeps, 0);
}

// The .moc file is included below because a class with Q_OBJECT that is declared in a .cpp file
// needs its generated code in the same unit.
CORVANE_GUI_TEST_MAIN(tst_WinRestore)
#include "tst_WinRestore.moc"
