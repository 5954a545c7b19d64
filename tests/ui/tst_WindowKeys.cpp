/*
 * Sends keys and mouse presses to a small form and checks which button Return, Enter and Escape
 * press, and that the button drawn as the default is the one that Return presses. Form builds the
 * window, installs the shared keys on it and notes each click by the button's text. A test shows
 * the form, puts the focus in the field, moves it as the row says, sends the key and compares the
 * notes with the expected text. The rows run once for a plain window and once for a dialog.
 */
#include "TestMain.h"

#include "support/KeyboardKit.h"
#include "ui/WindowKeys.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Return and Escape in a window that has the shared keys, as a plain window and as a
// dialog (whose own default-button handling must not win): what the focus ring is on
// when the key comes decides the button, however the focus got there.
class tst_WindowKeys : public QObject {
    Q_OBJECT
private slots:
    void keysPressWhatTheFocusShows_data();
    void keysPressWhatTheFocusShows();
    void escapeWithoutACancelButton_data();
    void escapeWithoutACancelButton();
    void theDefaultLookIsOnTheButtonReturnPresses_data();
    void theDefaultLookIsOnTheButtonReturnPresses();
};

namespace {

// Where the focus is when the key comes, and how it got there. Cancel appears twice because Tab
// and a mouse press are different ways to the same focus, and both must give the same answer.
enum class Focus { Field, BoxClicked, TextArea, CancelByTab, CancelByPress, OkByTab };

// A form of the program's kind: a field, a check box, a multi-line area, Cancel and OK
// (the default button, drawn as such), in that tab order. Cancel has the cancel role
// unless told otherwise.
struct Form {
    // Owns the whole form: the widgets below are its children and are deleted with it, so their
    // pointers are plain ones.
    std::unique_ptr<QWidget> window;
    QLineEdit* field = nullptr;
    QCheckBox* box = nullptr;
    QPlainTextEdit* area = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    // Texts of the clicked buttons in the order of the clicks. The callbacks reach this list and
    // the buttons through the address of the Form, so a Form has to stay where it was built.
    QStringList pressed;

    explicit Form(bool dialog, bool cancelRole = true, bool escapeCloses = false) {
        window.reset(dialog ? new QDialog : new QWidget);
        window->resize(400, 200);
        field = new QLineEdit(window.get());
        field->setGeometry(10, 10, 200, 22);
        box = new QCheckBox(QStringLiteral("Replace"), window.get());
        box->setGeometry(10, 40, 200, 20);
        area = new QPlainTextEdit(window.get());
        area->setGeometry(10, 70, 200, 60);
        // By default the area would take Tab as text, and the focus could not get past it to
        // Cancel and OK.
        area->setTabChangesFocus(true);
        cancel = new QPushButton(QStringLiteral("Cancel"), window.get());
        cancel->setGeometry(180, 160, 100, 22);
        // In a dialog, push buttons are auto-default unless told otherwise, and Qt would then make
        // the focused one the default by itself. With that off, a plain QDialog would answer
        // Return on Cancel by pressing OK, which is the case the shared keys have to win.
        cancel->setAutoDefault(false);
        ok = new QPushButton(QStringLiteral("OK"), window.get());
        ok->setGeometry(290, 160, 100, 22);
        ok->setAutoDefault(false);
        ok->setDefault(true);
        for (QPushButton* b : {cancel, ok})
            QObject::connect(b, &QPushButton::clicked, window.get(), [this, b] { pressed << b->text(); });
        // These functions can be called after the constructor has returned, so cancelRole is
        // captured by value. When it is false the form still has its Cancel button, but the keys
        // are told of none.
        WindowKeys::Install(window.get(), {.defaultButton = [this] { return ok; },
                                           .cancelButton = [this, cancelRole] { return cancelRole ? cancel : nullptr; },
                                           .escapeCloses = escapeCloses});
    }
};

// Keyboard focus needs an active window, so the tests go on only when this returns true. It gives
// false if the window does not become active in time.
bool show(Form& form) {
    form.window->show();
    form.window->activateWindow();
    return QTest::qWaitForWindowActive(form.window.get());
}

} // namespace

