// Painting of QVListBox: the rows on the list canvas, the gutter, the thumb and the
// shadows, and the heading strip.

#include "controls/QVListBox.h"

#include "ui/Appearance.h"
#include "ui/QVColor.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Rounds down for negative values too: a scroll value of -5 with rows of 20 gives -1, so painting
// starts with the stripe above row 0 and leaves no gap.
int floorDiv(qint64 a, int b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return int(q);
}

// Puts the painter's origin at (x, y) and clips to w x h there; undone by leaveArea.
void enterArea(QPainter& g, const QTransform& base, int x, int y, int w, int h) {
    g.setTransform(QTransform::fromTranslate(x, y) * base);
    g.setClipRect(QRect(0, 0, w, h));
}

// Puts back each painter setting a holder may have changed. The caller passes the font and pen
// that its next drawing step expects.
void leaveArea(QPainter& g, const QTransform& base, const QFont& font, const QPen& pen) {
    g.setClipping(false);
    g.setTransform(base);
    g.setFont(font);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.setOpacity(1.0);
    g.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g.setRenderHint(QPainter::Antialiasing, false);
}

// A cell's text with its first baseline at (x, baseline), wrapped at wrapWidth.
void drawCellText(QPainter& g, const QFontMetrics& fm, int x, int baseline, int wrapWidth, const QString& text,
                  int textWidth) {
    if (text.isEmpty())
        return;
    // Without a positive width there is nothing to wrap into, so the text goes on one line.
    if (textWidth <= wrapWidth || wrapWidth <= 0) {
        g.drawText(QPoint(x, baseline), text);
        return;
    }
    // Longer texts wrap onto further lines, as a text box of that width would.
    g.drawText(QRect(x, baseline - fm.ascent(), wrapWidth, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               text);
}

} // namespace

