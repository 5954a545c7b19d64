/*
 * Checks how QVSearchField handles typing, pasting, dropping, shortcuts and its two small buttons,
 * and which events reach its holder. Most tests build a Window, which shows the control and gives
 * it focus, set the starting text, and then attach an EventLog, so that the setup leaves no trace
 * in the log. Input goes to the inner widgets, found by object name; results are read from the
 * control's Value, the log and sometimes rendered pixels. Clipboard and palette are shared by all
 * tests, so a test sets what it needs and one that changes the palette puts it back.
 */
#include "TestMain.h"
#include "support/ContextMenuKit.h"

#include "controls/QVSearchField.h"
#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Records the control's events, in the order they come, as one list of names.
struct EventLog : QVSearchField::Holder {
    // Signals and holder calls share this list, so their order relative to each other can be
    // checked.
    QStringList events;
    QStringList keys;
    // The answer given to the field for a key: true keeps the key from the field, false lets it be
    // typed.
    bool handleKeys = false;

    // Becomes the field's holder as well as a listener to its signals, since keys arrive by a
    // virtual call and the other events as signals. Text set before this point raises nothing in
    // the log.
    explicit EventLog(QVSearchField& f) {
        f.setHolder(this);
        QObject::connect(&f, &QVSearchField::Search, [this] { events << "Search"; });
        QObject::connect(&f, &QVSearchField::Delete, [this] { events << "Delete"; });
        QObject::connect(&f, &QVSearchField::Menu, [this] { events << "Menu"; });
        QObject::connect(&f, &QVSearchField::MouseEnter, [this] { events << "MouseEnter"; });
        QObject::connect(&f, &QVSearchField::MouseExit, [this] { events << "MouseExit"; });
    }
    // Logs first and answers afterwards, so a key shows up whether or not the holder takes it.
    bool QVSearchField_KeyDown(QVSearchField*, const QString& key) override {
        keys << key;
        events << "KeyDown";
        return handleKeys;
    }
};

// The three lookups depend on the object names given inside the control. If one is renamed there,
// findChild returns null and the tests use a null pointer.
QLineEdit* fieldOf(QVSearchField& f) {
    return f.findChild<QLineEdit*>(QStringLiteral("FieldSearch"));
}

QWidget* clearButtonOf(QVSearchField& f) {
    return f.findChild<QWidget*>(QStringLiteral("CanvasDelete"));
}

QWidget* magnifierOf(QVSearchField& f) {
    return f.findChild<QWidget*>(QStringLiteral("CanvasSearch"));
}

// Sends the event straight to the widget, past the window system. The button argument is the one
// that changed and buttons are those held afterwards: left and left for a press, none and left for
// a move, left and none for a release.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// A drop follows a drag enter, as in a real drag, since the target accepts the data there. Both
// events only point to the mime data, which therefore has to outlive them.
void dropText(QWidget* target, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
}

// The pixel of the control's outline on its left edge, drawn over nothing.
QColor outlinePixel(QVSearchField& f) {
    // DrawChildren without the window background leaves untouched pixels transparent, so the
    // sample is the outline's own colour. Row 12 lies half way down, clear of the corners.
    QImage img(f.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    f.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.pixelColor(0, 12);
}

// Equal but for the rounding of a translucent colour stored premultiplied.
bool sameColour(const QColor& a, const QColor& b) {
    // Example: 101 at alpha 128 is stored as 51 and comes back as about 102. The stronger the
    // transparency, the larger this error, hence 2 for the channels and 1 for alpha.
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2 &&
           qAbs(a.alpha() - b.alpha()) <= 1;
}

} // namespace

class tst_QVSearchField : public QObject {
    Q_OBJECT