void tst_WindowKeys::keysPressWhatTheFocusShows_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<Focus>("focus");
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("pressed");

    const int none = Qt::NoModifier;
    for (const bool dialog : {false, true}) {
        const char* kind = dialog ? "dialog" : "window";
        // The return type is written out because the lambda would otherwise try to return
        // QTestData by value, and the values streamed in must reach the row itself. Tags come out
        // as "dialog: Return in a field".
        const auto row = [kind](const char* name) -> QTestData& { return QTest::addRow("%s: %s", kind, name); };
        // No push button has the focus: the default button answers.
        row("Return in a field") << dialog << Focus::Field << true << int(Qt::Key_Return) << none << "OK";
        // Enter on the keypad arrives with a modifier of its own, so it has to count as plain
        // although its modifiers are not empty.
        row("keypad Enter in a field") << dialog << Focus::Field << true << int(Qt::Key_Enter)
                                       << int(Qt::KeypadModifier) << "OK";
        row("Shift+Return in a field") << dialog << Focus::Field << true << int(Qt::Key_Return)
                                       << int(Qt::ShiftModifier) << "OK";
        row("Return on a clicked check box")
            << dialog << Focus::BoxClicked << true << int(Qt::Key_Return) << none << "OK";
        // An empty text stands for no click at all: joining an empty list gives an empty string.
        row("Return with the default disabled") << dialog << Focus::Field << false << int(Qt::Key_Return) << none << "";
        // A push button has the focus ring: it is the one pressed, never the default.
        row("Return on Cancel reached by Tab")
            << dialog << Focus::CancelByTab << true << int(Qt::Key_Return) << none << "Cancel";
        row("Return on Cancel pressed and slid off")
            << dialog << Focus::CancelByPress << true << int(Qt::Key_Return) << none << "Cancel";
        row("Enter on Cancel") << dialog << Focus::CancelByTab << true << int(Qt::Key_Enter) << int(Qt::KeypadModifier)
                               << "Cancel";
        row("Return on Cancel with the default disabled")
            << dialog << Focus::CancelByTab << false << int(Qt::Key_Return) << none << "Cancel";
        row("Return on OK reached by Tab") << dialog << Focus::OkByTab << true << int(Qt::Key_Return) << none << "OK";
        // Keys that are not plain Return, and a control that uses Return itself.
        row("Ctrl+Return in a field") << dialog << Focus::Field << true << int(Qt::Key_Return)
                                      << int(Qt::ControlModifier) << "";
        row("Return in a text area") << dialog << Focus::TextArea << true << int(Qt::Key_Return) << none << "";
        // Escape presses the cancel button wherever the focus is.
        row("Escape in a field") << dialog << Focus::Field << true << int(Qt::Key_Escape) << none << "Cancel";
        row("Escape on OK") << dialog << Focus::OkByTab << true << int(Qt::Key_Escape) << none << "Cancel";
    }
}

void tst_WindowKeys::keysPressWhatTheFocusShows() {
    QFETCH(bool, dialog);
    QFETCH(Focus, focus);
    QFETCH(bool, okEnabled);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);

    Form form(dialog);
    form.ok->setEnabled(okEnabled);
    QVERIFY(show(form));
    // Gives every row the same start, the first stop of the tab order. The Field rows stay here.
    form.field->setFocus();
    switch (focus) {
    case Focus::Field:
        break;
    case Focus::BoxClicked:
        KeyboardKit::click(form.box);
        // Return in the field presses OK as well, so without this check the row would pass even if
        // the click had not moved the focus.
        QCOMPARE(form.window->focusWidget(), form.box);
        break;
    case Focus::TextArea:
        QVERIFY(KeyboardKit::tabTo(form.area));
        break;
    case Focus::CancelByTab:
        QVERIFY(KeyboardKit::tabTo(form.cancel));
        break;
    case Focus::CancelByPress:
        KeyboardKit::pressAndSlideOff(form.cancel);
        QCOMPARE(form.window->focusWidget(), form.cancel);
        // The press must move the focus without a click. Otherwise the "Cancel" compared below
        // could come from the mouse and not from the key.
        QVERIFY(form.pressed.isEmpty());
        break;
    case Focus::OkByTab:
        QVERIFY(KeyboardKit::tabTo(form.ok));
        break;
    }

    KeyboardKit::press(form.window.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The whole list is compared, so a key that presses twice fails too: "OK,OK" is not "OK".
    QCOMPARE(form.pressed.join(QLatin1Char(',')), pressed);
    // The area must still get its Return: no button is pressed, and a line break is typed.
    if (focus == Focus::TextArea)
        QCOMPARE(form.area->toPlainText(), QStringLiteral("\n"));
}

void tst_WindowKeys::escapeWithoutACancelButton_data() {
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("escapeCloses");
    QTest::newRow("window that Escape closes") << false << true;
    QTest::newRow("dialog that Escape closes") << true << true;
    // A page with nothing to cancel: the dialog's own Escape must not close it either.
    QTest::newRow("window that stays") << false << false;
    QTest::newRow("dialog that stays") << true << false;
}

