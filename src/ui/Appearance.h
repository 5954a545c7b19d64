#pragma once

#include <QColor>

#include <optional>

// Answers "is the desktop dark?" and gives the desktop's focus colour. Tests and
// screenshots force the answer with setDarkOverride.
namespace Appearance {

// The forced answer when there is one; else the desktop portal's colour scheme when
// it states a preference; else whether the application palette's window colour is dark.
bool isDark();
// Forces the answer of isDark (std::nullopt: ask the desktop again).
void setDarkOverride(std::optional<bool> dark);
// The desktop's keyboard-focus indicator colour; invalid when it has none.
QColor focusIndicatorColor();
// Forces the focus colour (an invalid colour: the desktop has none).
void setFocusColorOverride(std::optional<QColor> color);

// The desktop portal's "color-scheme" setting read as a preference: true for dark,
// false for light, no value for "no preference", no portal or no session bus. The
// portal is asked once; AppearanceWatcher keeps the answer current afterwards.
std::optional<bool> portalPrefersDark();
// What the portal reported last (its raw setting: 0 no preference, 1 dark, 2 light);
// std::nullopt forgets it, so the next question asks the portal again.
void setPortalColorScheme(std::optional<uint> scheme);

} // namespace Appearance
