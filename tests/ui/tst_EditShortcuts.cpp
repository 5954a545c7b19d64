/*
 * Checks what EditShortcuts does with clipboard and selection keys, and with the entries of its
 * context menu, on line edits, text areas and password fields. A test puts known content on the
 * clipboard, installs the handler on a field, and drives it by direct KeyDown calls, simulated key
 * presses or menu actions. It then compares the field's text and selection, and what the handler
 * tried to copy. Copies are caught by a recorder put in once through SecretClipboard and emptied
 * before each test row. The real clipboard therefore serves as the source of pastes and, in
 * several tests, as proof that no copy went around that writer.
 */
#include "TestMain.h"
#include "support/ContextMenuKit.h"

#include "ui/EditShortcuts.h"
#include "ui/SecretClipboard.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>

#include <memory>

// QTest keeps table values in a QVariant, so the role has to be a known metatype for addColumn and
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(EditShortcuts::Role)

namespace {

// Puts text on the clipboard (a null text: a picture and no text).
void setClipboard(const QString& text) {
    auto* data = new QMimeData;
    // Null and empty differ here: a row with "" puts an empty text on the clipboard, and only
    // QString() gives the picture.
    if (text.isNull())
        data->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    else
        data->setText(text);
    // The clipboard takes ownership of the data, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
}

// A field of the kind the role is installed on: text, then a selection from selStart
// (only a caret there when selLength is 0). A password field is masked unless shown.
std::unique_ptr<QWidget> makeField(EditShortcuts::Role role, const QString& text, int selStart, int selLength,
                                   bool shown = false) {
    using R = EditShortcuts::Role;
    if (role == R::SingleLine || role == R::PasswordField) {
        auto line = std::make_unique<QLineEdit>(text);
        if (role == R::PasswordField)
            line->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        // With a selection the caret ends up behind it: start 1 and length 2 select positions 1 to
        // 3 and leave the caret at 3.
        line->setCursorPosition(selStart);
        if (selLength)
            line->setSelection(selStart, selLength);
        return line;
    }
    auto area = std::make_unique<QPlainTextEdit>(text);
    // The two area roles use the same widget and differ only in this flag.
    area->setReadOnly(role == R::ReadOnlyArea);
    QTextCursor c = area->textCursor();
    c.setPosition(selStart);
    // The first setPosition moves anchor and caret together; KeepAnchor then moves the caret
    // alone, which spans the selection. With length 0 both stay at selStart.
    c.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
    // textCursor() returned a copy, so the area shows the change only once the cursor is set back.
    area->setTextCursor(c);
    return area;
}

QString textOf(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    // The cast is unchecked: it relies on the field being one of the two kinds makeField builds.
    return static_cast<const QPlainTextEdit*>(field)->toPlainText();
}

QString selectionOf(const QWidget* field) {
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->selectedText();
    // QTextCursor::selectedText() would give U+2029 for a line break. Going through the fragment
    // gives "\n", so a selection can be compared with plain strings such as "e\nt".
    return static_cast<const QPlainTextEdit*>(field)->textCursor().selection().toPlainText();
}

// The names of the menu's enabled entries, in menu order.
QString enabledEntries(const QMenu& menu) {
    QStringList names;
    // Entries are told apart by object name, which does not depend on the menu's wording or
    // language. A menu with nothing enabled gives an empty string.
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isEnabled())
            names << action->objectName();
    return names.join(' ');
}

} // namespace

// Fields are built anew for each row. The two lists below and the desktop's clipboard outlast a
// row, so a test that depends on the clipboard's content sets it first.
class tst_EditShortcuts : public QObject {
    Q_OBJECT

    // Every clipboard write of the program, and whether it was marked as a secret.
    QStringList written;
    // Runs parallel to written: the mark at an index belongs to the text at the same index.
    QList<bool> secrets;

private slots:
    void initTestCase() {
        // The writer holds a pointer to this object and stays in place for the whole run, until
        // cleanupTestCase replaces it.
        SecretClipboard::setWriterForTests([this](const QString& text, bool secret) {
            written << text;
            secrets << secret;
        });
    }
    void cleanupTestCase() { SecretClipboard::setWriterForTests({}); }
    // QTest calls this before each row as well as each test, so a row can compare the whole lists
    // with just its own writes.
    void init() {
        written.clear();
        secrets.clear();
    }

