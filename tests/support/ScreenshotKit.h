#pragma once

// Shared by the screenshot tests: the desktop palette of a dark session, the switch
// between the light and the dark appearance, and a widget saved at scale 1 and 2.
// Screenshot tests get the folder of the pictures as CORVANE_SCREENSHOT_DIR.

#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStyleFactory>
#include <QWidget>

namespace ScreenshotKit {

// The standard parts (fields, buttons, frames) as a dark desktop draws them.
inline QPalette darkDesktopPalette() {
    QPalette p;
    const QColor window(50, 50, 52), base(36, 36, 38), text(235, 235, 235), button(64, 64, 66);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(62, 108, 172));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(128, 128, 128));
    return p;
}

// The desktop palette, the appearance layer and the program's palette all in one look.
inline void setLook(bool dark) {
    static const QPalette light = QApplication::palette();
    QApplication::setPalette(dark ? darkDesktopPalette() : light);
    Appearance::setDarkForTests(dark);
    QVColor::Init();
}

// The Fusion style, the same on every desktop, and the folder of the pictures; false
// when the folder cannot be made.
inline bool prepare() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    return QDir().mkpath(QStringLiteral(CORVANE_SCREENSHOT_DIR));
}

// The file of a picture of that name at that scale.
inline QString path(const QString& name, int scale) {
    return QStringLiteral("%1/%2@%3x.png").arg(QStringLiteral(CORVANE_SCREENSHOT_DIR), name).arg(scale);
}

// Renders w at scale 1 and 2 into its two files; false when one could not be written.
inline bool save(QWidget& w, const QString& name) {
    for (int scale : {1, 2}) {
        QImage image(w.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        w.render(&image);
        if (!image.save(path(name, scale)))
            return false;
    }
    return true;
}

} // namespace ScreenshotKit
