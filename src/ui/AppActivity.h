#pragma once

#include <optional>

// Keeps Globale::AppActive equal to "this program is the active application", and
// tells every control when its window gains or loses the focus.
//
// Qt sends QEvent::ActivationChange to windows only (their visible children get
// WindowActivate/WindowDeactivate, hidden ones nothing). Once installed, every
// control inside a window, shown or hidden, receives ActivationChange as well, when
// its window's activation changes and when the application's does, so a control
// reacts in its changeEvent and reads isActiveWindow() or Globale::AppActive.
// Tests and screenshots force the flag with setActiveForTests.
namespace AppActivity {

// Follows the application's state from now on, starting with its current state.
void install();
// Forces Globale::AppActive to a value and ignores the application's state until
// std::nullopt hands the flag back to it.
void setActiveForTests(std::optional<bool> active);

} // namespace AppActivity
