#pragma once

#include <QColor>

#include <optional>

// Answers "is the desktop dark?" and gives the desktop's focus colour. Tests and
// screenshots force the answer with setDarkOverride.
namespace Appearance {

bool isDark();
// Forces the answer of isDark (std::nullopt: ask the desktop again).
void setDarkOverride(std::optional<bool> dark);
// The desktop's keyboard-focus indicator colour; invalid when it has none.
QColor focusIndicatorColor();
// Forces the focus colour (an invalid colour: the desktop has none).
void setFocusColorOverride(std::optional<QColor> color);

} // namespace Appearance
