/*
 * Masks the field, caps its length and installs an EditShortcuts object that later also builds the
 * context menu; a key press runs the stored return action first, then the line edit's own
 * handling.
 */
#include "windows/login/PasswordField.h"

#include "ui/EditShortcuts.h"

#include <QKeyEvent>

namespace {
constexpr int kMaxLength = 64;
} // namespace

PasswordField::PasswordField(QWidget* parent) : QLineEdit(parent) {
    setEchoMode(QLineEdit::Password);
    setMaxLength(kMaxLength);
    EditShortcuts::Options options;
    options.metaIsCtrl = true;
    options.menuShortcutsPass = true;
    options.middleClickPastes = true;
    options.secret = [] { return true; };
    m_shortcuts = EditShortcuts::Install(this, std::move(options));
}

void PasswordField::setShown(bool shown) {
    setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

QMenu* PasswordField::ContextMenu() {
    return m_shortcuts->ContextMenu();
}

void PasswordField::keyPressEvent(QKeyEvent* e) {
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    // The main key arrives as Key_Return, the keypad's as Key_Enter; an unset action is skipped.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && plain && m_returnAction)
        m_returnAction();
    QLineEdit::keyPressEvent(e);
}
