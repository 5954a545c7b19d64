#include "windows/login/PasswordField.h"

#include "core/Globale.h"
#include "ui/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>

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
    // The field's own menu would paste uncleaned text and offer undo of a password.
    setContextMenuPolicy(Qt::NoContextMenu);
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
    case Qt::Key_V: {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        if (data && data->hasText())
            insert(Globale::SubClearString(data->text(), true));
        break;
    }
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
    QLineEdit::keyPressEvent(e);
}
