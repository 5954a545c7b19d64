#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QVPicture;

// The drawing surface of one print job, in its own device units. The printed report
// draws only through this, so its geometry can be checked on a recording surface and
// its output on a real printer.
class PageSurface {
public:
    virtual ~PageSurface() = default;

    // The page's printable width and height, in device units.
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    virtual void SetPenWidth(double width) = 0;
    // The colour of text and of lines.
    virtual void SetColor(const QColor& color) = 0;
    virtual void SetTextFont(const QString& family) = 0;
    // The font size in device units.
    virtual void SetTextSize(double size) = 0;
    virtual void SetBold(bool bold) = 0;
    virtual void SetItalic(bool italic) = 0;

    // Draws text with the baseline of its first line at y: on one line however long it
    // is when width is 0, else wrapped to width.
    virtual void DrawText(const QString& text, double x, double y, double width = 0) = 0;
    // The height of text wrapped to width in the current font, all lines counted. Drawing
    // the same text wrapped to the same width takes exactly this height.
    virtual double TextHeight(const QString& text, double width) = 0;
    // The whole picture scaled into target; nothing when picture is nullptr.
    virtual void DrawPicture(const QVPicture* picture, const QRectF& target) = 0;
    virtual void DrawLine(double x1, double y1, double x2, double y2) = 0;
    // Ends the current page and starts the next.
    virtual void NextPage() = 0;
};
