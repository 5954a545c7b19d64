/*
 * Drives a PasswordField through synthetic key clicks, its menu entries and a simulated right
 * click, then compares the field and the clipboard with expected values. Two of the tests are
 * table-driven: a data slot lists rows, and the matching slot builds a new field for each row,
 * sets up the clipboard, text and selection, performs one action and checks the result. The
 * application's clipboard is shared by the tests and outlives each field, so a test that pastes or
 * expects old contents must fill it first. Copying and cutting are also checked for the mark that
 * tells clipboard managers the text is a secret.
 */
#include "TestMain.h"
#include "support/ContextMenuKit.h"

#include "windows/login/PasswordField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

// The editing keys of the password fields: what each combination does to the text,
// the caret, the selection and the clipboard; Ctrl keys other than the field's five
// letters edit as in any masked field.
class tst_PasswordField : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its data by name: the function ending in _data runs first, then
    // the slot of the same name runs once per row. Renaming one without the other breaks the pair.
    void editingKeys_data();
    void editingKeys();
    void copyMarksThePasswordAsSecret();
    void returnRunsItsActionAndGoesOn();
    void menuEntries_data();
    void menuEntries();
    void rightClickOpensTheFieldsOwnMenu();
};

namespace {
// A clipboard that holds a picture and no text.
const QString kPictureOnly = QStringLiteral("<picture>");
// Nothing on the clipboard after the key.
const QString kEmpty = QStringLiteral("<empty>");
} // namespace