// Builds the form without a cancel role, so only escapeCloses decides what Escape does.
void tst_WindowKeys::escapeWithoutACancelButton() {
    QFETCH(bool, dialog);
    QFETCH(bool, escapeCloses);
    Form form(dialog, false, escapeCloses);
    QVERIFY(show(form));
    // With the focus on a button, the test also shows that Escape does not press the focused one.
    QVERIFY(KeyboardKit::tabTo(form.ok));
    KeyboardKit::press(form.window.get(), Qt::Key_Escape);
    QCOMPARE(form.window->isVisible(), !escapeCloses);
    // Covers Cancel as well, which is in the form but was not named as the cancel button.
    QVERIFY(form.pressed.isEmpty());
}

void tst_WindowKeys::theDefaultLookIsOnTheButtonReturnPresses_data() {
    // Steps that move the focus as a user does: "tab X" presses Tab until X has it,
    // "press X" presses the button on X and releases it off X.
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("okEnabled");
    // One text serves for both checks, the button that looks like the default and the button that
    // Return presses, so a row cannot let the two differ.
    QTest::addColumn<QString>("looksAndIsPressed");
    for (const bool dialog : {false, true}) {
        const char* kind = dialog ? "dialog" : "window";
        const auto row = [kind, dialog](const char* name, const QStringList& steps, bool okEnabled,
                                        const char* button) {
            QTest::addRow("%s: %s", kind, name) << dialog << steps << okEnabled << QString::fromLatin1(button);
        };
        row("in the field", {}, true, "OK");
        row("Cancel reached by Tab", {"tab cancel"}, true, "Cancel");
        row("Cancel pressed and slid off", {"press cancel"}, true, "Cancel");
        row("OK reached by Tab", {"tab ok"}, true, "OK");
        row("from Cancel by Tab to OK", {"press cancel", "tab ok"}, true, "OK");
        // Tab goes forward only, from Cancel over OK and round to the field, so the default look
        // has to end on OK with the focus on no button.
        row("from Cancel by Tab to the field", {"tab cancel", "tab field"}, true, "OK");
        row("from Cancel by a press in the field", {"press cancel", "press field"}, true, "OK");
        row("from Cancel by a press on the box", {"tab cancel", "press box"}, true, "OK");
        // A disabled default button shows no default look, and Return presses nothing.
        row("in the field, OK disabled", {}, false, "");
        // A focused Cancel takes over the look and the key even when OK is disabled. The next row
        // moves the focus away again, and then no button has either.
        row("Cancel pressed, OK disabled", {"press cancel"}, false, "Cancel");
        row("back from Cancel, OK disabled", {"press cancel", "press field"}, false, "");
    }
}

void tst_WindowKeys::theDefaultLookIsOnTheButtonReturnPresses() {
    QFETCH(bool, dialog);
    QFETCH(QStringList, steps);
    QFETCH(bool, okEnabled);
    QFETCH(QString, looksAndIsPressed);

    Form form(dialog);
    form.ok->setEnabled(okEnabled);
    QVERIFY(show(form));
    form.field->setFocus();
    const QMap<QString, QWidget*> targets{
        {"field", form.field}, {"box", form.box}, {"cancel", form.cancel}, {"ok", form.ok}};
    // A step splits into the action and the target: "press cancel" gives "press" and "cancel". The
    // target must be one of the four names above, as any other gives a null pointer. An action
    // other than "tab" is taken as a press.
    for (const QString& step : std::as_const(steps)) {
        const QStringList parts = step.split(QLatin1Char(' '));
        QWidget* target = targets.value(parts[1]);
        if (parts[0] == QLatin1String("tab"))
            QVERIFY(KeyboardKit::tabTo(target));
        else
            KeyboardKit::pressAndSlideOff(target);
        // Checked after every step, so that a move that misses its target fails here and not later
        // as a wrong button.
        QCOMPARE(form.window->focusWidget(), target);
    }
    // No move may click a button, so that what is noted at the end comes from Return alone.
    QVERIFY(form.pressed.isEmpty());

    QStringList looks;
    for (const QPushButton* b : KeyboardKit::defaultLooking(form.window.get()))
        looks << b->text();
    // Two buttons drawn as the default at once would join to a text with a comma and fail, just as
    // a missing look would.
    QCOMPARE(looks.join(QLatin1Char(',')), looksAndIsPressed);
    KeyboardKit::press(form.window.get(), Qt::Key_Return);
    QCOMPARE(form.pressed.join(QLatin1Char(',')), looksAndIsPressed);
}

CORVANE_GUI_TEST_MAIN(tst_WindowKeys)
#include "tst_WindowKeys.moc"
