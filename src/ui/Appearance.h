#pragma once

#include <QColor>
#include <QPalette>

#include <optional>

// Answers "is the desktop dark?" and gives the desktop's focus colour. Tests and
// screenshots force the answer with setDarkForTests.
namespace Appearance {

// The forced answer when there is one; else the desktop portal's colour scheme when
// it states a preference; else whether the desktop palette's window colour is dark.
bool isDark();
// Forces the answer of isDark (std::nullopt: ask the desktop again).
void setDarkForTests(std::optional<bool> dark);
// The desktop's keyboard-focus indicator colour; invalid when it has none.
QColor focusIndicatorColor();
// Forces the focus colour (an invalid colour: the desktop has none).
void setFocusColorForTests(std::optional<QColor> color);

// The palette the desktop gives standard controls: the application palette, unless it
// is the one the program installed, which stands in for the desktop's until the next
// readDesktopPalette.
QPalette desktopPalette();
// Hands the application palette back to the desktop when the program's own is in force,
// and remembers what the desktop gives.
void readDesktopPalette();
// Makes palette the application palette, so that every standard control (labels,
// fields, buttons, menus) of every window draws with it.
void installPalette(const QPalette& palette);
// True while readDesktopPalette or installPalette change the application palette: the
// change notices they cause are the program's own, not the desktop's.
bool changingPalette();

// The desktop portal's "color-scheme" setting read as a preference: true for dark,
// false for light, no value for "no preference", no portal or no session bus. The
// portal is asked once; AppearanceWatcher keeps the answer current afterwards. A portal
// that is installed but not running is started, not waited for: no value then.
std::optional<bool> portalPrefersDark();
// What the portal reported last (its raw setting: 0 no preference, 1 dark, 2 light);
// std::nullopt forgets it, so the next question asks the portal again.
void setPortalColorScheme(std::optional<uint> scheme);

} // namespace Appearance
