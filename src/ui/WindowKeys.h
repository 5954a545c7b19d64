#pragma once

#include <QObject>

#include <functional>

class QPushButton;
class QWidget;

// Return and Escape, the same in every window of the program. Return presses the push
// button that has the keyboard focus, whatever its role, since the focus ring is what
// the user sees; only while no push button has the focus does it press the window's
// default button. Escape presses the window's cancel button, or closes a window that
// has none and may be closed so. A disabled button is never pressed, and a key that
// the focused control uses itself (Return in a text area) stays the control's.
//
//     WindowKeys::Install(this, {.defaultButton = [this] { return ButtonOK; },
//                                .cancelButton = [this] { return ButtonCancel; }});
class WindowKeys : public QObject {
    Q_OBJECT
public:
    struct Roles {
        // The button Return presses while no push button has the focus; asked at each
        // press, so a window with pages names the shown page's, and one that must bring
        // the button up to date first may do so. Empty or nullptr: none.
        std::function<QPushButton*()> defaultButton = {};
        // The button Escape presses, asked the same way. Empty or nullptr: none.
        std::function<QPushButton*()> cancelButton = {};
        // Escape closes the window when there is no cancel button.
        bool escapeCloses = false;
    };

    // Gives window these keys; the returned object belongs to window.
    static WindowKeys* Install(QWidget* window, Roles roles);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowKeys(QWidget* window, Roles roles);
    // The button Return presses now, or nullptr.
    QPushButton* returnButton() const;
    void pressEscape();
    // A button of this window that the user can press: enabled, and on the shown page.
    bool pressable(const QPushButton* button) const;

    QWidget* m_window;
    Roles m_roles;
};