// Each row streams its values in the order of the columns below, and Qt Test checks their types at
// run time. A new column therefore needs a value at the same position in every row, and a QFETCH
// in editingKeys().
void tst_PasswordField::editingKeys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed"); // typed after the text is set, so it can be undone
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboard");
    // Keys and modifiers travel as plain ints, hence the int(Qt::Key_V) casts in the rows;
    // editingKeys() turns them back into Qt types.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<int>("expectedCaret");
    QTest::addColumn<QString>("expectedSelection");
    QTest::addColumn<QString>("expectedClipboard");

    const int ctrl = Qt::ControlModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier;
    // The selection of 2 characters from position 2 is "cd". "X Y" takes its place, and the caret
    // ends behind it at 2 + 3 = 5. The clipboard itself keeps its line break, since only the
    // inserted text is cleaned.
    QTest::newRow("paste replaces the selection, a line break becomes a blank")
        << "abcdef"
        << "" << 2 << 2 << "X\nY" << int(Qt::Key_V) << ctrl << "abX Yef" << 5 << ""
        << "X\nY";
    QTest::newRow("paste with Shift as well")
        << "abcdef"
        << "" << 2 << 2 << "X\nY" << int(Qt::Key_V) << (ctrl | shift) << "abX Yef" << 5 << ""
        << "X\nY";
    QTest::newRow("Shift+Insert pastes the same way")
        << "abcdef"
        << "" << 2 << 2 << "X\nY" << int(Qt::Key_Insert) << shift << "abX Yef" << 5 << ""
        << "X\nY";
    QTest::newRow("paste with Meta") << ""
                                     << "" << 0 << 0 << "pw" << int(Qt::Key_V) << meta << "pw" << 2 << ""
                                     << "pw";
    // The caret counts the cleaned text, not the raw clipboard: it starts at 1, "pw" adds 2, so it
    // lands at 3.
    QTest::newRow("paste trims blanks, caret after the last character")
        << "ab"
        << "" << 1 << 0 << "  pw  " << int(Qt::Key_V) << ctrl << "apwb" << 3 << ""
        << "  pw  ";
    // The literal is split before "c" because a hex escape takes in every hex digit that follows;
    // written in one piece, \x03c would be read as a single code.
    QTest::newRow("paste drops tabs and codes 1 to 3") << ""
                                                       << "" << 0 << 0
                                                       << QStringLiteral("a\tb\x01\x02\x03"
                                                                         "c")
                                                       << int(Qt::Key_V) << ctrl << "abc" << 3 << ""
                                                       << QStringLiteral("a\tb\x01\x02\x03"
                                                                         "c");
    // 60 characters plus 7 pasted ones would make 67, so only the first 4, "bcde", go in and "fgh"
    // is dropped. The paste is cut short, not refused.
    QTest::newRow("paste stops at 64 characters") << QString(60, 'a') << "" << 60 << 0 << "bcdefgh" << int(Qt::Key_V)
                                                  << ctrl << (QString(60, 'a') + "bcde") << 64 << ""
                                                  << "bcdefgh";
    // The selection has to survive too: "b" stays selected, with the caret at its end, 1 + 1 = 2.
    QTest::newRow("paste of a picture changes nothing")
        << "abc"
        << "" << 1 << 1 << kPictureOnly << int(Qt::Key_V) << ctrl << "abc" << 2 << "b" << kPictureOnly;
    QTest::newRow("copy puts the selection in clear")
        << "s3cr3t"
        << "" << 0 << 6 << "old" << int(Qt::Key_C) << ctrl << "s3cr3t" << 6 << "s3cr3t"
        << "s3cr3t";
    // With no selection the old clipboard text must not stay behind, where it could be taken for
    // the copied password.
    QTest::newRow("copy of nothing empties the clipboard")
        << "s3cr3t"
        << "" << 3 << 0 << "old" << int(Qt::Key_C) << ctrl << "s3cr3t" << 3 << "" << kEmpty;
    QTest::newRow("select all") << "abcd"
                                << "" << 1 << 0 << "old" << int(Qt::Key_A) << ctrl << "abcd" << 4 << "abcd"
                                << "old";
    QTest::newRow("deselect puts the caret at the start")
        << "abcdef"
        << "" << 2 << 3 << "old" << int(Qt::Key_D) << ctrl << "abcdef" << 0 << ""
        << "old";
    // "bcd" goes to the clipboard, "a" and "ef" close up, and the caret stays at 1, the start of
    // the removed part.
    QTest::newRow("cut removes the part and keeps the caret where it began")
        << "abcdef"
        << "" << 1 << 3 << "old" << int(Qt::Key_X) << ctrl << "aef" << 1 << ""
        << "bcd";
    // Other Ctrl keys edit as in any masked field, which knows no words in its dots.
    QTest::newRow("undo empties the field") << "abc"
                                            << "d" << 4 << 0 << "old" << int(Qt::Key_Z) << ctrl << "" << 0 << ""
                                            << "old";
    QTest::newRow("Ctrl+Left goes to the start")
        << "abcd"
        << "" << 2 << 0 << "old" << int(Qt::Key_Left) << ctrl << "abcd" << 0 << ""
        << "old";
    QTest::newRow("Ctrl+End drops the selection")
        << "abcd"
        << "" << 0 << 2 << "old" << int(Qt::Key_End) << ctrl << "abcd" << 4 << ""
        << "old";
    // The masked text counts as one word, so the deletion runs from the caret at 3 back to 0 and
    // leaves only "d".
    QTest::newRow("Ctrl+Backspace deletes up to the caret")
        << "abcd"
        << "" << 3 << 0 << "old" << int(Qt::Key_Backspace) << ctrl << "d" << 0 << ""
        << "old";
    QTest::newRow("Meta with an arrow moves nothing")
        << "abcd"
        << "" << 2 << 0 << "old" << int(Qt::Key_Left) << meta << "abcd" << 2 << ""
        << "old";
    QTest::newRow("a letter without Ctrl is typed") << "abc"
                                                    << "" << 3 << 0 << "old" << int(Qt::Key_V) << 0 << "abcv" << 4 << ""
                                                    << "old";
}

