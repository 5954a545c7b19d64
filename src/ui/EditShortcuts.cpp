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
    // Claiming a Ctrl key press makes it reach KeyDown instead of a menu shortcut.
    if (!ctrlHeld(event->modifiers()))
        return false;
    if (m_options.menuShortcutsPass && !isEditingLetter(event->key())) {
        // Left unclaimed, also by the line edit, which would take its own undo or word keys.
        event->ignore();
        return true;
    }
    event->accept();
    return true;
}

bool EditShortcuts::keyPress(QKeyEvent* event) {
    // The desktop's other copy, cut and paste keys go the same way as Ctrl+C, X and V:
    // cleaned, and marked when secret.
    if (const QString letter = clipboardLetterOf(event); !letter.isEmpty())
        return KeyDown(letter, true);
    if (KeyDown(letterOf(event), ctrlHeld(event->modifiers())))
        return true;
    auto* line = qobject_cast<QLineEdit*>(m_field);
    // Keys the field passes on to its window (Return, Escape, Tab) never touch the selection.
    const int key = event->key();
    const bool passedOn = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
                          key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (line && !passedOn && isSecret() && line->echoMode() == QLineEdit::Normal) {
        // After a key it handles, the line edit offers a selection shown in clear as
        // the primary selection; masked it offers none. Nothing is drawn in between.
        line->setEchoMode(QLineEdit::Password);
        static_cast<QObject*>(line)->event(event);
        line->setEchoMode(QLineEdit::Normal);
        return event->isAccepted();
    }
    return false;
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
    if (!ctrl)
        return false;
    const QString k = key.toLower();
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