    // A shown, active window holding one control, so that focus and shortcuts work.
    struct Window {
        QWidget top;
        // Owned by top as its child, so it goes away with the window; a test may also delete it
        // earlier.
        QVSearchField* field;
        Window() {
            auto* layout = new QVBoxLayout(&top);
            field = new QVSearchField(&top);
            layout->addWidget(field);
            top.show();
            top.activateWindow();
            // Focus and shortcuts work only in the active window, so the focus is set after the
            // activation has arrived.
            QVERIFY(QTest::qWaitForWindowActive(&top));
            field->SetFocus();
        }
    };

private slots:
    // Runs once for the whole class, unlike an init. A test that changes the appearance or palette
    // must restore both itself.
    void initTestCase() {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    }

    // The holder is asked before the text changes, so KeyDown precedes Search for each character,
    // and the key arrives as the typed text.
    void typingRaisesOneSearchPerCharacter() {
        Window w;
        EventLog log(*w.field);
        QTest::keyClicks(fieldOf(*w.field), QStringLiteral("ab"));
        QCOMPARE(log.events, QStringList({"KeyDown", "Search", "KeyDown", "Search"}));
        QCOMPARE(log.keys, QStringList({"a", "b"}));
        QCOMPARE(w.field->Value(), QStringLiteral("ab"));
    }

    // The route decides the cleaning: typed and dropped text stays as it is, and the three ways to
    // paste clean the field's whole new text, not just the inserted part.
    void inputReachesTheFieldCleanedByRoute_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");

