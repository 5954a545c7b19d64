/*
 * Turns the appearance in force into the program's shared colour entries and into a Qt palette for
 * the standard controls. Init asks once whether the appearance is dark, fills the entries from
 * that answer and then hands StandardPalette's result to Appearance. StandardPalette works from
 * the entries, so it gives sensible colours only after Init has run, and a change of appearance
 * needs Init again.
 */
#include "ui/QVColor.h"

#include "ui/Appearance.h"

#include <QGuiApplication>

namespace QVColor {

QColor FromTransparency(int r, int g, int b, int transparency) {
    // QColor counts opacity, the other way round: transparency 132 becomes alpha 123.
    return QColor(r, g, b, 255 - transparency);
}

namespace {
QColor grey(int v, int transparency = 0) {
    return FromTransparency(v, v, v, transparency);
}
} // namespace

QColor GetFocusColor() {
    const QColor fallback = FromTransparency(46, 132, 242, 132);
    if (!QGuiApplication::instance())
        return fallback;
    // The desktop's highlight colour is what it uses for focus indicators.
    const QColor focus = Appearance::focusIndicatorColor();
    if (!focus.isValid())
        return fallback;
    // The components run from 0 to 1 and are cut, not rounded, so 0.5 gives 127. The desktop's own
    // alpha is dropped in favour of 132.
    return FromTransparency(int(focus.redF() * 255), int(focus.greenF() * 255), int(focus.blueF() * 255), 132);
}

void Init() {
    Appearance::readDesktopPalette();
    const bool dark = Appearance::isDark();
    buttonActive = dark ? FromTransparency(62, 108, 172) : FromTransparency(62, 152, 202);
    buttonDisabled = grey(128);
    buttonPlain = dark ? grey(252) : grey(32);
    fieldBackground = dark ? grey(81) : grey(255);
    frameActive = dark ? FromTransparency(44, 46, 48) : FromTransparency(224, 226, 228);
    frameBackground = dark ? grey(56) : grey(245);
    menuBackground = dark ? grey(42) : grey(232);
    textDisabled = grey(128);
    textPlain = dark ? grey(252) : grey(32);
    textSelected = grey(255);
    textRed = FromTransparency(202, 62, 62);
    textSub = dark ? grey(232) : grey(64);
    textGray = dark ? grey(212) : grey(102);
    icon = dark ? grey(252) : grey(64);
    iconOver = FromTransparency(62, 108, 168);
    iconDisabled = grey(128);
    frame = dark ? grey(164, 162) : grey(64, 162);
    link = FromTransparency(62, 108, 168);
    row = dark ? grey(56) : grey(255);
    rowAlternate = dark ? grey(64) : grey(242);
    rowDisabled = dark ? grey(64, 128) : grey(128, 128);
    focusRing = GetFocusColor();
    // Has to follow the assignments above, since StandardPalette reads the entries they fill.
    Appearance::installPalette(StandardPalette());
}

QPalette StandardPalette() {
    // The appearance is recognised by the entry itself: Init leaves grey 56 when dark and 245 when
    // light, on either side of 128.
    const bool dark = frameBackground.lightness() < 128;
    const QColor button = dark ? grey(74) : grey(250);
    // Qt derives the roles not set below, such as the bevel shades, from these two colours.
    QPalette p(button, frameBackground);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? textDisabled : textPlain;
        p.setColor(group, QPalette::Window, frameBackground);
        p.setColor(group, QPalette::WindowText, text);
        // A disabled field takes the colour of the frame around it and so looks flat.
        p.setColor(group, QPalette::Base, disabled ? frameBackground : fieldBackground);
        p.setColor(group, QPalette::AlternateBase, rowAlternate);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::ToolTipBase, fieldBackground);
        p.setColor(group, QPalette::ToolTipText, textPlain);
        p.setColor(group, QPalette::PlaceholderText, dark ? grey(160) : grey(140));
        p.setColor(group, QPalette::BrightText, textSelected);
        p.setColor(group, QPalette::Link, link);
        p.setColor(group, QPalette::LinkVisited, link);
    }
    // Selections keep the desktop's colours, the ones the user chose.
    const QPalette desktop = Appearance::desktopPalette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Highlight, desktop.color(group, QPalette::Highlight));
        p.setColor(group, QPalette::HighlightedText, desktop.color(group, QPalette::HighlightedText));
    }
    return p;
}

} // namespace QVColor