    // QTest runs these slots in the order declared. A slot whose name ends in _data fills the
    // table for the slot named without that ending, so the two names must stay in step.
    void shortcuts_data();
    void shortcuts();
    void copyMarksSecretsOfTheField();
    void passwordFieldCleansItsWholeText();
    void passwordFieldCopiesOnlyAsASecret_data();
    void passwordFieldCopiesOnlyAsASecret();
    void typedKeysReachTheHandler();
    void windowShortcutsGetWhatNoFieldTakes_data();
    void windowShortcutsGetWhatNoFieldTakes();
    void otherClipboardKeysTakeTheSameWay_data();
    void otherClipboardKeysTakeTheSameWay();
    void menuEnablesWhatTheShortcutsWouldDo_data();
    void menuEnablesWhatTheShortcutsWouldDo();
    void menuEntriesTakeTheShortcutsWay_data();
    void menuEntriesTakeTheShortcutsWay();
    void rightClickOpensTheFieldsOwnMenu();
};

void tst_EditShortcuts::shortcuts_data() {
    QTest::addColumn<EditShortcuts::Role>("role");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength"); // 0: caret at selStart
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<bool>("consumed");
    QTest::addColumn<QString>("after"); // text afterwards, "[" "]" around the selection, "|" at the caret
    QTest::addColumn<QStringList>("copied");

    using R = EditShortcuts::Role;
    const QStringList none;
    // " a\tb\nc " loses its tab, giving " ab\nc "; the break becomes a space, giving " ab c ";
    // trimming leaves "ab c".
    QTest::newRow("paste into one line: tab removed, break to space, trimmed")
        << R::SingleLine << "" << 0 << 0 << " a\tb\nc "
        << "v" << true << true << "ab c|" << none;
    // The note keeps its tab as well as its break. Only U+0001 and the blanks at both ends go.
    QTest::newRow("paste into the note: break kept, codes removed") << R::MultiLine << "" << 0 << 0 << " a\tb\nc\u0001 "
                                                                    << "v" << true << true << "a\tb\nc|" << none;
    QTest::newRow("paste at position 2, caret after the letters") << R::SingleLine << "wxyz" << 2 << 0 << "  abc  "
                                                                  << "v" << true << true << "wxabc|yz" << none;
    QTest::newRow("paste over a selection") << R::SingleLine << "wxyz" << 1 << 2 << "ab"
                                            << "v" << true << true << "wab|z" << none;
    // Start 2 and length 3 cover "e\nt", since the break counts as one position. The pasted "\r\n"
    // arrives as a single "\n", so the caret lands at 2 + 3 = 5.
    QTest::newRow("paste over a selection in the note") << R::MultiLine << "one\ntwo" << 2 << 3 << "X\r\nY"
                                                        << "v" << true << true << "onX\nY|wo" << none;
    // A capital letter is what KeyDown gets when Shift is held.
    QTest::newRow("Shift makes no difference") << R::SingleLine << "" << 0 << 0 << "abc"
                                               << "V" << true << true << "abc|" << none;
    // The key counts as consumed although there is no text to insert, so it does not go on to the
    // field's own paste.
    QTest::newRow("picture only: nothing, still consumed")
        << R::SingleLine << "wxyz" << 1 << 0 << QString() << "v" << true << true << "w|xyz" << none;
    QTest::newRow("without Ctrl: not handled") << R::SingleLine << "wxyz" << 1 << 0 << "abc"
                                               << "v" << false << false << "w|xyz" << none;
    QTest::newRow("copy the selection") << R::SingleLine << "wxyz" << 1 << 2 << ""
                                        << "c" << true << true << "w[xy]|z" << QStringList{"xy"};
    // An empty selection still makes one write, of an empty text. That differs from no write at
    // all, which the rows with none expect.
    QTest::newRow("copy with nothing selected") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                                << "c" << true << true << "w|xyz" << QStringList{""};
    QTest::newRow("copy lines of the note") << R::MultiLine << "one\ntwo" << 2 << 3 << ""
                                            << "c" << true << true << "on[e\nt]|wo" << QStringList{"e\nt"};
    QTest::newRow("select all") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                << "a" << true << true << "[wxyz]|" << none;
    // The caret goes to the start of the text, not to either end of the old selection.
    QTest::newRow("deselect: caret to the start, text unchanged") << R::SingleLine << "wxyz" << 1 << 2 << ""
                                                                  << "d" << true << true << "|wxyz" << none;
    QTest::newRow("deselect in the note") << R::MultiLine << "one\ntwo" << 5 << 2 << ""
                                          << "d" << true << true << "|one\ntwo" << none;
    QTest::newRow("cut") << R::SingleLine << "wxyz" << 1 << 2 << ""
                         << "x" << true << true << "w|z" << QStringList{"xy"};
    QTest::newRow("cut with nothing selected") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                               << "x" << true << true << "w|xyz" << QStringList{""};
    QTest::newRow("cut in the note") << R::MultiLine << "one\ntwo" << 2 << 3 << ""
                                     << "x" << true << true << "on|wo" << QStringList{"e\nt"};
    // Ctrl+Z is reported as not consumed, which leaves the field's own undo working.
    QTest::newRow("other letter: left to the field") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                                     << "z" << true << false << "w|xyz" << none;
    QTest::newRow("other letter in the note: left to the area") << R::MultiLine << "one" << 1 << 0 << ""
                                                                << "k" << true << false << "o|ne" << none;
    // A read-only area has nothing to cut, yet the letter is consumed, and neither the text nor
    // the list of writes changes. The capital also covers Shift here.
    QTest::newRow("panel note: cut's letter is still taken") << R::ReadOnlyArea << "one" << 0 << 2 << ""
                                                             << "X" << true << true << "[on]|e" << none;
    QTest::newRow("panel note: copy") << R::ReadOnlyArea << "one\ntwo" << 0 << 3 << ""
                                      << "c" << true << true << "[one]|\ntwo" << QStringList{"one"};
    QTest::newRow("panel note: paste does nothing") << R::ReadOnlyArea << "one" << 1 << 0 << "abc"
                                                    << "v" << true << true << "o|ne" << none;
    // Unlike a cut with nothing selected in an editable field, this makes no write, not even an
    // empty one.
    QTest::newRow("panel note: cut does nothing") << R::ReadOnlyArea << "one" << 0 << 2 << ""
                                                  << "x" << true << true << "[on]|e" << none;
    QTest::newRow("panel note: select all") << R::ReadOnlyArea << "one" << 1 << 0 << ""
                                            << "a" << true << true << "[one]|" << none;
}