// Paints in layers, each over the one before: backdrop, stripes, row background, hover tint, cell
// texts, gutter, thumb, shadows. Every call to the holder is followed by leaveArea, so no holder
// setting reaches the next step.
void QVListBox::CanvasList_Paint(QPainter& g) {
    const int w = CanvasWidth();
    const int h = CanvasHeight();
    const QTransform base = g.transform();
    const bool dark = Appearance::isDark();

    if (!(m_holder && m_holder->BackdropPaint(this, g)))
        g.fillRect(QRect(0, 0, w, h), QColor(255, 255, 255));
    leaveArea(g, base, m_canvasList->font(), QPen());

    const int rh = m_rowHeight;
    // For a height of 100, rows of 30 and a scroll value of 45 this gives rows 1 to 6. Row 6
    // starts at 135, already below the edge, so partly visible rows at both ends are covered.
    m_startPos = floorDiv(m_scrollValue, rh);
    m_endPos = m_startPos + (h + rh - 1) / rh + 1;
    const QFont plain = m_canvasList->font();
    QFont bold = plain;
    bold.setBold(true);
    const QFontMetrics plainMetrics(plain);
    const QFontMetrics boldMetrics(bold);
    g.setFont(plain);

    const bool skipStripes = m_holder && m_holder->BackdropPaint(this, g);
    leaveArea(g, base, plain, QPen());

    const QColor white(255, 255, 255);
    const QColor cellSelected(252, 252, 252);
    const QColor selectedFill = m_onActiveWindow ? QVColor::link : QVColor::rowDisabled;
    const QColor hoverSelected = QVColor::FromTransparency(32, 32, 32, 212);
    const QColor hoverPlain = QVColor::FromTransparency(82, 82, 82, 232);
    const int count = ListCount();
    const int current = ListIndex();

    for (int i = m_startPos; i <= m_endPos; ++i) {
        // The product is formed in 64 bits, since row number times height can exceed an int in a
        // long list, while the difference is small again for rows near the view.
        const int top = int(qint64(i) * rh - m_scrollValue);
        // Stripes are also drawn for positions without a row, so they fill the canvas below a
        // short list. The colour depends on the row number and not on the place on screen, so the
        // stripes travel with the rows.
        if (!skipStripes)
            g.fillRect(QRect(0, top, w, rh), i % 2 == 0 ? QVColor::row : QVColor::rowAlternate);
        if (i < 0 || i >= count)
            continue;

        // The current row is painted as selected even if the selection does not contain it.
        const bool selected = i == current || m_rows.Selected(i);
        bool holderBackground = false;
        if (m_holder) {
            g.setFont(plain);
            enterArea(g, base, 0, top, w, rh);
            holderBackground = m_holder->RowBackgroundPaint(this, g, i);
            leaveArea(g, base, plain, QPen());
        }
        if (!holderBackground) {
            if (selected)
                g.fillRect(QRect(0, top, w, rh), selectedFill);
            // Drawn after the selection fill, so a selected row under the pointer shows both.
            if (m_onActiveWindow && m_followMouse && i == m_mouseOverRow)
                g.fillRect(QRect(0, top, w, rh), selected ? hoverSelected : hoverPlain);
        }

        const QPen rowPen(selected ? white : QVColor::textPlain);
        // Set before the holder is asked, because enterArea leaves the pen alone: RowTextPaint
        // starts with the colour that suits the row's background.
        g.setPen(rowPen);
        bool holderText = false;
        if (m_holder) {
            enterArea(g, base, 0, top, w, rh);
            holderText = m_holder->RowTextPaint(this, g, i);
            leaveArea(g, base, plain, rowPen);
        }
        if (holderText)
            continue;

        int x = 0;
        const QPen cellPen(selected ? cellSelected : QVColor::textPlain);
        const QFont& cellFont = selected ? bold : plain;
        // The metrics must match the font in use, since the centring and wrapping below depend on
        // the measured width.
        const QFontMetrics& fm = selected ? boldMetrics : plainMetrics;
        for (int j = 0; j < m_columnCount; ++j) {
            const int cw = m_colWidth.value(j);
            g.setPen(selected ? cellPen : rowPen);
            g.setFont(cellFont);
            bool holderCell = false;
            if (m_holder) {
                enterArea(g, base, x, top, cw, rh);
                holderCell = m_holder->CellTextPaint(this, g, i, j, 5, rh - 4);
                leaveArea(g, base, cellFont, selected ? cellPen : rowPen);
            }
            if (!holderCell) {
                const QString text = m_rows.Cell(i, j);
                if (!text.isEmpty()) {
                    // m_chrHeight is the distance from the row's lower edge up to the baseline.
                    // SubSetChrFactor derives it: row height 30 and font height 16 give 10, so the
                    // baseline is 20 below the row's top.
                    const int baseline = top + rh - m_chrHeight;
                    const int tw = fm.horizontalAdvance(text);
                    // Alignment 2 centres the text: 40 wide in a column of 100, it starts 30 in.
                    // Other values start 5 in from the left.
                    if (m_columnAlignment.value(j) == 2)
                        drawCellText(g, fm, x + (cw - tw) / 2, baseline, cw, text, tw);
                    else
                        drawCellText(g, fm, x + 5, baseline, cw - 5, text, tw);
                }
            }
            // Advances for cells the holder drew too, or the later columns would shift left.
            x += cw;
        }
        g.setFont(plain);
    }

    // The same 16 pixels that the mouse handlers treat as the gutter.
    if (m_displayScrollBack) {
        g.fillRect(QRect(w - 16, 0, 16, h),
                   dark ? QVColor::FromTransparency(64, 64, 64, 64) : QVColor::FromTransparency(212, 212, 212, 128));
        g.setPen(QColor(128, 128, 128));
        g.drawLine(w - 16, 0, w - 16, h);
    }
    if (m_scrollVisible) {
        // m_scrollTop counts from the top of the heading, which is 23 high, whereas the canvas
        // begins below it. The topmost thumb place with a heading is 27 and is drawn at 4.
        const int top = m_hasHeading ? m_scrollTop - 23 : m_scrollTop;
        const QColor thumb = dark ? QVColor::FromTransparency(162, 162, 162, m_scrollAlpha)
                                  : QVColor::FromTransparency(76, 76, 76, m_scrollAlpha);
        g.setRenderHint(QPainter::Antialiasing, true);
        g.setPen(Qt::NoPen);
        g.setBrush(thumb);
        g.drawRoundedRect(QRectF(m_scrollLeft, top, m_scrollWidth, m_scrollHeight), 4, 4);
        g.setRenderHint(QPainter::Antialiasing, false);
        g.setBrush(Qt::NoBrush);
    }
    // With a heading the top shadow belongs to the strip and is painted by CanvasHeader_Paint.
    if (m_shadowOnTop && !m_hasHeading && !m_icShaTop.isNull())
        g.drawImage(QRect(0, 0, w, 8), m_icShaTop);
    if (m_shadowOnBottom && !m_icShaBot.isNull())
        g.drawImage(QRect(0, h - 8, w, 8), m_icShaBot);

    // Listeners of FrontPaint get the painter unclipped and with plain settings, and they draw
    // over everything else, the thumb included.
    leaveArea(g, base, plain, QPen());
    emit FrontPaint(&g);
}

