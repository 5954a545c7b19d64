/*
 * Installs EditShortcuts on real line edits and text areas and checks what its keys do to the
 * text, the caret, the selection and the clipboard. Pastes come from the system clipboard, while a
 * test writer handed to SecretClipboard records the copies in two lists that are emptied before
 * each test and each data row. The table of shortcuts calls KeyDown directly and checks its return
 * value; later tests send key and menu events to the widget, which also proves that the handler
 * sits in the event path.
 */
#include "TestMain.h"

#include "ui/SecretClipboard.h"
#include "windows/record/EditShortcuts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTimer>

// Test table columns store their values by meta type, so the role has to be declared, at global
// scope, before shortcuts_data makes a column of it.
Q_DECLARE_METATYPE(EditShortcuts::Role)

namespace {

// Puts text on the clipboard (a null text: a picture and no text).
void setClipboard(const QString& text) {
    // setMimeData below hands this object over to the clipboard, which deletes it; it must not be
    // deleted or reused here.
    auto* data = new QMimeData;
    // isNull, not isEmpty: a row with "" puts an empty text on the clipboard, while a row with
    // QString() puts the picture there.
    if (text.isNull())
        data->setImageData(QImage(4, 4, QImage::Format_ARGB32));
    else
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

} // namespace

// Fixture for all rows. Its two lists are filled by the writer lambda, not by the tests, so a test
// reads them after the key has been handled.
class tst_EditShortcuts : public QObject {
    Q_OBJECT

    // Every clipboard write of the program, and whether it was marked as a secret.
    QStringList written;
    // Runs parallel to written: entry i belongs to text i, so both must be appended and cleared
    // together.
    QList<bool> secrets;

private slots:
    void initTestCase() {
        // The lambda holds this, so cleanupTestCase has to take it out again before the test
        // object is destroyed.
        SecretClipboard::setWriterForTests([this](const QString& text, bool secret) {
            written << text;
            secrets << secret;
        });
    }
    void cleanupTestCase() { SecretClipboard::setWriterForTests({}); }
    // Qt Test runs this ahead of each data row as well, so a row compares just the writes it
    // caused itself.
    void init() {
        written.clear();
        secrets.clear();
    }

    void shortcuts_data();
    void shortcuts();
    void copyMarksSecretsOfTheField();
    void passwordFieldCleansItsWholeText();
    void passwordFieldCopiesOnlyAsASecret_data();
    void passwordFieldCopiesOnlyAsASecret();
    void typedKeysReachTheHandler();
    void otherClipboardKeysTakeTheSameWay_data();
    void otherClipboardKeysTakeTheSameWay();
    void fieldsOfferNoMenuOfTheirOwn();
};

// Rows for KeyDown called directly. The caret mark stands behind the closing bracket when there is
// a selection: "w[xy]|z" is "wxyz" with 1 to 3 selected and the caret at 3.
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
    // Stands for no write. QStringList{""} in some rows means something else: the writer was
    // called once, with an empty text.
    const QStringList none;
    // Traced: " a\tb\nc " loses its tab and becomes " ab\nc ", the break turns into a space, " ab
    // c ", and trimming the ends leaves "ab c".
    QTest::newRow("paste into one line: tab removed, break to space, trimmed")
        << R::SingleLine << "" << 0 << 0 << " a\tb\nc "
        << "v" << true << true << "ab c|" << none;
    QTest::newRow("paste into the note: break kept, codes removed") << R::MultiLine << "" << 0 << 0 << " a\tb\nc\u0001 "
                                                                    << "v" << true << true << "a\tb\nc|" << none;
    // The pasted text is cleaned by itself, before it is inserted: "  abc  " becomes "abc", and
    // the caret lands at 2 + 3 = 5.
    QTest::newRow("paste at position 2, caret after the letters") << R::SingleLine << "wxyz" << 2 << 0 << "  abc  "
                                                                  << "v" << true << true << "wxabc|yz" << none;
    QTest::newRow("paste over a selection") << R::SingleLine << "wxyz" << 1 << 2 << "ab"
                                            << "v" << true << true << "wab|z" << none;
    // Positions count the break as one character: 2 with length 3 covers "e\nt". The pasted "\r\n"
    // arrives as a single "\n".
    QTest::newRow("paste over a selection in the note") << R::MultiLine << "one\ntwo" << 2 << 3 << "X\r\nY"
                                                        << "v" << true << true << "onX\nY|wo" << none;
    // With Shift held the key arrives as the capital letter, so the comparison has to ignore case.
    QTest::newRow("Shift makes no difference") << R::SingleLine << "" << 0 << 0 << "abc"
                                               << "V" << true << true << "abc|" << none;
    // QString() makes setClipboard offer a picture without text. KeyDown still answers true, which
    // keeps the key from the field's own paste.
    QTest::newRow("picture only: nothing, still consumed")
        << R::SingleLine << "wxyz" << 1 << 0 << QString() << "v" << true << true << "w|xyz" << none;
    // A false return leaves the key to the field, so that a plain "v" can be typed.
    QTest::newRow("without Ctrl: not handled") << R::SingleLine << "wxyz" << 1 << 0 << "abc"
                                               << "v" << false << false << "w|xyz" << none;
    QTest::newRow("copy the selection") << R::SingleLine << "wxyz" << 1 << 2 << ""
                                        << "c" << true << true << "w[xy]|z" << QStringList{"xy"};
    // Copying nothing still reaches the writer, once and with an empty text.
    QTest::newRow("copy with nothing selected") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                                << "c" << true << true << "w|xyz" << QStringList{""};
    QTest::newRow("copy lines of the note") << R::MultiLine << "one\ntwo" << 2 << 3 << ""
                                            << "c" << true << true << "on[e\nt]|wo" << QStringList{"e\nt"};
    QTest::newRow("select all") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                << "a" << true << true << "[wxyz]|" << none;
    // The caret goes to 0, not to either end of the old selection, which was 1 to 3.
    QTest::newRow("deselect: caret to the start, text unchanged") << R::SingleLine << "wxyz" << 1 << 2 << ""
                                                                  << "d" << true << true << "|wxyz" << none;
    QTest::newRow("deselect in the note") << R::MultiLine << "one\ntwo" << 5 << 2 << ""
                                          << "d" << true << true << "|one\ntwo" << none;
    QTest::newRow("cut") << R::SingleLine << "wxyz" << 1 << 2 << ""
                         << "x" << true << true << "w|z" << QStringList{"xy"};
    // As with copy, one empty text is written, and the field keeps its text and caret.
    QTest::newRow("cut with nothing selected") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                               << "x" << true << true << "w|xyz" << QStringList{""};
    QTest::newRow("cut in the note") << R::MultiLine << "one\ntwo" << 2 << 3 << ""
                                     << "x" << true << true << "on|wo" << QStringList{"e\nt"};
    QTest::newRow("other letter: consumed, nothing done") << R::SingleLine << "wxyz" << 1 << 0 << ""
                                                          << "z" << true << true << "w|xyz" << none;
    QTest::newRow("panel note: copy") << R::ReadOnlyArea << "one\ntwo" << 0 << 3 << ""
                                      << "c" << true << true << "[one]|\ntwo" << QStringList{"one"};
    QTest::newRow("panel note: paste does nothing") << R::ReadOnlyArea << "one" << 1 << 0 << "abc"
                                                    << "v" << true << true << "o|ne" << none;
    // Neither the text nor the selection changes, and nothing is written: cut does not fall back
    // to a copy.
    QTest::newRow("panel note: cut does nothing") << R::ReadOnlyArea << "one" << 0 << 2 << ""
                                                  << "x" << true << true << "[on]|e" << none;
    QTest::newRow("panel note: select all") << R::ReadOnlyArea << "one" << 1 << 0 << ""
                                            << "a" << true << true << "[one]|" << none;
}