void tst_EditShortcuts::shortcuts() {
    QFETCH(EditShortcuts::Role, role);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, key);
    QFETCH(bool, ctrl);
    QFETCH(bool, consumed);
    QFETCH(QString, after);
    QFETCH(QStringList, copied);
    setClipboard(clipboard);

    QString state;
    if (role == EditShortcuts::Role::SingleLine) {
        QLineEdit field(text);
        field.setSelection(selStart, selLength);
        if (!selLength)
            field.setCursorPosition(selStart);
        EditShortcuts* shortcuts = EditShortcuts::Install(&field, role);
        // KeyDown is called directly, so no event, focus or visible window is involved; its return
        // value tells whether the field should still see the key.
        QCOMPARE(shortcuts->KeyDown(key, ctrl), consumed);
        state = field.text();
        if (field.hasSelectedText()) {
            // The closing bracket goes in first, since inserting at the front would shift its
            // index. For "wxyz" with 1 to 3 selected: "wxy]z", then "w[xy]z".
            state.insert(field.selectionStart() + field.selectedText().size(), ']');
            state.insert(field.selectionStart(), '[');
        }
        // The 2 makes up for both brackets, so this holds only while the caret is at the
        // selection's end, as in the rows here. In the example 3 + 2 = 5 gives "w[xy]|z".
        state.insert(field.cursorPosition() + (field.hasSelectedText() ? 2 : 0), '|');
    } else {
        // Both area roles take this branch, with the same notation built from the text cursor
        // instead of the line edit's calls.
        QPlainTextEdit area(text);
        area.setReadOnly(role == EditShortcuts::Role::ReadOnlyArea);
        QTextCursor c = area.textCursor();
        c.setPosition(selStart);
        c.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
        area.setTextCursor(c);
        EditShortcuts* shortcuts = EditShortcuts::Install(&area, role);
        QCOMPARE(shortcuts->KeyDown(key, ctrl), consumed);
        state = area.toPlainText();
        const QTextCursor now = area.textCursor();
        if (now.hasSelection()) {
            state.insert(now.selectionEnd(), ']');
            state.insert(now.selectionStart(), '[');
        }
        state.insert(now.position() + (now.hasSelection() ? 2 : 0), '|');
    }
    QCOMPARE(state, after);
    // Compares the complete list, so an unexpected extra write fails the row as surely as a
    // missing one.
    QCOMPARE(written, copied);
}

