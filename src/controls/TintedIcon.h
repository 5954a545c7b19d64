#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

class QEvent;
class QPainter;
class QVPicture;

// One icon that can be drawn in any flat colour. The picture is turned once into a
// grey mask (drawn over white: dark pixels become opaque, white and transparent ones
// vanish); each drawing fills a picture of the icon's size with the tint and lets the
// mask decide the opacity of every pixel. The mask is made at the device pixel ratio
// of the surface, so the icon stays sharp on dense screens.
//
// The picture is not owned: the named pictures of the bundle live for the whole run.
class TintedIcon {
public:
    // myPic. A null picture, or one that failed to open, leaves the icon without picture.
    void setPicture(const QVPicture* picture);
    const QVPicture* picture() const { return m_picture; }
    bool hasPicture() const { return m_picture != nullptr; }
    // The icon's natural size in points; empty without picture.
    QSize pointSize() const;

    // Rebuilds the mask from the picture at the given scale; without picture the old
    // mask stays.
    void refreshMask(qreal scale);
    // myMask: the picture over white, one grey level per pixel, carrying its scale as
    // device pixel ratio; null until the first successful refreshMask.
    const QImage& mask() const { return m_mask; }
    bool hasMask() const { return !m_mask.isNull(); }

    // The picture filled with colour c through the mask; null without picture or mask.
    QImage tinted(const QColor& c) const;
    // Draws the tinted picture with its top-left corner at topLeft, at its point size.
    // The mask is rebuilt first when the painter's surface has another pixel ratio.
    void drawTinted(QPainter& painter, QPoint topLeft, const QColor& c);
    // Draws the picture in its own colours at its point size.
    void drawPlain(QPainter& painter, QPoint topLeft) const;

    // A picture of w x h points at the given scale: trunc(w x scale) x trunc(h x scale)
    // pixels, trunc(72 x scale) dots per inch, transparent.
    static QImage NewRetinaPicture(int w, int h, qreal scale);
    // The device pixel ratio of the pixels a painter finally writes (a widget rendered
    // into a dense image reports the image's ratio, not the widget's).
    static qreal surfaceScale(const QPainter& painter);
    // True for the notices a widget gets when its window moves to a screen of another density.
    static bool isScaleChange(const QEvent* e);

private:
    const QVPicture* m_picture = nullptr;
    QImage m_mask;
    // The picture the mask was made from, so a new picture is never drawn through an old mask.
    const QVPicture* m_maskPicture = nullptr;
};