void tst_PasswordField::editingKeys() {
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboard);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expectedText);
    QFETCH(int, expectedCaret);
    QFETCH(QString, expectedSelection);
    QFETCH(QString, expectedClipboard);

    // The clipboard is filled before the key click because a paste reads it, and because rows that
    // expect "old" prove that the key left it alone.
    QClipboard* board = QGuiApplication::clipboard();
    if (clipboard == kPictureOnly) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        board->setImage(picture);
    } else {
        board->setText(clipboard);
    }

    PasswordField field;
    field.setText(text);
    // setText() clears the undo history, so only these typed characters give Ctrl+Z something to
    // undo. The undo row then expects an empty field rather than "abc", as a masked line edit
    // undoes by clearing the whole line.
    if (!typed.isEmpty())
        QTest::keyClicks(&field, typed);
    // Both setText() and typing leave the caret at the end, so it is placed afterwards.
    // setSelection() puts the caret at the end of the selection, which is why rows that keep their
    // selection expect selStart + selLength.
    if (selLength > 0)
        field.setSelection(selStart, selLength);
    else
        field.setCursorPosition(selStart);

    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(field.text(), expectedText);
    QCOMPARE(field.cursorPosition(), expectedCaret);
    QCOMPARE(field.selectedText(), expectedSelection);
    if (expectedClipboard == kPictureOnly) {
        QVERIFY(board->mimeData()->hasImage());
        QVERIFY(!board->mimeData()->hasText());
    } else if (expectedClipboard == kEmpty) {
        // QString equality treats null and empty alike, so this passes whether the clipboard holds
        // an empty text or none.
        QCOMPARE(board->text(), QString());
    } else {
        QCOMPARE(board->text(), expectedClipboard);
    }
}

void tst_PasswordField::copyMarksThePasswordAsSecret() {
    PasswordField field;
    QCOMPARE(field.echoMode(), QLineEdit::Password);
    QCOMPARE(field.maxLength(), 64);
    field.setText(QStringLiteral("hunter22"));
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_C, Qt::ControlModifier);
    // The clipboard owns this object, so it must not be deleted here, and the pointer may become
    // invalid once the contents change.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QStringLiteral("hunter22"));
    // The format name is the KDE convention by which clipboard managers recognise a password and
    // can keep it out of their history.
    QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));
}

void tst_PasswordField::returnRunsItsActionAndGoesOn() {
    QWidget window;
    auto* field = new PasswordField(&window);
    int actions = 0;
    int returnsSeenByWindow = 0;
    field->setReturnAction([&] { ++actions; });
    // Counts the Return presses that reach the window. Only KeyPress counts, as a click also sends
    // a release, and the type is tested before the cast because other events are no QKeyEvent.
    // Returning false lets the event go on to the window.
    struct Watcher : QObject {
        int* seen;
        explicit Watcher(int* s) : seen(s) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
                ++*seen;
            return false;
        }
    } watcher(&returnsSeenByWindow);
    window.installEventFilter(&watcher);

    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    // Return and the keypad's Enter each ran the action once. The watcher matches Key_Return
    // alone, so the Enter click adds nothing to the window's count below.
    QCOMPARE(actions, 2);
    // Not consumed: the window still gets Return for its default button.
    QCOMPARE(returnsSeenByWindow, 1);

    // With Ctrl held Return runs no action; the window, whose default button answers
    // plain Return only, gets it.
    QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::MetaModifier);
    QCOMPARE(actions, 2);
    // One from the plain Return plus one each from the Ctrl and Meta clicks makes 3, while the
    // action count has stayed at 2.
    QCOMPARE(returnsSeenByWindow, 3);
}

