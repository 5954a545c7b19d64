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

// The clipboard's text, or nothing when it holds none (a picture, say).
std::optional<QString> clipboardText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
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

EditShortcuts* EditShortcuts::Install(QWidget* field, Role role, std::function<bool()> secret) {
    return new EditShortcuts(field, role, std::move(secret));
}

EditShortcuts::EditShortcuts(QWidget* field, Role role, std::function<bool()> secret)
    : QObject(field), m_field(field), m_role(role), m_secret(std::move(secret)) {
    field->installEventFilter(this);
    // A text area's mouse clicks, the right click included, reach its viewport first.
    if (auto* area = qobject_cast<QPlainTextEdit*>(field))
        area->viewport()->installEventFilter(this);
}

QMenu* EditShortcuts::ContextMenu() {
    auto run = [this](const char* key) { return [this, key] { KeyDown(QLatin1String(key), true); }; };
    EditMenu::Entries entries;
    entries.cut.run = run("x");
    entries.copy.run = run("c");
    entries.paste.run = run("v");
    entries.selectAll.run = run("a");

    auto* line = qobject_cast<QLineEdit*>(m_field);
    auto* area = qobject_cast<QPlainTextEdit*>(m_field);
    const bool readOnly = line ? line->isReadOnly() : area ? area->isReadOnly() : true;
    const bool selection = line ? line->hasSelectedText() : area ? area->textCursor().hasSelection() : false;
    const bool empty = line ? line->text().isEmpty() : area ? area->document()->isEmpty() : true;

    if (m_role == Role::PasswordField) {
        // The shortcuts of a password field only paste, and copy only what is shown in clear.
        entries.paste.enabled = line && !readOnly && EditMenu::ClipboardHasText();
        entries.copy.enabled = line && selection && line->echoMode() == QLineEdit::Normal;
    } else {
        const bool canEdit = m_role != Role::ReadOnlyArea && !readOnly;
        entries.cut.enabled = canEdit && selection;
        entries.copy.enabled = selection;
        entries.paste.enabled = canEdit && EditMenu::ClipboardHasText();
        entries.selectAll.enabled = !empty;
    }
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
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim every Ctrl key press, so that it reaches KeyDown instead of a menu shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers().testFlag(Qt::ControlModifier)) {
            event->accept();
            return true;
        }
        return false;
    }
    auto* line = qobject_cast<QLineEdit*>(m_field);
    if (event->type() == QEvent::MouseButtonRelease && line &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && isSecret()) {
        // The line edit would offer a selected secret, unmarked, as the primary selection.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The desktop's other copy, cut and paste keys (Ctrl+Insert, Shift+Delete,
        // Shift+Insert) go the same way as Ctrl+C, X and V: cleaned, and marked when secret.
        if (key->matches(QKeySequence::Copy))
            return KeyDown(QStringLiteral("c"), true);
        if (key->matches(QKeySequence::Cut))
            return KeyDown(QStringLiteral("x"), true);
        if (key->matches(QKeySequence::Paste))
            return KeyDown(QStringLiteral("v"), true);
        if (KeyDown(letterOf(key), key->modifiers().testFlag(Qt::ControlModifier)))
            return true;
        // Keys the field passes on to its window (Return, Escape, Tab) never touch the selection.
        const bool passedOn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                              key->key() == Qt::Key_Escape || key->key() == Qt::Key_Tab ||
                              key->key() == Qt::Key_Backtab;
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
    return false;
}

bool EditShortcuts::KeyDown(const QString& key, bool ctrl) {
    if (!ctrl)
        return false;
    const QString k = key.toLower();

    if (m_role == Role::PasswordField) {
        auto* line = qobject_cast<QLineEdit*>(m_field);
        if (!line)
            return true;
        if (k == QLatin1String("v")) {
            line->paste();
            line->setText(Globale::SubClearString(line->text(), true));
        } else if (k == QLatin1String("c") && line->echoMode() == QLineEdit::Normal) {
            // Like the platform's copy, nothing while masked; shown in clear, it goes out
            // marked as a secret so that clipboard managers keep no copy.
            SecretClipboard::SetText(line->selectedText(), true);
        }
        return true;
    }

    const bool canEdit = m_role != Role::ReadOnlyArea;
    const bool singleLine = m_role == Role::SingleLine;

    if (auto* line = qobject_cast<QLineEdit*>(m_field)) {
        const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        if (k == QLatin1String("v") && canEdit) {
            if (const std::optional<QString> text = clipboardText()) {
                const QString cleaned = Globale::SubClearString(*text, singleLine);
                line->insert(cleaned);
                line->setCursorPosition(start + int(cleaned.size()));
            }
        } else if (k == QLatin1String("c")) {
            SecretClipboard::SetText(line->selectedText(), isSecret());
        } else if (k == QLatin1String("a")) {
            line->selectAll();
        } else if (k == QLatin1String("d")) {
            line->setCursorPosition(0);
            line->deselect();
        } else if (k == QLatin1String("x") && canEdit) {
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
        if (k == QLatin1String("v") && canEdit) {
            if (const std::optional<QString> text = clipboardText()) {
                const QString cleaned = withLineFeeds(Globale::SubClearString(*text, singleLine));
                cursor.insertText(cleaned);
                cursor.setPosition(start + int(cleaned.size()));
                area->setTextCursor(cursor);
            }
        } else if (k == QLatin1String("c")) {
            SecretClipboard::SetText(selected, isSecret());
        } else if (k == QLatin1String("a")) {
            area->selectAll();
        } else if (k == QLatin1String("d")) {
            cursor.setPosition(0);
            area->setTextCursor(cursor);
        } else if (k == QLatin1String("x") && canEdit) {
            SecretClipboard::SetText(selected, isSecret());
            cursor.removeSelectedText();
            cursor.setPosition(start);
            area->setTextCursor(cursor);
        }
        return true;
    }
    return true;
}
