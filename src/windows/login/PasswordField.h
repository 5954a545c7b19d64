#pragma once

#include <QLineEdit>

#include <functional>

class EditShortcuts;
class QMenu;

// A masked password field of the login and first-run windows, at most 64 characters.
// Its editing shortcuts are the program's own (see EditShortcuts), with the options of
// these windows: Meta stands for Ctrl, the password goes out marked as a secret even
// while masked, the field never offers it as the desktop's primary selection, a middle
// click pastes the primary selection cleaned like Ctrl+V, and Ctrl keys other than the
// editing letters are left to the window's shortcuts before the field edits with them.
class PasswordField : public QLineEdit {
    Q_OBJECT
public:
    explicit PasswordField(QWidget* parent = nullptr);

    // Called for Return or Enter without Ctrl or Meta, before the press goes on to the
    // field's default handling (which leaves it to the window's default button).
    void setReturnAction(std::function<void()> action) { m_returnAction = std::move(action); }

    // Shows the text in clear (true) or masked.
    void setShown(bool shown);

    // The right-click menu for the field as it is now, owned by the caller.
    QMenu* ContextMenu();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    EditShortcuts* m_shortcuts = nullptr;
    std::function<void()> m_returnAction;
};
