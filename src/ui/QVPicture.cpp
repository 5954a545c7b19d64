/*
 * Draws SVG artwork onto a painter or into a new image; a picture that failed to load draws
 * nothing and gives a null image.
 */
#include "ui/QVPicture.h"

#include <QPainter>

QVPicture::QVPicture(const QString& resourcePath) : m_renderer(resourcePath) {}

void QVPicture::paint(QPainter& painter, const QRectF& target) const {
    if (!isNull())
        m_renderer.render(&painter, target);
}

QImage QVPicture::image(QSize pointSize, qreal devicePixelRatio) const {
    if (isNull())
        return {};
    if (pointSize.isEmpty())
        pointSize = size();
    const QSize pixels = (QSizeF(pointSize) * devicePixelRatio).toSize();
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    }
    // Set after drawing: earlier, the painter would count in points and the pixel-sized target
    // would overshoot the image.
    img.setDevicePixelRatio(devicePixelRatio);
    return img;
}