void tst_EditShortcuts::copyMarksSecretsOfTheField() {
    bool isSecret = true;
    QLineEdit field("pin 1234");
    field.selectAll();
    // The predicate reads isSecret by reference. Changing it between two copies of the same
    // selection shows that it is asked at each copy, not once when the handler is installed.
    EditShortcuts* shortcuts =
        EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine, [&] { return isSecret; });
    shortcuts->KeyDown("c", true);
    isSecret = false;
    shortcuts->KeyDown("c", true);
    QCOMPARE(secrets, QList<bool>({true, false}));
}

void tst_EditShortcuts::passwordFieldCleansItsWholeText() {
    setClipboard(" pass\tword ");
    QLineEdit field("  typed");
    field.setEchoMode(QLineEdit::Password);
    // Position 7 is the end of "  typed", two blanks and five letters.
    field.setCursorPosition(7);
    EditShortcuts* shortcuts = EditShortcuts::Install(&field, EditShortcuts::Role::PasswordField);
    QVERIFY(shortcuts->KeyDown("v", true));
    // The insert makes "  typed pass\tword ", which is then cleaned as a whole. The leading blanks
    // typed earlier go, and the blank between the words stays; cleaning the pasted part alone
    // would have left "  typedpassword".
    QCOMPARE(field.text(), QStringLiteral("typed password"));
    // Select all, cut and deselect are consumed in a password field, so they don't fall through to
    // the line edit's own handling, and the text stays as it is.
    for (const char* key : {"a", "x", "d"}) {
        QVERIFY(shortcuts->KeyDown(key, true));
        QCOMPARE(field.text(), QStringLiteral("typed password"));
    }
    QVERIFY(!shortcuts->KeyDown("v", false));
}

void tst_EditShortcuts::passwordFieldCopiesOnlyAsASecret_data() {
    QTest::addColumn<bool>("shown");
    QTest::newRow("masked") << false;
    QTest::newRow("shown in clear") << true;
}

void tst_EditShortcuts::passwordFieldCopiesOnlyAsASecret() {
    // A masked password is never copied; one shown in clear goes out marked as a secret,
    // never through the plain clipboard.
    QFETCH(bool, shown);
    // A marker text: finding it unchanged afterwards shows that the copy did not use the desktop's
    // clipboard.
    setClipboard("before");
    QLineEdit field("s3cret");
    field.setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    field.selectAll();
    EditShortcuts* shortcuts = EditShortcuts::Install(&field, EditShortcuts::Role::PasswordField);
    QVERIFY(shortcuts->KeyDown("c", true));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The masked field makes no write at all, not even the empty one that a plain line makes with
    // nothing selected. The key is consumed in both cases.
    QCOMPARE(written, shown ? QStringList{"s3cret"} : QStringList());
    QCOMPARE(secrets, shown ? QList<bool>{true} : QList<bool>());
}

void tst_EditShortcuts::typedKeysReachTheHandler() {
    setClipboard("a\tb");
    QLineEdit field;
    EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine);
    // Goes through Qt's event delivery instead of KeyDown, so it also covers how the handler is
    // attached to the field. Shift is held to show that it changes nothing here either.
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field.text(), QString());
    // One write only: the paste and the select all before the cut record nothing.
    QCOMPARE(written, QStringList{"ab"});
    // Other Ctrl keys are the field's own: its undo brings the cut text back, selected.
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    QCOMPARE(field.selectedText(), QStringLiteral("ab"));
}

