#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSvgRenderer>

class QPainter;

// One picture of the bundle: vector artwork, drawn crisp at any scale.
class QVPicture {
public:
    // Opens the picture at a resource path; isNull() when there is none.
    explicit QVPicture(const QString& resourcePath);

    bool isNull() const { return !m_renderer.isValid(); }
    // Natural size in points (the artwork's own size).
    QSize size() const { return m_renderer.defaultSize(); }
    int width() const { return size().width(); }
    int height() const { return size().height(); }

    // Draws the picture into target (points), at the painter's device pixel ratio.
    void paint(QPainter& painter, const QRectF& target) const;
    // The picture rendered at pointSize (its natural size when empty) for a device pixel
    // ratio; the image carries that ratio.
    QImage image(QSize pointSize = QSize(), qreal devicePixelRatio = 1.0) const;

private:
    mutable QSvgRenderer m_renderer;
};
