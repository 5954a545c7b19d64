#pragma once

#include <optional>

// Keeps Globale::AppActive equal to "this program is the active application".
// Tests and screenshots force the flag with setActiveOverride.
namespace AppActivity {

// Follows the application's state from now on, starting with its current state.
void install();
// Forces Globale::AppActive to a value and ignores the application's state until
// std::nullopt hands the flag back to it.
void setActiveOverride(std::optional<bool> active);

} // namespace AppActivity
