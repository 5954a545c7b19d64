/*
 * Recolours an icon in two stages: refreshMask renders the picture over white and keeps its grey
 * levels, then tinted turns the darkness of each pixel into the opacity of one flat colour.
 * drawTinted ties them together, renewing the mask when picture or pixel ratio differs, while
 * drawPlain bypasses it. The mask carries its scale as device pixel ratio, from which tinted sizes
 * its result.
 */
#include "controls/TintedIcon.h"

#include "ui/QVPicture.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace {
// Dots per inch to the dots per metre QImage keeps.
int dotsPerMetre(int dpi) {
    // An inch is 0.0254 m: 72 dots per inch give 2834.6, rounded to 2835.
    return int(std::lround(dpi / 0.0254));
}
} // namespace

void TintedIcon::setPicture(const QVPicture* picture) {
    // Missing and failed pictures both become nullptr, so the other methods need to test only the
    // pointer.
    m_picture = (picture && !picture->isNull()) ? picture : nullptr;
}

QSize TintedIcon::pointSize() const {
    return m_picture ? m_picture->size() : QSize();
}

QImage TintedIcon::NewRetinaPicture(int w, int h, qreal scale) {
    QImage img(int(w * scale), int(h * scale), QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return img;
    // A new QImage has undefined pixels until filled.
    img.fill(Qt::transparent);
    const int dpm = dotsPerMetre(int(72 * scale));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    // Lets painters work in points: 16 x 16 at scale 2 has 32 x 32 pixels but is drawn 16 wide.
    img.setDevicePixelRatio(scale);
    return img;
}

qreal TintedIcon::surfaceScale(const QPainter& painter) {
    if (const QPaintEngine* engine = painter.paintEngine(); engine && engine->paintDevice())
        return engine->paintDevice()->devicePixelRatioF();
    // Without an active engine the painter's own device answers, and without a device the scale is
    // 1.
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

bool TintedIcon::isScaleChange(const QEvent* e) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    if (e->type() == QEvent::DevicePixelRatioChange)
        return true;
#endif
    return e->type() == QEvent::ScreenChangeInternal;
}

void TintedIcon::refreshMask(qreal scale) {
    if (!m_picture)
        return;
    const QSize size = m_picture->size();
    QImage canvas = NewRetinaPicture(size.width(), size.height(), scale);
    if (canvas.isNull())
        return;
    {
        // The block ends the painter before the pixels are read below.
        QPainter p(&canvas);
        // White makes the canvas opaque, so a half-transparent black pixel reads as mid grey and
        // later gives about half opacity.
        p.fillRect(QRectF(0, 0, size.width(), size.height()), Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        m_picture->paint(p, QRectF(0, 0, size.width(), size.height()));
    }
    QImage mask(canvas.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < canvas.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        uchar* dst = mask.scanLine(y);
        for (int x = 0; x < canvas.width(); ++x)
            dst[x] = uchar(qGray(src[x]));
    }
    mask.setDotsPerMeterX(canvas.dotsPerMeterX());
    mask.setDotsPerMeterY(canvas.dotsPerMeterY());
    mask.setDevicePixelRatio(scale);
    m_mask = mask;
    // Reached only on success, so mask and source picture change together.
    m_maskPicture = m_picture;
}

QImage TintedIcon::tinted(const QColor& c) const {
    if (!m_picture || m_mask.isNull())
        return {};
    const QSize size = m_picture->size();
    QImage t = NewRetinaPicture(size.width(), size.height(), m_mask.devicePixelRatio());
    // The loops index both images with t's width and height, so the sizes must agree.
    if (t.isNull() || t.size() != m_mask.size())
        return {};
    const QRgb rgb = c.rgb();
    const int alpha = c.alpha();
    for (int y = 0; y < t.height(); ++y) {
        const uchar* m = m_mask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(t.scanLine(y));
        for (int x = 0; x < t.width(); ++x) {
            // Darkness of the mask is opacity: black opaque, white transparent.
            const int a = (255 - m[x]) * alpha / 255;
            // Mask level 55 with tint alpha 128 gives 200 * 128 / 255 = 100. The image format is
            // premultiplied, so a red of 255 is stored as 100.
            dst[x] = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), a));
        }
    }
    return t;
}

void TintedIcon::drawTinted(QPainter& painter, QPoint topLeft, const QColor& c) {
    if (!m_picture)
        return;
    const qreal scale = surfaceScale(painter);
    // Only one mask is kept: drawing in turn on surfaces of ratio 1 and 2 rebuilds it each time.
    if (m_mask.isNull() || m_maskPicture != m_picture || !qFuzzyCompare(m_mask.devicePixelRatio(), scale))
        refreshMask(scale);
    const QImage t = tinted(c);
    if (!t.isNull())
        painter.drawImage(topLeft, t);
}

void TintedIcon::drawPlain(QPainter& painter, QPoint topLeft) const {
    if (!m_picture)
        return;
    // Saved and restored so that the caller's render hints stay as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_picture->paint(painter, QRectF(topLeft, QSizeF(m_picture->size())));
    painter.restore();
}
