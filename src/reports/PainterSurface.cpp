/*
 * Draws text, lines and pictures through a QPainter and measures text for the same paged device.
 * The setters only change the font and pen kept here; text and line calls hand them to the painter
 * as they draw, so a setting lasts until changed, across pages too. Wrapped drawing and measuring
 * share one layout routine and so break lines alike. Painter and device are held by reference and
 * must outlive the surface.
 */
#include "reports/PainterSurface.h"

#include "ui/QVPicture.h"

#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace {

const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

// Line breaks of every convention become the layout's own line separator; a CR LF pair
// is one break.
QString withLineSeparators(QString text) {
    // The pair goes first: replaced singly, its CR and LF would give two breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar('\r'), QChar::LineSeparator);
    text.replace(QChar('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

PainterSurface::PainterSurface(QPainter& painter, QPagedPaintDevice& device)
    : m_painter(painter), m_device(device), m_font(kFallbackFamily), m_pen(Qt::black) {
    m_font.setPointSizeF(12);
    m_font.setStyleStrategy(QFont::PreferAntialias);
}

int PainterSurface::Width() const {
    return m_device.width();
}

int PainterSurface::Height() const {
    return m_device.height();
}

void PainterSurface::SetPenWidth(double width) {
    m_pen.setWidthF(width);
}

void PainterSurface::SetColor(const QColor& color) {
    m_pen.setColor(color);
}

QString PainterSurface::DrawnFamily(const QString& family) {
    return QFontDatabase::hasFamily(family) ? family : kFallbackFamily;
}

void PainterSurface::SetTextFont(const QString& family) {
    m_font.setFamily(DrawnFamily(family));
}

// At 600 dots per inch, a size of 100 units gives 100 * 72 / 600 = 12 points.
void PainterSurface::SetTextSize(double size) {
    // A size in device units is a point size at the device's resolution.
    m_font.setPointSizeF(size * 72.0 / m_device.logicalDpiY());
}

void PainterSurface::SetBold(bool bold) {
    m_font.setBold(bold);
}

void PainterSurface::SetItalic(bool italic) {
    m_font.setItalic(italic);
}

double PainterSurface::layOut(QTextLayout& layout, double width) const {
    QTextOption option;
    // A word wider than the line is broken inside, so it can't run past width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Each line's top is the summed height of those before it, so the final sum is the whole
        // text's height.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

void PainterSurface::DrawText(const QString& text, double x, double y, double width) {
    m_painter.setPen(m_pen);
    // Bound to the device, the font takes its metrics from the printer's resolution, not the
    // screen's.
    m_painter.setFont(QFont(m_font, &m_device));
    if (width <= 0) {
        m_painter.drawText(QPointF(x, y), text);
        return;
    }
    QTextLayout layout(withLineSeparators(text), QFont(m_font, &m_device), &m_device);
    layOut(layout, width);
    if (layout.lineCount() == 0)
        return;
    // The layout is placed by its top, y is a baseline: with y 200 and an ascent of 30 it starts
    // at 170.
    layout.draw(&m_painter, QPointF(x, y - layout.lineAt(0).ascent()));
}

double PainterSurface::TextHeight(const QString& text, double width) {
    QTextLayout layout(withLineSeparators(text), QFont(m_font, &m_device), &m_device);
    return layOut(layout, width);
}

void PainterSurface::DrawPicture(const QVPicture* picture, const QRectF& target) {
    if (picture)
        picture->paint(m_painter, target);
}

void PainterSurface::DrawLine(double x1, double y1, double x2, double y2) {
    m_painter.setPen(m_pen);
    m_painter.drawLine(QLineF(x1, y1, x2, y2));
}

void PainterSurface::NextPage() {
    m_device.newPage();
}
