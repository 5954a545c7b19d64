#include "ui/EditShortcuts.h"

#include "core/Globale.h"
#include "ui/EditMenu.h"
#include "ui/SecretClipboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <optional>

namespace {

// The letter of a key press, lower case whatever Shift says; empty for other keys.
QString letterOf(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('a' + (key - Qt::Key_A)));
    return {};
}

bool isEditingLetter(int key) {
    return key == Qt::Key_V || key == Qt::Key_C || key == Qt::Key_A || key == Qt::Key_D || key == Qt::Key_X;
}

// The letter whose shortcut a desktop copy, cut or paste key (Ctrl+Insert, Shift+Delete,
// Shift+Insert and Ctrl+C, X, V themselves) stands for; empty for other keys.
QString clipboardLetterOf(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy))
        return QStringLiteral("c");
    if (event->matches(QKeySequence::Cut))
        return QStringLiteral("x");
    if (event->matches(QKeySequence::Paste))
        return QStringLiteral("v");
    return {};
}

// Ctrl+Backspace and Ctrl+Delete delete the selection where there is one, else the word
// before or after the caret, as the text area does; the line edit of Qt 6.4 stretches
// the selection from its anchor to a word's edge instead and deletes that. False for
// any other key.
bool wordDeleteKeyOfLine(QLineEdit* line, QKeyEvent* event) {
    const bool forward = event->matches(QKeySequence::DeleteEndOfWord);
    if (!forward && !event->matches(QKeySequence::DeleteStartOfWord))
        return false;
    if (!line->isReadOnly()) {
        if (!line->hasSelectedText())
            forward ? line->cursorWordForward(true) : line->cursorWordBackward(true);
        if (line->hasSelectedText())
            line->del();
    }
    event->accept();
    return true;
}

// The keys whose meaning a masked line edit changes: by word it goes to an end of the
// text, and undo clears the text and redo stops. A secret shown in clear runs them
// through the line edit's own functions, which, unlike its key handler, never offer the
// selection they leave as the desktop's primary selection. False for any other key.
bool wordOrUndoKeyOfSecret(QLineEdit* line, QKeyEvent* event) {
    const bool ltr = line->layoutDirection() == Qt::LeftToRight;
    const auto toNextWord = [line, ltr](bool mark) {
        ltr ? line->cursorWordForward(mark) : line->cursorWordBackward(mark);
    };
    const auto toPreviousWord = [line, ltr](bool mark) {
        ltr ? line->cursorWordBackward(mark) : line->cursorWordForward(mark);
    };
    if (event->matches(QKeySequence::MoveToNextWord) || event->matches(QKeySequence::SelectNextWord)) {
        toNextWord(event->matches(QKeySequence::SelectNextWord));
    } else if (event->matches(QKeySequence::MoveToPreviousWord) || event->matches(QKeySequence::SelectPreviousWord)) {
        toPreviousWord(event->matches(QKeySequence::SelectPreviousWord));
    } else if (event->matches(QKeySequence::Undo)) {
        if (!line->isReadOnly())
            line->undo();
    } else if (event->matches(QKeySequence::Redo)) {
        if (!line->isReadOnly())
            line->redo();
    } else {
        return false;
    }
    event->accept();
    return true;
}

// Ctrl+Home and Ctrl+End, with Shift extending the selection: a line edit does nothing
// with them, though its text is a single line. Here they go to its start and end as
// Home and End do, so a selection is dropped before the next key acts on it. False for
// any other key.
bool documentEndKeyOfLine(QLineEdit* line, QKeyEvent* event) {
    const bool toStart =
        event->matches(QKeySequence::MoveToStartOfDocument) || event->matches(QKeySequence::SelectStartOfDocument);
    const bool toEnd =
        event->matches(QKeySequence::MoveToEndOfDocument) || event->matches(QKeySequence::SelectEndOfDocument);
    if (!toStart && !toEnd)
        return false;
    const bool select =
        event->matches(QKeySequence::SelectStartOfDocument) || event->matches(QKeySequence::SelectEndOfDocument);
    toStart ? line->home(select) : line->end(select);
    event->accept();
    return true;
}

