/*
 * Turns one key press into the short text its callers compare against. The switch answers the keys
 * with a fixed code first, then come letters held with Ctrl or Meta, and what is left gives Qt's
 * own text, so an earlier rule wins over a later one.
 */
#include "controls/KeyCharacter.h"

#include <QKeyEvent>

namespace KeyCharacter {

QString Of(const QKeyEvent& event, Enter enter) {
    switch (event.key()) {
    case Qt::Key_Left:
        return QString(QChar(28));
    case Qt::Key_Right:
        return QString(QChar(29));
    case Qt::Key_Up:
        return QString(QChar(30));
    case Qt::Key_Down:
        return QString(QChar(31));
    case Qt::Key_Home:
        return QString(QChar(1));
    case Qt::Key_End:
        return QString(QChar(4));
    case Qt::Key_PageUp:
        return QString(QChar(11));
    case Qt::Key_PageDown:
        return QString(QChar(12));
    case Qt::Key_Return:
        return QString(QChar(13));
    case Qt::Key_Enter:
        return QString(QChar(enter == Enter::OwnCode ? 3 : 13));
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Key_Backtab; both directions give 9, so a caller that cares must
    // look at the modifiers.
    case Qt::Key_Backtab:
        return QString(QChar(9));
    case Qt::Key_Backspace:
        return QString(QChar(8));
    case Qt::Key_Delete:
        return QString(QChar(127));
    case Qt::Key_Escape:
        return QString(QChar(27));
    case Qt::Key_Space:
        return QStringLiteral(" ");
    default:
        break;
    }
    // With Ctrl held the key's text is a control character; the letter is what counts.
    if (event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z &&
        (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        // Qt numbers the letter keys in a row: Key_C is 2 past Key_A and gives "c".
        const QChar letter(u'a' + (event.key() - Qt::Key_A));
        return QString(event.modifiers() & Qt::ShiftModifier ? letter.toUpper() : letter);
    }
    return event.text();
}

} // namespace KeyCharacter
