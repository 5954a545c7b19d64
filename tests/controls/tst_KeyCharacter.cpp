/*
 * Checks the string that KeyCharacter::Of makes of a key press, using one table and one test
 * function. Each row supplies the parts of a QKeyEvent, the Enter mode and the expected string.
 * The event is built directly and passed to the function, so no widget or focus is involved.
 */
#include "TestMain.h"

#include "controls/KeyCharacter.h"

#include <QKeyEvent>
#include <QTest>

// Lets the enum travel as a column of test data, which is stored by metatype.
Q_DECLARE_METATYPE(KeyCharacter::Enter)

// The key text the record list and the search field hand their holders: where the two
// differ, only in the keypad's Enter.
class tst_KeyCharacter : public QObject {
    Q_OBJECT
private slots:
    void keyText_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text"); // the text the event carries
        QTest::addColumn<KeyCharacter::Enter>("enter");
        QTest::addColumn<QString>("expected");

        using E = KeyCharacter::Enter;
        // Plain integers to match the int column; keyText turns them back into
        // Qt::KeyboardModifiers.
        const int ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, meta = Qt::MetaModifier;
        // The same event gives character 3 with OwnCode and 13 with AsReturn in the next row, so
        // the mode alone decides.
        QTest::newRow("keypad Enter in the list") << int(Qt::Key_Enter) << 0 << "\r" << E::OwnCode << "\x03";
        QTest::newRow("keypad Enter in the search field") << int(Qt::Key_Enter) << 0 << "\r" << E::AsReturn << "\r";
        QTest::newRow("Return is 13 in both") << int(Qt::Key_Return) << 0 << "\r" << E::OwnCode << "\r";
        QTest::newRow("Backtab is Tab") << int(Qt::Key_Backtab) << shift << "" << E::AsReturn << "\t";
        QTest::newRow("Home") << int(Qt::Key_Home) << 0 << "" << E::AsReturn << "\x01";
        QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << "" << E::OwnCode << "\x0c";
        QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "\x1b" << E::AsReturn << "\x1b";
        QTest::newRow("Space without text is still a blank") << int(Qt::Key_Space) << ctrl << "" << E::OwnCode << " ";
        // The event's text is control character 11, so the letter has to come from the key code,
        // and Shift decides its case.
        QTest::newRow("Ctrl+Shift+K is the capital") << int(Qt::Key_K) << (ctrl | shift) << "\x0b" << E::OwnCode << "K";
        QTest::newRow("Meta+a is the letter") << int(Qt::Key_A) << meta << "" << E::AsReturn << "a";
        QTest::newRow("a typed character is its text")
            << int(Qt::Key_Eacute) << 0 << QString(QChar(0xe9)) << E::AsReturn << QString(QChar(0xe9));
        QTest::newRow("a key without text has none") << int(Qt::Key_F5) << 0 << "" << E::OwnCode << "";
    }
    void keyText() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(KeyCharacter::Enter, enter);
        QFETCH(QString, expected);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QCOMPARE(KeyCharacter::Of(event, enter), expected);
    }
};

CORVANE_GUI_TEST_MAIN(tst_KeyCharacter)
#include "tst_KeyCharacter.moc"
