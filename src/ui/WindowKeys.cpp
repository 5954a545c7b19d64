#include "ui/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace {
// Shift may still be held from a capital letter typed just before; the keypad's Enter
// counts as Return. With Ctrl, Alt or Meta the key is some other command.
bool plainKey(const QKeyEvent* event) {
    return !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// A list that opens, a check box, a radio or a tool button: GNOME's theme has Return press
// them as Space does, so that a list opens or a box toggles where elsewhere the key reaches
// the window and its button. A push button and a list one types into keep their Return.
bool takesReturnAsPress(const QObject* control) {
    if (const auto* list = qobject_cast<const QComboBox*>(control))
        return !list->isEditable();
    return qobject_cast<const QAbstractButton*>(control) && !qobject_cast<const QPushButton*>(control);
}

bool isReturn(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}
} // namespace

WindowKeys* WindowKeys::Install(QWidget* window, Roles roles) {
    return new WindowKeys(window, std::move(roles));
}

WindowKeys::WindowKeys(QWidget* window, Roles roles) : QObject(window), m_window(window), m_roles(std::move(roles)) {
    // The window sees a key only after the focused control has passed it on.
    window->installEventFilter(this);
    // A press moves the focus as well as Tab does, and a page change moves it too. A
    // window that is going away (its children are deleted after it is hidden) is left be.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || now->window() != m_window)
            return;
        // Keys go to the focused control first: one that would take Return for itself is
        // watched while it may have the focus, so that the key stays the window's.
        if (takesReturnAsPress(now))
            now->installEventFilter(this);
        if (m_window->isVisible())
            showReturnButton();
    });
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Show)
        showReturnButton();
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!plainKey(key))
        return false;
    if (watched != m_window) {
        if (!isReturn(key) || !takesReturnAsPress(watched))
            return false;
        pressReturn();
    } else if (isReturn(key)) {
        pressReturn();
    } else if (key->key() == Qt::Key_Escape) {
        pressEscape();
    } else {
        return false;
    }
    key->accept();
    return true;
}

void WindowKeys::pressReturn() {
    if (m_roles.beforeReturn)
        m_roles.beforeReturn();
    if (QPushButton* button = returnButton())
        button->click();
}

bool WindowKeys::pressable(const QPushButton* button) const {
    return button && button->isEnabled() && button->isVisibleTo(m_window);
}

QPushButton* WindowKeys::focusedButton() const {
    // The window's own focus widget: where its keys go, also while it is not active.
    // A button left with the focus on a page no longer shown holds no focus ring.
    auto* focused = qobject_cast<QPushButton*>(m_window->focusWidget());
    return focused && focused->isVisibleTo(m_window) ? focused : nullptr;
}

QPushButton* WindowKeys::returnButton() const {
    if (QPushButton* focused = focusedButton())
        return focused->isEnabled() ? focused : nullptr;
    QPushButton* button = m_roles.defaultButton ? m_roles.defaultButton() : nullptr;
    return pressable(button) ? button : nullptr;
}

void WindowKeys::showReturnButton() {
    QPushButton* focused = focusedButton();
    QPushButton* shown = focused ? focused : m_roles.defaultButton ? m_roles.defaultButton() : nullptr;
    if (m_lookByFocus && m_lookByFocus != shown)
        m_lookByFocus->setDefault(false);
    // Buttons of hidden pages keep their own role for when their page comes back.
    for (QPushButton* button : m_window->findChildren<QPushButton*>()) {
        if (button != shown && button->window() == m_window && button->isVisibleTo(m_window))
            button->setDefault(false);
    }
    if (shown)
        shown->setDefault(true);
    const bool ownRole = m_roles.defaultButton && m_roles.defaultButton() == shown;
    m_lookByFocus = focused && !ownRole ? focused : nullptr;
}

void WindowKeys::pressEscape() {
    if (QPushButton* button = m_roles.cancelButton ? m_roles.cancelButton() : nullptr) {
        if (pressable(button))
            button->click();
        return;
    }
    if (m_roles.escapeCloses)
        m_window->close();
}