void tst_EditShortcuts::windowShortcutsGetWhatNoFieldTakes_data() {
    QTest::addColumn<EditShortcuts::Role>("role");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shortcutRuns");
    using R = EditShortcuts::Role;
    QTest::newRow("one line: its paste letter") << R::SingleLine << int(Qt::Key_V) << false;
    QTest::newRow("one line: its own undo") << R::SingleLine << int(Qt::Key_Z) << false;
    QTest::newRow("one line: a key it has no use for") << R::SingleLine << int(Qt::Key_S) << true;
    QTest::newRow("panel note: its copy letter") << R::ReadOnlyArea << int(Qt::Key_C) << false;
    // The letter is idle in a read-only area but still belongs to the field, so a window shortcut
    // on Ctrl+X does not run from there.
    QTest::newRow("panel note: its cut letter, idle there") << R::ReadOnlyArea << int(Qt::Key_X) << false;
    QTest::newRow("panel note: a key it has no use for") << R::ReadOnlyArea << int(Qt::Key_S) << true;
    QTest::newRow("password: a key it has no use for") << R::PasswordField << int(Qt::Key_S) << true;
}

void tst_EditShortcuts::windowShortcutsGetWhatNoFieldTakes() {
    // The five letters are the field's before any window shortcut, and so are the keys
    // the field edits with; a Ctrl key that means nothing to the field reaches the
    // window's shortcut (the main window's Save from the detail panel's note).
    QFETCH(EditShortcuts::Role, role);
    QFETCH(int, key);
    QFETCH(bool, shortcutRuns);
    QWidget window;
    std::unique_ptr<QWidget> owned = makeField(role, "one two", 7, 0);
    // The window becomes the owner through setParent below, so the unique_ptr gives the field up.
    QWidget* field = owned.release();
    field->setParent(&window);
    EditShortcuts::Install(field, role);
    // Declared after its parent, so it is destroyed first. The other way round the window would
    // delete an object that lives on the stack.
    QAction action(&window);
    action.setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key(key)));
    // Having the window as parent is not enough: a shortcut works only once its action is added to
    // a widget.
    window.addAction(&action);
    int runs = 0;
    connect(&action, &QAction::triggered, [&runs] { ++runs; });
    window.show();
    // A window shortcut runs only while its window is active, so the key must wait for that.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Qt first offers the key to the field as a shortcut override. If the field accepts it, the
    // key stays with the field; otherwise the window's shortcut can run.
    QTest::keyClick(field, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(runs, shortcutRuns ? 1 : 0);
}

void tst_EditShortcuts::otherClipboardKeysTakeTheSameWay_data() {
    QTest::addColumn<int>("key");
    // Key and modifiers travel as plain ints, which need no metatype of their own, and are cast
    // back where the key is pressed.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("Shift+Delete cuts, marked as a secret")
        << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "" << QStringList{"pin 1234"};
    QTest::newRow("Ctrl+Insert copies, marked as a secret")
        << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "pin 1234" << QStringList{"pin 1234"};
    // The whole field is selected, so the paste replaces "pin 1234". "a\tb\n" loses its tab, and
    // the break at the end is trimmed away, leaving "ab".
    QTest::newRow("Shift+Insert pastes cleaned")
        << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << "ab" << QStringList();
}

void tst_EditShortcuts::otherClipboardKeysTakeTheSameWay() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QStringList, copied);
    setClipboard("a\tb\n");
    QLineEdit field("pin 1234");
    // The field counts as secret in each row, so a copy that skipped the handler's marking would
    // show up below.
    EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine, [] { return true; });
    field.selectAll();
    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(field.text(), text);
    QCOMPARE(written, copied);
    // One true mark for each expected write, so an empty list for the paste.
    QCOMPARE(secrets, QList<bool>(copied.size(), true));
    // Nothing reached the desktop's clipboard around the program's own writer.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\n"));
}

