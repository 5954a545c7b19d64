#pragma once

#include <QColor>
#include <QPalette>

// The program's palette: every custom-drawn part takes its colours from here, never
// from the appearance directly. Init fills the entries for the appearance in force.
namespace QVColor {

// A colour from red, green, blue and a transparency where 0 is opaque and 255 invisible.
QColor FromTransparency(int r, int g, int b, int transparency = 0);

inline QColor buttonActive = Qt::black;
inline QColor buttonDisabled = Qt::black;
inline QColor buttonPlain = Qt::black;
inline QColor fieldBackground = Qt::black;
inline QColor frameActive = Qt::black;
inline QColor frameBackground = Qt::black;
inline QColor menuBackground = Qt::black;
inline QColor textDisabled = Qt::black;
inline QColor textPlain = Qt::black;
inline QColor textSelected = Qt::black;
inline QColor textRed = Qt::black;
inline QColor textSub = Qt::black;
inline QColor textGray = Qt::black;
inline QColor icon = Qt::black;
inline QColor iconOver = Qt::black;
inline QColor iconDisabled = Qt::black;
inline QColor frame = Qt::black;
inline QColor link = Qt::black;
inline QColor row = Qt::black;
inline QColor rowAlternate = Qt::black;
inline QColor rowDisabled = Qt::black;
inline QColor focusRing = Qt::black;

// Fills every entry for the current appearance (Appearance::isDark()), focusRing last,
// then installs StandardPalette as the application palette.
void Init();
// The palette of the standard controls (labels, fields, buttons, menus, check boxes,
// text areas) made from the entries, so that they read in both appearances: the
// desktop's selection colours, everything else the program's.
QPalette StandardPalette();
// The desktop's keyboard-focus colour with transparency 132, or the fallback
// 46, 132, 242 when the desktop offers none.
QColor GetFocusColor();

} // namespace QVColor
