/*
 * Provides the fonts, labels, background and text colour that several windows share.
 * applyTextColor reaches only children that already exist, so it belongs after the form is built.
 */
#include "windows/login/LoginLook.h"

#include "ui/QVColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>

namespace LoginLook {

QFont font(int pixelSize, bool bold) {
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QLabel* label(const QString& text, QWidget* parent, int pixelSize, bool bold) {
    auto* l = new QLabel(text, parent);
    // Plain text shows markup characters literally; by default a label would guess whether its
    // text is rich.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font(pixelSize, bold));
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

void paintBackground(QPainter& g, const QWidget& window) {
    g.fillRect(QRect(0, 0, window.width(), kTopBand), QVColor::menuBackground);
    // Starting below the band with the full window height, it runs 54 pixels past the bottom,
    // where painting is clipped.
    g.fillRect(QRect(0, kTopBand, window.width(), window.height()), QVColor::frameBackground);
    // Covers the band's last row, y = 53, so it must come after the band's fill.
    g.fillRect(QRect(0, kTopBand - 1, window.width(), 1), QVColor::frame);
}

void applyTextColor(QWidget& window) {
    const auto setText = [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, QVColor::textPlain);
        p.setColor(QPalette::Text, QVColor::textPlain);
        w->setPalette(p);
    };
    for (QLabel* l : window.findChildren<QLabel*>()) {
        // A label with a colour of its own keeps it.
        if (!l->property("ownColor").toBool())
            setText(l);
    }
    for (QCheckBox* c : window.findChildren<QCheckBox*>())
        setText(c);
}

} // namespace LoginLook
