#pragma once

// How well a label's text stands out from what its window draws under it: the WCAG
// contrast ratio of the text colour in force against the background as rendered.

#include "ui/Appearance.h"
#include "ui/AppearanceWatcher.h"
#include "ui/QVColor.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ContrastKit {

inline double luminance(const QColor& c) {
    const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

inline double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Reading {
    QColor text;
    QColor background;
    // The rendered pixel of the text that stands out most: antialiasing only blends the
    // text colour into the background, so it comes near the text colour where a stroke
    // covers a whole pixel.
    QColor strongestPixel;
    double ratio = 0;

    QString describe() const {
        return QStringLiteral("text %1 on %2: %3:1 (strongest pixel %4)")
            .arg(text.name(), background.name())
            .arg(ratio, 0, 'f', 2)
            .arg(strongestPixel.name());
    }
};

// Renders area of window, where text of the colour text is drawn: the commonest colour
// there is what the text is drawn on.
inline Reading of(QWidget& window, const QRect& area, const QColor& text) {
    const QImage shot = window.grab(area).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ++counts[shot.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    Reading r;
    r.text = text;
    r.background = QColor(background);
    r.strongestPixel = r.background;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (ContrastKit::ratio(QColor(it.key()), r.background) > ContrastKit::ratio(r.strongestPixel, r.background))
            r.strongestPixel = QColor(it.key());
    r.ratio = ContrastKit::ratio(r.text, r.background);
    return r;
}

// The part of window under label, read with the label's text colour.
inline Reading of(QWidget& window, const QLabel& label) {
    return of(window, QRect(label.mapTo(&window, QPoint(0, 0)), label.size()),
              label.palette().color(label.foregroundRole()));
}

// Whether the text was drawn in its colour: some pixel comes within tolerance of it.
inline bool drawnInItsColour(const Reading& r, int tolerance = 40) {
    return std::abs(r.strongestPixel.red() - r.text.red()) <= tolerance &&
           std::abs(r.strongestPixel.green() - r.text.green()) <= tolerance &&
           std::abs(r.strongestPixel.blue() - r.text.blue()) <= tolerance;
}

// The program in the dark appearance until the guard returned goes, then in light.
[[nodiscard]] inline auto darkUntilScopeEnds() {
    Appearance::setDarkForTests(true);
    QVColor::Init();
    return qScopeGuard([] {
        Appearance::setDarkForTests(false);
        QVColor::Init();
    });
}

// Reads label in dark, then after a switch to light and another back to dark, the way
// the program switches: in dark its text stands out at least 4.5:1 from what it is
// drawn on, in light it keeps exactly the colour light. The window is open in dark.
// Empty when all holds, else what did not.
inline QString readsInDarkKeepsLight(QWidget& window, const QLabel& label, const QColor& light) {
    for (bool dark : {true, false, true}) {
        if (Appearance::isDark() != dark) {
            Appearance::setDarkForTests(dark);
            AppearanceWatcher::Event_AppearanceChanged();
        }
        const Reading r = of(window, label);
        const QString where = dark ? QStringLiteral("dark: ") : QStringLiteral("light: ");
        if (!drawnInItsColour(r))
            return where + QStringLiteral("not drawn in its colour, ") + r.describe();
        if (dark && r.ratio < 4.5)
            return where + r.describe();
        if (!dark && r.text != light)
            return where + QStringLiteral("%1 instead of %2").arg(r.text.name(), light.name());
    }
    return {};
}

} // namespace ContrastKit
