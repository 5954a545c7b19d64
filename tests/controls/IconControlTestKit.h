#pragma once

// Small helpers shared by the tests of the tinted-icon controls: pictures made from SVG
// text written by the test, pointer events as the application delivers them, and
// renders of a widget at a chosen pixel ratio.

#include "ui/QVPicture.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

namespace IconKit {

// A picture of w x h points from SVG elements (the body of the <svg> element).
inline std::unique_ptr<QVPicture> svgPicture(int w, int h, const QString& body) {
    static QTemporaryDir dir;
    static int serial = 0;
    const QString path = dir.filePath(QStringLiteral("pic%1.svg").arg(++serial));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return nullptr;
    f.write(QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                           "viewBox=\"0 0 %1 %2\">%3</svg>")
                .arg(w)
                .arg(h)
                .arg(body)
                .toUtf8());
    f.close();
    return std::make_unique<QVPicture>(path);
}

// The 16 x 16 test icon, in quadrants of 8 points: black top left, white top right, mid
// grey (#808080) bottom left, transparent bottom right except a black bar half a point
// wide at x 14 to 14.5, y 8 to 16, that only a mask at the full pixel ratio keeps sharp.
inline std::unique_ptr<QVPicture> quadrantIcon() {
    return svgPicture(16, 16,
                      QStringLiteral("<rect x=\"0\" y=\"0\" width=\"8\" height=\"8\" fill=\"#000000\"/>"
                                     "<rect x=\"8\" y=\"0\" width=\"8\" height=\"8\" fill=\"#ffffff\"/>"
                                     "<rect x=\"0\" y=\"8\" width=\"8\" height=\"8\" fill=\"#808080\"/>"
                                     "<rect x=\"14\" y=\"8\" width=\"0.5\" height=\"8\" fill=\"#000000\"/>"));
}

// Renders a widget over an opaque background at a pixel ratio.
inline QImage render(QWidget& w, qreal dpr = 1.0, const QColor& background = QColor(0, 255, 0)) {
    QImage img(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(background);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The colour at a point of a render (in points; the centre of the pixel at that point).
inline QColor at(const QImage& img, qreal x, qreal y) {
    const qreal dpr = img.devicePixelRatio();
    return img.pixelColor(int(x * dpr), int(y * dpr));
}

// Within a few units per channel: blends of the tint with the background round.
inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

inline QString describe(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Pointer events as the application sends them: through QApplication::notify, so a
// disabled widget does not see presses, moves and releases.
inline void mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
inline void press(QWidget& w, QPoint p) {
    mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}
inline void release(QWidget& w, QPoint p) {
    mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}
inline void drag(QWidget& w, QPoint p) {
    mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
}
inline void enter(QWidget& w, QPoint p = QPoint(5, 5)) {
    const QPointF local(p);
    QEnterEvent e(local, local, w.mapToGlobal(local));
    QApplication::sendEvent(&w, &e);
}
inline void leave(QWidget& w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(&w, &e);
}

} // namespace IconKit