// Takes its column widths from the same m_colWidth as the rows, which keeps headings and cells in
// line.
void QVListBox::CanvasHeader_Paint(QPainter& g) {
    const int w = m_canvasHeader->width();
    const int h = m_canvasHeader->height();
    const bool dark = Appearance::isDark();
    const QTransform base = g.transform();

    // The strip has no background of its own: what lies behind shows through.
    QFont font = m_canvasHeader->font();
    font.setBold(true);
    font.setPixelSize(12);
    g.setFont(font);
    const QFontMetrics fm(font);

    if (m_firstSeparator && !m_sepHeader.isNull())
        g.drawImage(QPoint(0, 0), m_sepHeader);

    const QColor light(232, 232, 232);
    const QColor deep(16, 16, 16);
    int x = 0;
    for (int c = 0; c < m_columnCount; ++c) {
        const int cw = m_colWidth.value(c);
        const int direction = m_rows.SortDirection(c);
        const bool sorted = c == m_sortedColumn;
        // Ends one pixel short of the strip's bottom, where the closing line is drawn.
        if (sorted && direction != 0)
            g.fillRect(QRect(x, 0, cw, h - 1), dark ? QColor(132, 132, 132) : QColor(192, 192, 192));

        const bool holderDrew = m_holder && m_holder->DrawHeader(this, g, c);
        leaveArea(g, base, font, QPen());
        if (!holderDrew) {
            const QString text = fm.elidedText(Heading(c), Qt::ElideRight, std::max(0, cw));
            const int left = m_columnAlignment.value(c) == 2 ? x + (cw - fm.horizontalAdvance(Heading(c))) / 2 : x + 7;
            // The heading is drawn twice, first in the contrasting tone one pixel lower and then
            // in its real colour, which leaves a thin edge under the letters.
            g.setPen(dark ? deep : light);
            g.drawText(QPoint(left, 18), text);
            g.setPen(dark ? light : deep);
            g.drawText(QPoint(left, 17), text);
        }
        // Moved on before the arrow is drawn, so the arrow's points count back from the column's
        // right edge: with x at 100 they lie at 84, 90 and 96.
        x += cw;
        if (!holderDrew && sorted && direction != 0) {
            QPolygon arrow;
            // Direction -1 points down, with its tip at 16 below a base at 10; any other direction
            // points up.
            if (direction == -1)
                arrow << QPoint(x - 16, 10) << QPoint(x - 10, 16) << QPoint(x - 4, 10);
            else
                arrow << QPoint(x - 16, 16) << QPoint(x - 10, 10) << QPoint(x - 4, 16);
            g.setRenderHint(QPainter::Antialiasing, true);
            g.setPen(Qt::NoPen);
            // In the dark appearance the heading's grey would swallow a grey arrow: it takes
            // the heading text's light grey instead.
            g.setBrush(dark ? QVColor::FromTransparency(232, 232, 232, 64)
                            : QVColor::FromTransparency(64, 64, 64, 128));
            g.drawPolygon(arrow);
            leaveArea(g, base, font, QPen());
        }
        // Each column gets a separator at its right edge, except the sorted one while it has a
        // direction.
        if (!(sorted && direction != 0) && !m_sepHeader.isNull())
            g.drawImage(QPoint(x, 0), m_sepHeader);
    }

    if (m_shadowOnTop && !m_icShaTop.isNull())
        g.drawImage(QRect(0, 0, w, 8), m_icShaTop);
    // The closing line comes last, so neither fills nor separators cover it.
    g.setPen(QColor(128, 128, 128));
    g.drawLine(0, h - 1, w, h - 1);
}