void tst_EditShortcuts::menuEnablesWhatTheShortcutsWouldDo_data() {
    QTest::addColumn<EditShortcuts::Role>("role");
    QTest::addColumn<bool>("shown");
    // Reaches line edits only. An area gets its read-only state from its role in makeField, so the
    // value in the area rows has no effect.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboard"); // null: a picture and no text
    QTest::addColumn<QString>("enabled");

    using R = EditShortcuts::Role;
    // Object names in the order the menu shows them; the comparison checks that order too.
    const QString all = "edit-cut edit-copy edit-paste select-all";
    QTest::newRow("one line, selection") << R::SingleLine << false << false << "wxyz" << 1 << 2 << "abc" << all;
    // Cut and copy are disabled without a selection, although their shortcuts are still consumed
    // and write an empty text.
    QTest::newRow("one line, caret only") << R::SingleLine << false << false << "wxyz" << 1 << 0 << "abc"
                                          << "edit-paste select-all";
    // With no text in the field there is nothing to select, and a picture offers nothing to paste,
    // so no entry is left.
    QTest::newRow("one line, empty, picture on the clipboard")
        << R::SingleLine << false << false << "" << 0 << 0 << QString() << "";
    QTest::newRow("one line made read-only") << R::SingleLine << false << true << "wxyz" << 1 << 2 << "abc"
                                             << "edit-copy select-all";
    QTest::newRow("note, selection") << R::MultiLine << false << false << "one\ntwo" << 2 << 3 << "abc" << all;
    QTest::newRow("note, empty") << R::MultiLine << false << false << "" << 0 << 0 << "abc"
                                 << "edit-paste";
    QTest::newRow("panel note, selection") << R::ReadOnlyArea << false << true << "one\ntwo" << 2 << 3 << "abc"
                                           << "edit-copy select-all";
    QTest::newRow("panel note, caret only") << R::ReadOnlyArea << false << true << "one" << 1 << 0 << "abc"
                                            << "select-all";
    // Masked, the field offers neither copy nor cut, whatever is selected. Select all stays off as
    // well, as Ctrl+A does nothing in this role.
    QTest::newRow("password masked, selection") << R::PasswordField << false << false << "s3cret" << 0 << 6 << "abc"
                                                << "edit-paste";
    // Showing the password adds copy alone; cut and select all stay off as they do when it is
    // masked.
    QTest::newRow("password in clear, selection") << R::PasswordField << true << false << "s3cret" << 0 << 6 << "abc"
                                                  << "edit-copy edit-paste";
    QTest::newRow("password in clear, caret only, picture on the clipboard")
        << R::PasswordField << true << false << "s3cret" << 2 << 0 << QString() << "";
}

void tst_EditShortcuts::menuEnablesWhatTheShortcutsWouldDo() {
    QFETCH(EditShortcuts::Role, role);
    QFETCH(bool, shown);
    QFETCH(bool, readOnly);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, enabled);
    // Set before the menu is built, since whether paste is enabled depends on it.
    setClipboard(clipboard);
    std::unique_ptr<QWidget> field = makeField(role, text, selStart, selLength, shown);
    if (auto* line = qobject_cast<QLineEdit*>(field.get()))
        line->setReadOnly(readOnly);
    // The caller owns the menu that ContextMenu returns. Declared after the field, it is also
    // destroyed before it.
    const std::unique_ptr<QMenu> menu(EditShortcuts::Install(field.get(), role)->ContextMenu());
    QCOMPARE(enabledEntries(*menu), enabled);
}

