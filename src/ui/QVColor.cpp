#include "QVColor.h"

#include "Appearance.h"

#include <QGuiApplication>

namespace QVColor {

QColor FromTransparency(int r, int g, int b, int transparency) {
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
    return FromTransparency(int(focus.redF() * 255), int(focus.greenF() * 255), int(focus.blueF() * 255), 132);
}

void Init() {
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
}

} // namespace QVColor