void tst_PasswordField::menuEntries_data() {
    // Which entries the right-click menu enables, and what the chosen one does: the
    // same as its key, so a copy goes out marked as a secret and a paste is cleaned.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboard");
    // Object names of the enabled entries, joined by blanks in menu order; an empty string means
    // that none is enabled. An empty "entry" in the next column means that nothing is triggered.
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expectedClipboard");

    // Holds for an editable field with a selection and text on the clipboard. "select-all" stays
    // enabled even when the whole text is already selected, as in the first row.
    const QString all = "edit-cut edit-copy edit-paste select-all";
    QTest::newRow("copy of the masked password, marked as a secret")
        << false << "hunter22" << 0 << 8 << "old" << all << "edit-copy"
        << "hunter22"
        << "hunter22";
    QTest::newRow("cut") << false << "hunter22" << 0 << 6 << "old" << all << "edit-cut"
                         << "22"
                         << "hunter";
    // " c\td\ne " loses its outer blanks and the tab, and the line break turns into a blank,
    // giving "cd e" after "ab". Without a selection, cut and copy are disabled.
    QTest::newRow("paste is cleaned to one line") << false << "ab" << 2 << 0 << " c\td\ne "
                                                  << "edit-paste select-all"
                                                  << "edit-paste"
                                                  << "abcd e"
                                                  << " c\td\ne ";
    QTest::newRow("select all") << false << "ab" << 1 << 0 << kPictureOnly << "select-all"
                                << "select-all"
                                << "ab" << kPictureOnly;
    QTest::newRow("empty field, picture on the clipboard: nothing to do") << false << "" << 0 << 0 << kPictureOnly << ""
                                                                          << ""
                                                                          << "" << kPictureOnly;
    QTest::newRow("read-only: neither cut nor paste") << true << "hunter22" << 0 << 8 << "old"
                                                      << "edit-copy select-all"
                                                      << ""
                                                      << "hunter22"
                                                      << "old";
}

void tst_PasswordField::menuEntries() {
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, enabled);
    QFETCH(QString, entry);
    QFETCH(QString, expectedText);
    QFETCH(QString, expectedClipboard);

    QClipboard* board = QGuiApplication::clipboard();
    if (clipboard == kPictureOnly)
        board->setImage(QImage(4, 4, QImage::Format_RGB32));
    else
        board->setText(clipboard);
    PasswordField field;
    field.setText(text);
    field.setReadOnly(readOnly);
    field.setCursorPosition(selStart);
    if (selLength > 0)
        field.setSelection(selStart, selLength);

    // The caller owns the returned menu. It is never shown here, so the entries must already be
    // enabled or disabled when ContextMenu() returns; text, read-only state, selection and
    // clipboard are therefore set up before the call.
    const std::unique_ptr<QMenu> menu(field.ContextMenu());
    QStringList names;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            names << action->objectName();
    QCOMPARE(names.join(' '), enabled);

    // The entry must be the object name of an action inside the menu, because the pointer found is
    // used directly.
    if (!entry.isEmpty())
        menu->findChild<QAction*>(entry)->trigger();
    QCOMPARE(field.text(), expectedText);
    // Fetched only after the trigger, since cut and copy replace the clipboard contents.
    const QMimeData* data = board->mimeData();
    if (expectedClipboard == kPictureOnly) {
        QVERIFY(!data->hasText());
    } else {
        QCOMPARE(data->text(), expectedClipboard);
        // Whatever the menu put there is marked; what was there before stays as it was.
        const bool fromMenu = entry == "edit-copy" || entry == "edit-cut";
        // data() returns an empty array for a format that is not there, so the comparison with
        // QByteArray() shows that text set by the test carries no mark.
        QCOMPARE(data->data(QStringLiteral("x-kde-passwordManagerHint")),
                 fromMenu ? QByteArray("secret") : QByteArray());
    }
}

void tst_PasswordField::rightClickOpensTheFieldsOwnMenu() {
    // The outer blanks and the tab show which paste ran: "pw1" comes out only if the entry cleans
    // the text as the paste key does.
    QGuiApplication::clipboard()->setText(QStringLiteral(" pw\t1 "));
    PasswordField field;
    const ContextMenuChoice choice = chooseFromContextMenu(&field, QStringLiteral("edit-paste"));
    QVERIFY2(!choice.menu, "the menu is deleted once closed");
    QCOMPARE(field.text(), QStringLiteral("pw1"));
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file rather
// than in a header.
CORVANE_GUI_TEST_MAIN(tst_PasswordField)
#include "tst_PasswordField.moc"