// Builds the widget that fits the role, sets caret or selection, presses the key through KeyDown
// and then turns text, selection and caret into one string to compare with the row.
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
        // A length of 0 means a caret without a selection, so it is placed explicitly.
        if (!selLength)
            field.setCursorPosition(selStart);
        EditShortcuts* shortcuts = EditShortcuts::Install(&field, role);
        QCOMPARE(shortcuts->KeyDown(key, ctrl), consumed);
        state = field.text();
        // The closing bracket goes in first: inserting "[" earlier would shift the index at which
        // "]" belongs.
        if (field.hasSelectedText()) {
            state.insert(field.selectionStart() + field.selectedText().size(), ']');
            state.insert(field.selectionStart(), '[');
        }
        // The 2 skips both brackets. This is right while the caret stands at the end of the
        // selection, as it does in the rows with a selection left: caret 3 in "w[xy]z" gives index
        // 5.
        state.insert(field.cursorPosition() + (field.hasSelectedText() ? 2 : 0), '|');
    } else {
        QPlainTextEdit area(text);
        // Read-only is set by the test itself, before Install, so the role meets an area in the
        // state it is meant for.
        area.setReadOnly(role == EditShortcuts::Role::ReadOnlyArea);
        QTextCursor c = area.textCursor();
        // The first call sets the anchor and the second moves the caret away from it; in the other
        // order the selection would be lost.
        c.setPosition(selStart);
        c.setPosition(selStart + selLength, QTextCursor::KeepAnchor);
        area.setTextCursor(c);
        EditShortcuts* shortcuts = EditShortcuts::Install(&area, role);
        QCOMPARE(shortcuts->KeyDown(key, ctrl), consumed);
        state = area.toPlainText();
        // textCursor returns a copy, so it has to be fetched again after the key; c still holds
        // the old positions.
        const QTextCursor now = area.textCursor();
        if (now.hasSelection()) {
            state.insert(now.selectionEnd(), ']');
            state.insert(now.selectionStart(), '[');
        }
        state.insert(now.position() + (now.hasSelection() ? 2 : 0), '|');
    }
    QCOMPARE(state, after);
    QCOMPARE(written, copied);
}

