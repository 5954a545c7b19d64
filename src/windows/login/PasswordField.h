#pragma once

#include <QClipboard>
#include <QLineEdit>

#include <functional>

class QMenu;

// A masked password field of the login and first-run windows. It does its own editing
// shortcuts: with Ctrl or Meta held, V pastes the clipboard's text cleaned to one line,
// C and X copy and cut the selection (the password in clear, marked as a secret for
// clipboard managers), A selects all, D deselects; every other key with Ctrl or Meta is
// swallowed, so undo and the platform's other shortcuts never reach the field. The
// desktop's Ctrl+Insert, Shift+Delete and Shift+Insert do what C, X and V do. The
// right-click menu's Cut, Copy, Paste and Select All run the same routine. The field
// never offers its text as the desktop's primary selection; a middle click pastes the
// primary selection cleaned, like Ctrl+V.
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

    // The right-click menu for the field as it is now, owned by the caller.
    QMenu* ContextMenu();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pasteCleaned(QClipboard::Mode mode);

    std::function<void()> m_returnAction;
};
