#pragma once

#include <QLineEdit>

#include <functional>

// A masked password field of the login and first-run windows. It does its own editing
// shortcuts: with Ctrl or Meta held, V pastes the clipboard's text cleaned to one line,
// C and X copy and cut the selection (the password in clear, marked as a secret for
// clipboard managers), A selects all, D deselects; every other key with Ctrl or Meta is
// swallowed, so undo and the platform's other shortcuts never reach the field. The
// desktop's Ctrl+Insert, Shift+Delete and Shift+Insert do what C, X and V do.
class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);

    // The editing routine for one key press; true when the press was consumed. The
    // field's key handling calls it; tests may call it with a key and its modifiers.
    bool KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Called for Return or Enter without Ctrl or Meta, before the press goes on to the
    // field's default handling (which leaves it to the window's default button).
    void setReturnAction(std::function<void()> action) { m_returnAction = std::move(action); }

    // Shows the text in clear (true) or masked.
    void setShown(bool shown);

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void()> m_returnAction;
};
