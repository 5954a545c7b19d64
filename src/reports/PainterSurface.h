#pragma once

#include "reports/PageSurface.h"

#include <QFont>
#include <QPen>

class QPagedPaintDevice;
class QPainter;
class QTextLayout;

// The page surface of a printer (or any paged device such as a PDF writer), drawn
// through a painter already active on it.
//
// Before any font is set the surface uses DejaVu Sans at 12 points of the device, so the
// report's single-line reference height is the same on every machine. A family the
// machine lacks is drawn in DejaVu Sans, which Debian always ships and which is close in
// its measures to the report's family.
class PainterSurface : public PageSurface {
public:
    PainterSurface(QPainter& painter, QPagedPaintDevice& device);

    int Width() const override;
    int Height() const override;
    void SetPenWidth(double width) override;
    void SetColor(const QColor& color) override;
    void SetTextFont(const QString& family) override;
    void SetTextSize(double size) override;
    void SetBold(bool bold) override;
    void SetItalic(bool italic) override;
    void DrawText(const QString& text, double x, double y, double width = 0) override;
    double TextHeight(const QString& text, double width) override;
    void DrawPicture(const QVPicture* picture, const QRectF& target) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void NextPage() override;

    // The family drawn for the family asked: itself when installed, else DejaVu Sans.
    static QString DrawnFamily(const QString& family);

private:
    // Lays text out in lines of width; returns the height of all lines.
    double layOut(QTextLayout& layout, double width) const;

    QPainter& m_painter;
    QPagedPaintDevice& m_device;
    QFont m_font;
    QPen m_pen;
};