        // Typing is the field's own: what a key can type stays, spaces included.
        QTest::newRow("typed keeps spaces") << "typed"
                                            << "" << false << " a b "
                                            << " a b ";
        // Pasting cleans the whole text, in the cleaner's multi-line mode.
        QTest::newRow("pasted control codes go") << "pasted"
                                                 << "" << false
                                                 << QString("\x01"
                                                            "ab\x02"
                                                            "c\x03")
                                                 << "abc";
        // Trimming touches the two ends only; the next row shows a tab and a line break inside the
        // text surviving.
        QTest::newRow("pasted ends trimmed") << "pasted"
                                             << "" << false << "  word  "
                                             << "word";
        QTest::newRow("pasted tabs and breaks stay") << "pasted"
                                                     << "" << false << "a\tb\nc"
                                                     << "a\tb\nc";
        // Shows that the old text is cleaned too: \" x\" and \"y\\x01\" join to \" xy\\x01\", and
        // the result loses both its control code and the leading space that was there before the
        // paste.
        QTest::newRow("pasted cleans the old text too") << "pasted"
                                                        << " x" << false << QString("y\x01") << "xy";
        // The selection is replaced first and the cleaning follows, so nothing of the old text is
        // left.
        QTest::newRow("pasted over a selection") << "pasted"
                                                 << "hello" << true
                                                 << QString("\x02"
                                                            "bye")
                                                 << "bye";
        // The joined text is \" xy\\x01 \". A paste by another key, or by the menu in the next
        // row, must not slip past the cleaning that Ctrl+V gets.
        QTest::newRow("Shift+Insert paste is cleaned the same") << "shift-insert"
                                                                << " x" << false << QString("y\x01 ") << "xy";
        QTest::newRow("menu paste is cleaned the same") << "menu"
                                                        << " x" << false << QString("y\x01 ") << "xy";
        // A drop replaces the whole text, as it comes.
        QTest::newRow("dropped replaces") << "dropped"
                                          << "old" << false << "new"
                                          << "new";
        // The control code and both spaces stay, in contrast to a paste of the same text.
        QTest::newRow("dropped is not cleaned") << "dropped"
                                                << "" << false
                                                << QString(" \x01"
                                                           "d ")
                                                << QString(" \x01"
                                                           "d ");
        // Nothing is cut at the line edit's default limit of 32,767 characters.
        const QString longText = QString(40000, QLatin1Char('s')) + QLatin1Char('!');
        // 40,001 characters, past the default limit. The final exclamation mark differs from the
        // rest, so a lost tail would show in the comparison.
        QTest::newRow("long paste kept whole") << "pasted"
                                               << "" << false << longText << longText;
        QTest::newRow("long drop kept whole") << "dropped"
                                              << "" << false << longText << longText;
    }
    void inputReachesTheFieldCleanedByRoute() {
        QFETCH(QString, route);
        QFETCH(QString, before);
        QFETCH(bool, selectAll);
        QFETCH(QString, input);
        QFETCH(QString, after);

        Window w;
        QLineEdit* field = fieldOf(*w.field);
        // Leaves the cursor at the end of the text, which is where the paste rows without a
        // selection expect the input to go.
        w.field->setValue(before);
        if (selectAll)
            field->selectAll();
        // Attached after the starting text is set, so a Search in the log must come from the input
        // itself.
        EventLog log(*w.field);

        if (route == "typed") {
            QTest::keyClicks(field, input);
        } else if (route == "pasted") {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        } else if (route == "shift-insert") {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (route == "menu") {
            QGuiApplication::clipboard()->setText(input);
            // Checks that the menu entry was really found and chosen; without that a missing entry
            // would look like a cleaning fault.
            QVERIFY(chooseFromContextMenu(field, QStringLiteral("edit-paste")).chosen);
        } else {
            dropText(field, input);
        }
        QCOMPARE(w.field->Value(), after);
        // Checked by presence and not by count, because typing raises one Search per character
        // while the other routes insert all at once.
        QVERIFY(log.events.contains("Search"));
        QVERIFY(!log.events.contains("Delete"));
    }

    // Escape has two steps: with text it empties the field and raises Search, and on an empty
    // field it raises Delete. One press never does both.
    void escapeEmptiesThenRaisesDelete() {
        Window w;
        w.field->setValue("abc");
        EventLog log(*w.field);
        QLineEdit* field = fieldOf(*w.field);

        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(w.field->Value(), QString());
        QCOMPARE(log.events, QStringList({"Search"}));

        // Clears the events but not the keys, so the last check covers both presses: Escape is not
        // offered to the holder at all.
        log.events.clear();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(log.events, QStringList({"Delete"}));
        QVERIFY(log.keys.isEmpty());
    }

    // With \"ell\" selected from position 1, the cursor stands at 4. Rows that change nothing must
    // therefore keep 4 and the selection; the others give the new text, cursor, selection and
    // clipboard.
    void ctrlKeysDoOnlyTheFieldsOwnEditing_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("clipboard");

        // The field starts as "hello" with "ell" selected and "clip" on the clipboard.
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Ctrl+C copies") << int(Qt::Key_C) << ctrl << "hello" << 4 << "ell"
                                       << "ell";
        QTest::newRow("Ctrl+X cuts") << int(Qt::Key_X) << ctrl << "ho" << 1 << ""
                                     << "ell";
        QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << ctrl << "hello" << 5 << "hello"
                                            << "clip";
        // Moves the cursor to 0 and drops the selection, without deleting anything.
        QTest::newRow("Ctrl+D goes to the start") << int(Qt::Key_D) << ctrl << "hello" << 0 << ""
                                                  << "clip";
        // \"clip\" replaces \"ell\", which gives \"h\", \"clip\" and \"o\"; the cursor lands
        // behind the pasted part, at 1 + 4 = 5.
        QTest::newRow("Ctrl+Shift+V still pastes")
            << int(Qt::Key_V) << int(ctrl | int(Qt::ShiftModifier)) << "hclipo" << 5 << ""
            << "clip";
        // The field's own Ctrl keys edit as in any line edit.
        QTest::newRow("Ctrl+B does nothing") << int(Qt::Key_B) << ctrl << "hello" << 4 << "ell"
                                             << "clip";
        // With a selection only that is removed, not the word before the cursor, and unlike a cut
        // it leaves the clipboard alone.
        QTest::newRow("Ctrl+Backspace deletes the selection") << int(Qt::Key_Backspace) << ctrl << "ho" << 1 << ""
                                                              << "clip";
        QTest::newRow("Ctrl+Left goes back a word") << int(Qt::Key_Left) << ctrl << "hello" << 0 << ""
                                                    << "clip";
        QTest::newRow("Ctrl+End drops the selection") << int(Qt::Key_End) << ctrl << "hello" << 5 << ""
                                                      << "clip";
        // Meta stands for the Control key, which makes no shortcut: the letter is typed.
        QTest::newRow("Meta+a types") << int(Qt::Key_A) << int(Qt::MetaModifier) << "hao" << 2 << ""
                                      << "clip";
    }
    void ctrlKeysDoOnlyTheFieldsOwnEditing() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, after);
        QFETCH(int, cursor);
        QFETCH(QString, selected);
        QFETCH(QString, clipboard);

        Window w;
        QLineEdit* field = fieldOf(*w.field);
        w.field->setValue("hello");
        field->setSelection(1, 3);
        // A known text on the clipboard, so that copying, cutting and leaving it alone can be told
        // apart.
        QGuiApplication::clipboard()->setText("clip");
        EventLog log(*w.field);

        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(w.field->Value(), after);
        QCOMPARE(field->cursorPosition(), cursor);
        QCOMPARE(field->selectedText(), selected);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // The holder must hear the key in the Meta row and in no other: Ctrl combinations do not
        // go through KeyDown.
        QCOMPARE(log.keys.isEmpty(), !(modifiers & Qt::MetaModifier));
    }

    // Both typed letters, and the selection they replaced, come back with a single undo. The text
    // set by setValue is the state it returns to.
    void ctrlZUndoesWhatWasTyped() {
        Window w;
        QLineEdit* field = fieldOf(*w.field);
        w.field->setValue("hello");
        field->setSelection(1, 3);
        QTest::keyClicks(field, "xy");
        QCOMPARE(w.field->Value(), QStringLiteral("hxyo"));
        // Attached after the typing, so an empty key list says that Ctrl+Z itself was kept from
        // the holder.
        EventLog log(*w.field);

        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.field->Value(), QStringLiteral("hello"));
        QCOMPARE(field->selectedText(), QStringLiteral("ell"));
        QVERIFY(log.keys.isEmpty());
    }

    // Qt offers a key to the focused widget before it triggers a shortcut. The field must claim
    // its own editing keys there and leave the others alone, or the menu would stop working while
    // the field has focus.
    void menuShortcutsWorkExceptTheFieldsOwn_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("menuFires");
        QTest::newRow("Ctrl+S reaches the menu") << int(Qt::Key_S) << true;
        QTest::newRow("Ctrl+N reaches the menu") << int(Qt::Key_N) << true;
        QTest::newRow("Ctrl+C stays in the field") << int(Qt::Key_C) << false;
        QTest::newRow("Ctrl+V stays in the field") << int(Qt::Key_V) << false;
        QTest::newRow("Ctrl+A stays in the field") << int(Qt::Key_A) << false;
    }
    void menuShortcutsWorkExceptTheFieldsOwn() {
        QFETCH(int, key);
        QFETCH(bool, menuFires);
        Window w;
        // Gives the window an action with the very shortcut under test, standing in for a menu
        // entry.
        QAction action(&w.top);
        action.setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key(key)));
        w.top.addAction(&action);
        QSignalSpy fired(&action, &QAction::triggered);

        QTest::keyClick(fieldOf(*w.field), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(fired.count(), menuFires ? 1 : 0);
    }

    // The field is empty, so Escape has to raise Delete here; if the window's shortcut won, the
    // log would be empty and the action would have fired.
    void escapeStaysInTheFieldBeforeAWindowShortcut() {
        Window w;
        QAction cancel(&w.top);
        cancel.setShortcut(Qt::Key_Escape);
        w.top.addAction(&cancel);
        QSignalSpy fired(&cancel, &QAction::triggered);
        EventLog log(*w.field);
        QTest::keyClick(fieldOf(*w.field), Qt::Key_Escape);
        QCOMPARE(fired.count(), 0);
        QCOMPARE(log.events, QStringList({"Delete"}));
    }

    void holderDecidesPlainKeys() {
        Window w;
        EventLog log(*w.field);
        // From here the holder takes each key, so the field must stay empty while the keys still
        // arrive.
        log.handleKeys = true;
        QLineEdit* field = fieldOf(*w.field);
        QTest::keyClicks(field, "xy");
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(w.field->Value(), QString());
        // Keys without text are reported as a control character: the Down key arrives as character
        // 31.
        QCOMPARE(log.keys, QStringList({"x", "y", QString(QChar(31))}));

        // The same field types again as soon as the holder declines, so the answer is asked for
        // per key and not remembered.
        log.handleKeys = false;
        QTest::keyClick(field, Qt::Key_Z);
        QCOMPARE(w.field->Value(), QStringLiteral("z"));
    }

    // The press is always at the centre and only the place of the release varies. Search comes
    // from emptying the text, so the row with an empty field expects Delete alone.
    void clearButtonReleaseDecides_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("release");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("inside with text") << "abc" << QPointF(8, 8) << QStringList({"Search", "Delete"});
        QTest::newRow("inside, empty") << "" << QPointF(8, 8) << QStringList({"Delete"});
        // As with the menu button, coordinate 0 is outside. On a button 16 wide the hit area runs
        // from 1 to 15, which this row, the row with x 16 and the last row pin down.
        QTest::newRow("first column is outside") << "abc" << QPointF(0, 8) << QStringList();
        QTest::newRow("first row is outside") << "abc" << QPointF(8, 0) << QStringList();
        QTest::newRow("right of it") << "abc" << QPointF(16, 8) << QStringList();
        QTest::newRow("last inner pixel") << "abc" << QPointF(15, 15) << QStringList({"Search", "Delete"});
    }
    void clearButtonReleaseDecides() {
        QFETCH(QString, text);
        QFETCH(QPointF, release);
        QFETCH(QStringList, events);
        Window w;
        w.field->setValue(text);
        // Taken away first, so that having focus at the end proves that the clear button gave it
        // back.
        fieldOf(*w.field)->clearFocus();
        EventLog log(*w.field);
        QWidget* clear = clearButtonOf(*w.field);

        sendMouse(clear, QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
        // The move reports the release point while the button is held, as a real drag would.
        sendMouse(clear, QEvent::MouseMove, release, Qt::NoButton, Qt::LeftButton);
        sendMouse(clear, QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(log.events, events);
        // A release outside must change nothing: no event and the same text.
        if (!events.isEmpty()) {
            QCOMPARE(w.field->Value(), QString());
            QVERIFY(fieldOf(*w.field)->hasFocus());
        } else {
            QCOMPARE(w.field->Value(), text);
        }
    }

    void clearButtonShowsWhileTextOrPointer() {
        Window w;
        QWidget* clear = clearButtonOf(*w.field);
        // Renders the clear button alone over transparency, so any alpha at its centre means that
        // something is drawn.
        auto drawn = [clear] {
            QImage img(clear->size(), QImage::Format_ARGB32);
            img.fill(Qt::transparent);
            clear->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
            return img.pixelColor(8, 8).alpha() > 0;
        };
        // Neither text nor pointer yet, so nothing may be drawn.
        QVERIFY(!drawn());
        QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), clear->mapToGlobal(QPointF(8, 8)));
        QCoreApplication::sendEvent(clear, &enter);
        QVERIFY(drawn());

        // A press dragged out hides it again, dragged back in shows it.
        sendMouse(clear, QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
        // x 30 is past the right edge of the 16 pixel button, so the drag counts as out.
        sendMouse(clear, QEvent::MouseMove, QPointF(30, 8), Qt::NoButton, Qt::LeftButton);
        QVERIFY(!drawn());
        sendMouse(clear, QEvent::MouseMove, QPointF(8, 8), Qt::NoButton, Qt::LeftButton);
        QVERIFY(drawn());
        sendMouse(clear, QEvent::MouseMove, QPointF(30, 8), Qt::NoButton, Qt::LeftButton);
        // The button is let go outside, so this drag clears nothing and leaves the pointer state
        // off for the check that follows.
        sendMouse(clear, QEvent::MouseButtonRelease, QPointF(30, 8), Qt::LeftButton, Qt::NoButton);

        // The pointer is no longer over it, so now the text alone has to make it visible.
        w.field->setValue("x");
        QVERIFY(drawn());
    }

    // Menu needs both a menu and an enabled control. Focus is given on press with or without a
    // menu.
    void magnifierPressFocusesAndMaybeRaisesMenu_data() {
        QTest::addColumn<bool>("hasMenu");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("menu");
        QTest::newRow("no menu") << false << true << false;
        QTest::newRow("menu") << true << true << true;
        QTest::newRow("menu, disabled") << true << false << false;
    }
    void magnifierPressFocusesAndMaybeRaisesMenu() {
        QFETCH(bool, hasMenu);
        QFETCH(bool, enabled);
        QFETCH(bool, menu);
        Window w;
        // Without this the focus check at the end would hold from the start, as Window already
        // focuses the field.
        fieldOf(*w.field)->clearFocus();
        w.field->setHasMenu(hasMenu);
        EventLog log(*w.field);
        w.field->setEnabled(enabled);
        // A disabled control gets no mouse events from the platform; send them regardless.
        sendMouse(magnifierOf(*w.field), QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(log.events.contains("Menu"), menu);
        // A disabled widget cannot take focus, so the check makes sense only for an enabled one.
        if (enabled)
            QVERIFY(fieldOf(*w.field)->hasFocus());
    }

    // A holder may close its window from the field's events: the field must not touch
    // itself afterwards. (Search comes from inside the line edit's own text change, as
    // any textChanged does; a holder that closes there must use deleteLater.)
    void deletedByItsOwnEventDoesNotCrash_data() {
        // Each script ends with the event that triggers the deletion, so a row exercises just one
        // path through the control.
        QTest::addColumn<QString>("deleteOn");
        QTest::addColumn<QString>("script");
        QTest::newRow("Delete at Escape in an empty field") << QStringLiteral("Delete") << QStringLiteral("escape");
        QTest::newRow("Delete at the clear button") << QStringLiteral("Delete") << QStringLiteral("clear");
        QTest::newRow("Menu at the magnifier") << QStringLiteral("Menu") << QStringLiteral("magnifier");
        QTest::newRow("MouseEnter") << QStringLiteral("MouseEnter") << QStringLiteral("enter");
        QTest::newRow("MouseExit") << QStringLiteral("MouseExit") << QStringLiteral("leave");
    }
    void deletedByItsOwnEventDoesNotCrash() {
        QFETCH(QString, deleteOn);
        QFETCH(QString, script);
        Window w;
        // Turns null when the control is deleted, while w.field keeps its old address; everything
        // below goes through this pointer.
        QPointer<QVSearchField> field = w.field;
        field->setHasMenu(true);
        if (script == "clear")
            field->setValue(QStringLiteral("abc"));
        // Deletes at once, inside the signal, so the control and its inner widget are gone when
        // the raising code continues.
        const auto kill = [&field] { delete field.data(); };
        // The test object is the connection's context, as the field itself will not outlive the
        // handler.
        if (deleteOn == "Delete")
            connect(field.data(), &QVSearchField::Delete, this, kill);
        else if (deleteOn == "Menu")
            connect(field.data(), &QVSearchField::Menu, this, kill);
        else if (deleteOn == "MouseEnter")
            connect(field.data(), &QVSearchField::MouseEnter, this, kill);
        else if (deleteOn == "MouseExit")
            connect(field.data(), &QVSearchField::MouseExit, this, kill);

        if (script == "escape") {
            QTest::keyClick(fieldOf(*field), Qt::Key_Escape);
        } else if (script == "clear") {
            QWidget* clear = clearButtonOf(*field);
            sendMouse(clear, QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
            // Emptying the text comes first and raises Search; Delete then kills the control while
            // its child, the clear button, is still handling this release.
            sendMouse(clear, QEvent::MouseButtonRelease, QPointF(8, 8), Qt::LeftButton, Qt::NoButton);
        } else if (script == "magnifier") {
            sendMouse(magnifierOf(*field), QEvent::MouseButtonPress, QPointF(8, 8), Qt::LeftButton, Qt::LeftButton);
        } else if (script == "enter") {
            // Sent to the control itself, not to one of its inner widgets, because MouseEnter and
            // MouseExit belong to the whole control.
            QEnterEvent enter(QPointF(8, 8), QPointF(8, 8), field->mapToGlobal(QPointF(8, 8)));
            QCoreApplication::sendEvent(field, &enter);
        } else if (script == "leave") {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(field, &leave);
        }
        // Fails too if the event never came and the control is still alive.
        QVERIFY(!field);
        QTest::qWait(10);
    }

    void addTextAppendsAtTheEnd() {
        Window w;
        QLineEdit* field = fieldOf(*w.field);
        w.field->setValue("abcd");
        // Selects \"bc\". Appending must neither replace the selection nor insert at the cursor:
        // the text becomes \"abcdxy\" with the cursor at 6.
        field->setSelection(1, 2);
        field->clearFocus();
        EventLog log(*w.field);
        w.field->AddText("xy");
        QCOMPARE(w.field->Value(), QStringLiteral("abcdxy"));
        QCOMPARE(field->cursorPosition(), 6);
        QVERIFY(!field->hasSelectedText());
        QVERIFY(field->hasFocus());
        QCOMPARE(log.events, QStringList({"Search"}));
    }

    // Reset does in one call what Escape does in two presses: it empties the text, which raises
    // Search, then raises Delete, and takes the focus.
    void resetRaisesSearchThenDelete() {
        Window w;
        w.field->setValue("abc");
        fieldOf(*w.field)->clearFocus();
        EventLog log(*w.field);
        w.field->Reset();
        QCOMPARE(log.events, QStringList({"Search", "Delete"}));
        QVERIFY(fieldOf(*w.field)->hasFocus());
    }

    // Both setValue and Reset change the text here, and neither may raise Search. Delete is not
    // held back by the disabled state.
    void disabledControlRaisesNoSearch() {
        Window w;
        EventLog log(*w.field);
        w.field->setEnabled(false);
        w.field->setValue("abc");
        w.field->Reset();
        QCOMPARE(log.events, QStringList({"Delete"}));
    }

    void outlineIsFocusRingOnlyWithFocus() {
        // Forces a strong red, so that the focus ring cannot be mistaken for the frame. The
        // palette has to be refilled before it takes effect.
        Appearance::setFocusColorForTests(QColor(255, 0, 0));
        QVColor::Init();
        Window w;
        // Focus may arrive a little after the window does, so this check waits for it.
        QTRY_VERIFY(fieldOf(*w.field)->hasFocus());
        QVERIFY(sameColour(outlinePixel(*w.field), QVColor::focusRing));

        fieldOf(*w.field)->clearFocus();
        QVERIFY(sameColour(outlinePixel(*w.field), QVColor::frame));
        // Restores the normal focus colour and refills the palette, since initTestCase does not
        // run again for the tests that follow.
        Appearance::setFocusColorForTests(std::nullopt);
        QVColor::Init();
    }

    // At width 300 the clear button starts at 278, which leaves 6 pixels to its right. The text
    // field runs from 30 to 275, ending 3 pixels before it.
    void clearButtonFollowsTheWidth() {
        Window w;
        w.field->setFixedWidth(300);
        // The layout applies the new width later, from the event loop, so the geometry may be read
        // only once the width has arrived.
        QTRY_COMPARE(w.field->width(), 300);
        QCOMPARE(clearButtonOf(*w.field)->geometry(), QRect(278, 4, 16, 16));
        QCOMPARE(fieldOf(*w.field)->geometry(), QRect(30, 3, 245, 18));
    }

    // An enter and a leave of the control give one event apiece, with no Search or key event
    // between them.
    void pointerCrossingRaisesEnterAndExit() {
        Window w;
        EventLog log(*w.field);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), w.field->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(w.field, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w.field, &leave);
        QCOMPARE(log.events, QStringList({"MouseEnter", "MouseExit"}));
    }
};

CORVANE_GUI_TEST_MAIN(tst_QVSearchField)
#include "tst_QVSearchField.moc"
