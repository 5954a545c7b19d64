#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QPushButton;
class QWidget;

// Return and Escape, the same in every window of the program. Return presses the push
// button that has the keyboard focus, whatever its role, since the focus ring is what
// the user sees; only while no push button has the focus does it press the window's
// default button. The default look goes with it, as in the desktop's own dialogs: the
// focused push button wears it while it has the focus, and the default button gets it
// back when the focus leaves the push buttons. Escape presses the window's cancel
// button, or closes a window that has none and may be closed so. A disabled button is
// never pressed, and a key that the focused control uses itself (Return in a text
// area) stays the control's; a list that opens, a check box or a radio button never
// takes Return, whatever the desktop's theme says.
//
//     WindowKeys::Install(this, {.defaultButton = [this] { return ButtonOK; },
//                                .cancelButton = [this] { return ButtonCancel; }});
class WindowKeys : public QObject {
    Q_OBJECT
public:
    struct Roles {
        // The button Return presses while no push button has the focus; asked at each
        // press and each move of the focus, so a window with pages names the shown
        // page's. Empty or nullptr: none.
        std::function<QPushButton*()> defaultButton = {};
        // The button Escape presses, asked the same way. Empty or nullptr: none.
        std::function<QPushButton*()> cancelButton = {};
        // Escape closes the window when there is no cancel button.
        bool escapeCloses = false;
        // Brings the window up to date before Return picks its button, such as a check
        // that still waits for the typing to pause. Empty: nothing to do.
        std::function<void()> beforeReturn = {};
    };

    // Gives window these keys; the returned object belongs to window.
    static WindowKeys* Install(QWidget* window, Roles roles);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowKeys(QWidget* window, Roles roles);
    // The button Return presses now, or nullptr.
    QPushButton* returnButton() const;
    // The push button with the focus when it is on the shown page, else nullptr.
    QPushButton* focusedButton() const;
    // Gives the default look to the button that Return presses now, enabled or not, and
    // takes it from the window's other shown buttons.
    void showReturnButton();
    void pressReturn();
    void pressEscape();
    // A button of this window that the user can press: enabled, and on the shown page.
    bool pressable(const QPushButton* button) const;

    QWidget* m_window;
    Roles m_roles;
    // The focused button that last wore the default look for its focus alone: it gives
    // the look back also when its page is hidden with it.
    QPointer<QPushButton> m_lookByFocus;
};