// The predicate is asked at each copy and not once at Install: it is captured by reference, flips
// between two copies of the same selection, and the marks must read true, then false.
void tst_EditShortcuts::copyMarksSecretsOfTheField() {
    bool isSecret = true;
    QLineEdit field("pin 1234");
    field.selectAll();
    EditShortcuts* shortcuts =
        EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine, [&] { return isSecret; });
    shortcuts->KeyDown("c", true);
    isSecret = false;
    shortcuts->KeyDown("c", true);
    QCOMPARE(secrets, QList<bool>({true, false}));
}

// For a password field the whole text is cleaned after the paste, not just the pasted part: "
// typed" plus " pass\tword " gives "  typed pass\tword ", and then "typed password". The space in
// the middle survives because it is no longer at an end.
void tst_EditShortcuts::passwordFieldCleansItsWholeText() {
    setClipboard(" pass\tword ");
    QLineEdit field("  typed");
    field.setEchoMode(QLineEdit::Password);
    field.setCursorPosition(7);
    EditShortcuts* shortcuts = EditShortcuts::Install(&field, EditShortcuts::Role::PasswordField);
    QVERIFY(shortcuts->KeyDown("v", true));
    QCOMPARE(field.text(), QStringLiteral("typed password"));
    // These letters are swallowed without touching the text; cut in particular removes nothing
    // from a password field.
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
    // A marker on the system clipboard: if the field's own copy ran, this text would be replaced.
    setClipboard("before");
    QLineEdit field("s3cret");
    field.setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    field.selectAll();
    EditShortcuts* shortcuts = EditShortcuts::Install(&field, EditShortcuts::Role::PasswordField);
    // The key counts as consumed in both rows, also when the masked password yields no copy.
    QVERIFY(shortcuts->KeyDown("c", true));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    QCOMPARE(written, shown ? QStringList{"s3cret"} : QStringList());
    QCOMPARE(secrets, shown ? QList<bool>{true} : QList<bool>());
}

// Sends real key events instead of calling KeyDown. The pointer from Install is not kept, so the
// handler must work without help from its caller.
void tst_EditShortcuts::typedKeysReachTheHandler() {
    setClipboard("a\tb");
    QLineEdit field;
    EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine);
    // The tab missing from the result shows that the handler's cleaning paste answered the key.
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(field.text(), QStringLiteral("ab"));
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&field, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(field.text(), QString());
    QCOMPARE(written, QStringList{"ab"});
    // Ctrl+Z is consumed too: the field's own undo does not bring the text back.
    QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field.text(), QString());
    // Keys without Ctrl still type into the field after the handler is installed.
    QTest::keyClicks(&field, "q");
    QCOMPARE(field.text(), QStringLiteral("q"));
}

// Key and modifiers travel as int, so their Qt types need no column of their own; the test casts
// them back.
void tst_EditShortcuts::otherClipboardKeysTakeTheSameWay_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("copied");
    QTest::newRow("Shift+Delete cuts, marked as a secret")
        << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << "" << QStringList{"pin 1234"};
    QTest::newRow("Ctrl+Insert copies, marked as a secret")
        << int(Qt::Key_Insert) << int(Qt::ControlModifier) << "pin 1234" << QStringList{"pin 1234"};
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
    EditShortcuts::Install(&field, EditShortcuts::Role::SingleLine, [] { return true; });
    // Everything is selected, so the three keys have clearly different results: cut leaves "",
    // copy leaves "pin 1234", paste puts "ab" in its place.
    field.selectAll();
    QTest::keyClick(&field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(field.text(), text);
    QCOMPARE(written, copied);
    // One true for each expected write; for the paste row this is an empty list.
    QCOMPARE(secrets, QList<bool>(copied.size(), true));
    // Nothing reached the desktop's clipboard around the program's own writer.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\tb\n"));
}

void tst_EditShortcuts::fieldsOfferNoMenuOfTheirOwn() {
    QLineEdit line("secret");
    QPlainTextEdit area("note");
    EditShortcuts::Install(&line, EditShortcuts::Role::SingleLine);
    EditShortcuts::Install(&area, EditShortcuts::Role::ReadOnlyArea);
    // A scroll area gets its context menu events through its viewport, so the event goes there and
    // not to the area itself.
    for (QWidget* field : {static_cast<QWidget*>(&line), static_cast<QWidget*>(area.viewport())}) {
        QPointer<QWidget> popup;
        // A menu that opens is recorded and closed, so that the test never waits on it.
        QTimer::singleShot(0, [&] {
            popup = QApplication::activePopupWidget();
            if (popup)
                popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), field->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(field, &event);
        // If no menu opened, the timer has not fired yet. It has to run here, while the popup
        // variable that its lambda refers to still exists.
        QCoreApplication::processEvents();
        QVERIFY2(!popup, qPrintable(field->metaObject()->className()));
    }
}

// The moc output is included below because the Q_OBJECT class is declared in a .cpp file.
CORVANE_GUI_TEST_MAIN(tst_EditShortcuts)
#include "tst_EditShortcuts.moc"