// The clipboard's text, or nothing when it holds none (a picture, say).
std::optional<QString> clipboardText(QClipboard::Mode mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(mode) : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

// The text area keeps line feeds only: a pasted CR LF or lone CR becomes one line feed.
QString withLineFeeds(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

EditShortcuts::Options EditShortcuts::OptionsFor(Role role, std::function<bool()> secret) {
    Options options;
    options.secret = std::move(secret);
    switch (role) {
    case Role::SingleLine:
        break;
    case Role::MultiLine:
        options.singleLine = false;
        break;
    case Role::ReadOnlyArea:
        options.paste = Options::Paste::Off;
        options.cut = false;
        break;
    case Role::PasswordField:
        options.paste = Options::Paste::WholeTextCleaned;
        options.cut = false;
        options.select = false;
        options.copyWhileMasked = false;
        options.secret = [] { return true; };
        break;
    }
    return options;
}

EditShortcuts* EditShortcuts::Install(QWidget* field, Options options) {
    return new EditShortcuts(field, std::move(options));
}

EditShortcuts* EditShortcuts::Install(QWidget* field, Role role, std::function<bool()> secret) {
    return Install(field, OptionsFor(role, std::move(secret)));
}

EditShortcuts::EditShortcuts(QWidget* field, Options options)
    : QObject(field), m_field(field), m_options(std::move(options)) {
    field->installEventFilter(this);
    // A text area's mouse clicks, the right click included, reach its viewport first.
    if (auto* area = qobject_cast<QPlainTextEdit*>(field))
        area->viewport()->installEventFilter(this);
}

bool EditShortcuts::ctrlHeld(Qt::KeyboardModifiers modifiers) const {
    return modifiers.testFlag(Qt::ControlModifier) || (m_options.metaIsCtrl && modifiers.testFlag(Qt::MetaModifier));
}

bool EditShortcuts::Takes(const QKeyEvent& event) const {
    return ctrlHeld(event.modifiers()) || !clipboardLetterOf(&event).isEmpty();
}

QMenu* EditShortcuts::ContextMenu() {
    auto run = [this](const char* key) { return [this, key] { KeyDown(QLatin1String(key), true); }; };
    auto* line = qobject_cast<QLineEdit*>(m_field);
    auto* area = qobject_cast<QPlainTextEdit*>(m_field);
    const bool readOnly = line ? line->isReadOnly() : area ? area->isReadOnly() : true;
    const bool selection = line ? line->hasSelectedText() : area ? area->textCursor().hasSelection() : false;
    const bool empty = line ? line->text().isEmpty() : area ? area->document()->isEmpty() : true;
    const bool masked = line && line->echoMode() != QLineEdit::Normal;
    const bool canEdit = m_options.paste != Options::Paste::Off && !readOnly;

    EditMenu::Entries entries;
    entries.cut = {m_options.cut && canEdit && selection, run("x")};
    entries.copy = {selection && (m_options.copyWhileMasked || !masked), run("c")};
    entries.paste = {canEdit && EditMenu::ClipboardHasText(), run("v")};
    entries.selectAll = {m_options.select && !empty, run("a")};
    return EditMenu::Build(entries, m_field);
}

bool EditShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        // Taken before the field's own menu, which would copy a secret unmarked and paste uncleaned.
        EditMenu::Exec(ContextMenu(), static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (watched != m_field)
        return false;
    auto* line = qobject_cast<QLineEdit*>(m_field);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        return shortcutOverride(static_cast<QKeyEvent*>(event));
    case QEvent::KeyPress:
        return keyPress(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        // The selection paste happens on release; the press starts nothing.
        return line && m_options.middleClickPastes && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    case QEvent::MouseButtonRelease: {
        if (!line)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && isSecret()) {
            // The line edit would offer a selected secret, unmarked, as the primary selection.
            return true;
        }
        if (mouse->button() != Qt::MiddleButton || !m_options.middleClickPastes)
            return false;
        if (m_options.paste != Options::Paste::Off && !line->isReadOnly() &&
            QGuiApplication::clipboard()->supportsSelection()) {
            line->setCursorPosition(line->cursorPositionAt(mouse->position().toPoint()));
            pasteInto(line, QClipboard::Selection);
        }
        return true;
    }
    default:
        return false;
    }
}

bool EditShortcuts::shortcutOverride(QKeyEvent* event) {
    if (!ctrlHeld(event->modifiers()))
        return false;
    if (isEditingLetter(event->key())) {
        // Claimed, so the letter reaches KeyDown instead of a menu shortcut.
        event->accept();
        return true;
    }
    if (m_options.menuShortcutsPass) {
        // Left unclaimed, also by the line edit, which would take Ctrl+E (its end of line
        // on X11) from the menus; a key no menu takes still reaches the field.
        event->ignore();
        return true;
    }
    // The field claims its own editing keys, as it does without this handler.
    return false;
}

bool EditShortcuts::keyPress(QKeyEvent* event) {
    // The desktop's other copy, cut and paste keys go the same way as Ctrl+C, X and V:
    // cleaned, and marked when secret.
    if (const QString letter = clipboardLetterOf(event); !letter.isEmpty())
        return KeyDown(letter, true);
    if (KeyDown(letterOf(event), ctrlHeld(event->modifiers())))
        return true;
    auto* line = qobject_cast<QLineEdit*>(m_field);
    const bool wholeLine = event->matches(QKeySequence::DeleteCompleteLine);
    if (line && (wholeLine || event->matches(QKeySequence::DeleteEndOfLine))) {
        // The line edit would copy what these keys cut (Ctrl+K, Ctrl+U on X11) to the
        // clipboard unmarked, a secret too.
        cutToLineEnd(line, wholeLine);
        return true;
    }
    if (line && (documentEndKeyOfLine(line, event) || wordDeleteKeyOfLine(line, event)))
        return true;
    // Keys the field passes on to its window (Return, Escape, Tab) never touch the selection.
    const int key = event->key();
    const bool passedOn = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                          key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (line && !passedOn && isSecret() && line->echoMode() == QLineEdit::Normal) {
        if (wordOrUndoKeyOfSecret(line, event))
            return true;
        // After a key it handles, the line edit offers a selection shown in clear as
        // the primary selection; masked it offers none. Nothing is drawn in between.
        line->setEchoMode(QLineEdit::Password);
        static_cast<QObject*>(line)->event(event);
        line->setEchoMode(QLineEdit::Normal);
        return event->isAccepted();
    }
    return false;
}

void EditShortcuts::cutToLineEnd(QLineEdit* line, bool wholeLine) {
    if (line->isReadOnly())
        return;
    const int from = wholeLine ? 0 : line->cursorPosition();
    line->setSelection(from, int(line->text().size()) - from);
    // As the line edit's own cut: nothing is copied while the text is masked.
    if (line->hasSelectedText() && line->echoMode() == QLineEdit::Normal)
        SecretClipboard::SetText(line->selectedText(), isSecret());
    line->del();
}

void EditShortcuts::pasteInto(QLineEdit* line, QClipboard::Mode mode) {
    const std::optional<QString> text = clipboardText(mode);
    if (m_options.paste == Options::Paste::CleanedIn) {
        if (text)
            line->insert(Globale::SubClearString(*text, m_options.singleLine));
        return;
    }
    // As the line edit's own paste: an empty clipboard still replaces a selection.
    const QString pasted = text.value_or(QString());
    if (!pasted.isEmpty() || line->hasSelectedText())
        line->insert(pasted);
    const QString cleaned = Globale::SubClearString(line->text(), m_options.singleLine);
    if (cleaned != line->text())
        line->setText(cleaned);
}

bool EditShortcuts::KeyDown(const QString& key, bool ctrl) {
    const QString k = key.toLower();
    static const QString letters = QStringLiteral("vcadx");
    if (!ctrl || k.size() != 1 || !letters.contains(k))
        return false;
    const bool canPaste = m_options.paste != Options::Paste::Off;

    if (auto* line = qobject_cast<QLineEdit*>(m_field)) {
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        if (k == QLatin1String("v") && canPaste) {
            pasteInto(line, QClipboard::Clipboard);
        } else if (k == QLatin1String("c")) {
            // Like the platform's copy, a field that copies nothing while masked.
            if (m_options.copyWhileMasked || line->echoMode() == QLineEdit::Normal)
                SecretClipboard::SetText(line->selectedText(), isSecret());
        } else if (k == QLatin1String("a") && m_options.select) {
            line->selectAll();
        } else if (k == QLatin1String("d") && m_options.select) {
            line->setCursorPosition(0);
            line->deselect();
        } else if (k == QLatin1String("x") && m_options.cut) {
            SecretClipboard::SetText(line->selectedText(), isSecret());
            if (line->hasSelectedText())
                line->del();
            line->setCursorPosition(start);
        }
        return true;
    }

    if (auto* area = qobject_cast<QPlainTextEdit*>(m_field)) {
        QTextCursor cursor = area->textCursor();
        const int start = cursor.selectionStart();
        // The fragment keeps line breaks as line feeds (selectedText would give U+2029).
        const QString selected = cursor.selection().toPlainText();
        if (k == QLatin1String("v") && canPaste) {
            if (const std::optional<QString> text = clipboardText(QClipboard::Clipboard)) {
                const QString cleaned = withLineFeeds(Globale::SubClearString(*text, m_options.singleLine));
                cursor.insertText(cleaned);
                cursor.setPosition(start + int(cleaned.size()));
                area->setTextCursor(cursor);
            }
        } else if (k == QLatin1String("c")) {
            SecretClipboard::SetText(selected, isSecret());
        } else if (k == QLatin1String("a") && m_options.select) {
            area->selectAll();
        } else if (k == QLatin1String("d") && m_options.select) {
            cursor.setPosition(0);
            area->setTextCursor(cursor);
        } else if (k == QLatin1String("x") && m_options.cut) {
            SecretClipboard::SetText(selected, isSecret());
            cursor.removeSelectedText();
            cursor.setPosition(start);
            area->setTextCursor(cursor);
        }
        return true;
    }
    return true;
}
