#include "windows/login/PasswordField.h"

#include "core/Globale.h"
#include "ui/EditMenu.h"
#include "ui/SecretClipboard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

namespace {
constexpr int kMaxLength = 64;

bool shortcutHeld(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

bool isEditingLetter(int key) {
    return key == Qt::Key_V || key == Qt::Key_C || key == Qt::Key_A || key == Qt::Key_D || key == Qt::Key_X;
}
} // namespace

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setMaxLength(kMaxLength);
}

void PasswordField::setShown(bool shown) {
    setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

bool PasswordField::KeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (!shortcutHeld(modifiers)) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_returnAction)
            m_returnAction();
        return false;
    }
    switch (key) {
    case Qt::Key_V:
        pasteCleaned(QClipboard::Clipboard);
        break;
    case Qt::Key_C:
        SecretClipboard::SetText(selectedText(), true);
        break;
    case Qt::Key_A:
        selectAll();
        break;
    case Qt::Key_D:
        deselect();
        setCursorPosition(0);
        break;
    case Qt::Key_X:
        if (hasSelectedText()) {
            const int start = selectionStart();
            SecretClipboard::SetText(selectedText(), true);
            del();
            setCursorPosition(start);
        } else {
            SecretClipboard::SetText(QString(), true);
        }
        break;
    default:
        break;
    }
    return true;
}

void PasswordField::pasteCleaned(QClipboard::Mode mode) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard ? clipboard->mimeData(mode) : nullptr;
    if (data && data->hasText())
        insert(Globale::SubClearString(data->text(), true));
}

QMenu* PasswordField::ContextMenu() {
    auto run = [this](int key) { return [this, key] { KeyDown(key, Qt::ControlModifier); }; };
    // Like Ctrl+C and Ctrl+X, the menu copies the password even while it is masked: the
    // copy always goes out marked as a secret.
    const bool selection = hasSelectedText();
    EditMenu::Entries entries;
    entries.cut = {selection && !isReadOnly(), run(Qt::Key_X)};
    entries.copy = {selection, run(Qt::Key_C)};
    entries.paste = {!isReadOnly() && EditMenu::ClipboardHasText(), run(Qt::Key_V)};
    entries.selectAll = {!text().isEmpty(), run(Qt::Key_A)};
    return EditMenu::Build(entries, this);
}

void PasswordField::contextMenuEvent(QContextMenuEvent* e) {
    // Qt's own menu would paste uncleaned text, copy unmarked and offer undo of a password.
    EditMenu::Exec(ContextMenu(), e->globalPos());
    e->accept();
}

bool PasswordField::event(QEvent* e) {
    // The five editing letters must reach the field even where a window or menu
    // claims the same combination as a shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (shortcutHeld(key->modifiers()) && isEditingLetter(key->key())) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void PasswordField::keyPressEvent(QKeyEvent* e) {
    // The desktop's other copy, cut and paste keys (Ctrl+Insert, Shift+Delete,
    // Shift+Insert) do what Ctrl+C, X and V do, so no paste goes in uncleaned.
    const std::pair<QKeySequence::StandardKey, int> standard[] = {
        {QKeySequence::Copy, Qt::Key_C}, {QKeySequence::Cut, Qt::Key_X}, {QKeySequence::Paste, Qt::Key_V}};
    for (const auto& [sequence, letter] : standard) {
        if (e->matches(sequence)) {
            KeyDown(letter, Qt::ControlModifier);
            e->accept();
            return;
        }
    }
    if (KeyDown(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // After every key it handles, the line edit offers a selection shown in clear as the
    // primary selection. It offers none while masked, so it is masked for the length of
    // the key's handling; nothing is drawn in between.
    const bool shown = echoMode() == QLineEdit::Normal;
    if (shown)
        setEchoMode(QLineEdit::Password);
    QLineEdit::keyPressEvent(e);
    if (shown)
        setEchoMode(QLineEdit::Normal);
}

void PasswordField::mouseReleaseEvent(QMouseEvent* e) {
    // The line edit would offer a password shown in clear as the primary selection,
    // unmarked and never cleared, at the end of every selecting drag or double click,
    // and paste the primary selection uncleaned on a middle click. Neither happens here:
    // the selection stays in the field and a middle click pastes like Ctrl+V.
    if (e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    if (e->button() == Qt::MiddleButton) {
        if (!isReadOnly() && QGuiApplication::clipboard()->supportsSelection()) {
            deselect();
            pasteCleaned(QClipboard::Selection);
        }
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}