void tst_EditShortcuts::menuEntriesTakeTheShortcutsWay_data() {
    QTest::addColumn<EditShortcuts::Role>("role");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QList<bool>>("marked");

    using R = EditShortcuts::Role;
    const QStringList none;
    const QList<bool> unmarked;
    QTest::newRow("copy of a secret field goes out marked")
        << R::SingleLine << true << "pin 1234" << 0 << 8 << ""
        << "edit-copy"
        << "pin 1234"
        << "pin 1234" << QStringList{"pin 1234"} << QList<bool>{true};
    QTest::newRow("copy of a plain field goes out unmarked") << R::SingleLine << false << "name" << 0 << 4 << ""
                                                             << "edit-copy"
                                                             << "name"
                                                             << "name" << QStringList{"name"} << QList<bool>{false};
    // The first four characters include the blank, and it is still there in the written text:
    // cleaning applies to pastes, not to what is cut.
    QTest::newRow("cut of a secret field goes out marked") << R::SingleLine << true << "pin 1234" << 0 << 4 << ""
                                                           << "edit-cut"
                                                           << "1234"
                                                           << "" << QStringList{"pin "} << QList<bool>{true};
    QTest::newRow("cut in the note") << R::MultiLine << true << "one\ntwo" << 2 << 3 << ""
                                     << "edit-cut"
                                     << "onwo"
                                     << "" << QStringList{"e\nt"} << QList<bool>{true};
    QTest::newRow("copy from the panel note, marked") << R::ReadOnlyArea << true << "one\ntwo" << 0 << 7 << ""
                                                      << "edit-copy"
                                                      << "one\ntwo"
                                                      << "one\ntwo" << QStringList{"one\ntwo"} << QList<bool>{true};
    // The field is secret, yet no mark is expected, because marks come only with writes and a
    // paste makes none.
    QTest::newRow("paste into one line is cleaned") << R::SingleLine << true << "" << 0 << 0 << " a\tb\nc "
                                                    << "edit-paste"
                                                    << "ab c"
                                                    << "" << none << unmarked;
    QTest::newRow("paste into the note keeps line breaks, drops codes")
        << R::MultiLine << true << "" << 0 << 0 << "X\r\nY\u0001"
        << "edit-paste"
        << "X\nY"
        << "" << none << unmarked;
    // The same input and result as the Ctrl+V test of the password field, which shows that both
    // ways lead to the same cleaning.
    QTest::newRow("password field: paste cleans its whole text")
        << R::PasswordField << false << "  typed" << 7 << 0 << " pass\tword "
        << "edit-paste"
        << "typed password"
        << "" << none << unmarked;
    QTest::newRow("select all") << R::MultiLine << false << "one\ntwo" << 1 << 0 << ""
                                << "select-all"
                                << "one\ntwo"
                                << "one\ntwo" << none << unmarked;
}

void tst_EditShortcuts::menuEntriesTakeTheShortcutsWay() {
    QFETCH(EditShortcuts::Role, role);
    QFETCH(bool, secret);
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, clipboard);
    QFETCH(QString, entry);
    QFETCH(QString, after);
    QFETCH(QString, selected);
    QFETCH(QStringList, copied);
    QFETCH(QList<bool>, marked);
    setClipboard(clipboard);
    // The shown argument is left out, so a password row here works on a masked field.
    std::unique_ptr<QWidget> field = makeField(role, text, selStart, selLength);
    EditShortcuts* shortcuts = EditShortcuts::Install(field.get(), role, [secret] { return secret; });
    const std::unique_ptr<QMenu> menu(shortcuts->ContextMenu());
    // Works only while each action is a child of the menu and carries its object name.
    QAction* action = menu->findChild<QAction*>(entry);
    // Triggering a disabled action does nothing, so without this check a wrongly disabled entry
    // would show up only as a puzzling difference in the text below.
    QVERIFY(action && action->isEnabled());
    action->trigger();
    QCOMPARE(textOf(field.get()), after);
    QCOMPARE(selectionOf(field.get()), selected);
    QCOMPARE(written, copied);
    QCOMPARE(secrets, marked);
    // Nothing went to the desktop's clipboard around the program's own writer.
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
}

void tst_EditShortcuts::rightClickOpensTheFieldsOwnMenu() {
    // A right click on a line or on the note's viewport opens our menu (Qt's own has an
    // undo entry and no named actions), and its paste goes through the cleaner.
    QLineEdit line;
    QPlainTextEdit area;
    EditShortcuts::Install(&line, EditShortcuts::Role::SingleLine);
    EditShortcuts::Install(&area, EditShortcuts::Role::MultiLine);
    // A QPlainTextEdit is a scroll area, and mouse events over its text reach the viewport, not
    // the area itself. The cast gives both list elements the same type.
    for (QWidget* target : {static_cast<QWidget*>(&line), area.viewport()}) {
        // U+0001 is the trace of the cleaner: an entry that bypassed it would not be expected to
        // give "xy".
        setClipboard("x\u0001y");
        const ContextMenuChoice choice = chooseFromContextMenu(target, QStringLiteral("edit-paste"));
        QVERIFY2(!choice.menu, "the menu is deleted once closed");
    }
    // Each field was the target once, so each holds a single paste.
    QCOMPARE(line.text(), QStringLiteral("xy"));
    QCOMPARE(area.toPlainText(), QStringLiteral("xy"));
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it, as the next line does.
CORVANE_GUI_TEST_MAIN(tst_EditShortcuts)
#include "tst_EditShortcuts.moc"
