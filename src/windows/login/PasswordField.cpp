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
    // Keys with Ctrl or Meta held never get here: the editing shortcuts take them all.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_returnAction)
        m_returnAction();
    QLineEdit::keyPressEvent(e);
}
