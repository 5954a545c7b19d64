#pragma once

#include "reports/PageSurface.h"

#include <QList>
#include <QStringList>

#include <cmath>

// A page surface that records what is drawn, with the settings in force, instead of
// drawing it. Its text measures are simple and exact, so expected positions can be
// worked out by hand: every character is size / 2 wide, a line is size * 1.25 high,
// wrapping breaks a line after as many whole characters as the width holds, and each
// line break (CR LF, CR or LF) starts a new line. Before any size is set it is 12.
class RecordingSurface : public PageSurface {
public:
    enum class Op { Text, Picture, Line };
    struct Drawn {
        Op op = Op::Text;
        int page = 0;
        QString text;
        double x = 0, y = 0, width = 0; // text: baseline point and wrap width
        QRectF rect;                    // picture
        double x2 = 0, y2 = 0;          // line end
        const QVPicture* picture = nullptr;
        QColor color;
        QString family;
        double size = 0;
        bool bold = false, italic = false;
        double penWidth = 0;
    };

    RecordingSurface(int width, int height) : m_width(width), m_height(height) {}

    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void SetPenWidth(double width) override { m_pen = width; }
    void SetColor(const QColor& color) override { m_color = color; }
    void SetTextFont(const QString& family) override { m_family = family; }
    void SetTextSize(double size) override { m_size = size; }
    void SetBold(bool bold) override { m_bold = bold; }
    void SetItalic(bool italic) override { m_italic = italic; }

    void DrawText(const QString& text, double x, double y, double width = 0) override {
        Drawn d = current(Op::Text);
        d.text = text;
        d.x = x;
        d.y = y;
        d.width = width;
        drawn.append(d);
    }
    double TextHeight(const QString& text, double width) override { return heightOf(text, width, m_size); }
    void DrawPicture(const QVPicture* picture, const QRectF& target) override {
        Drawn d = current(Op::Picture);
        d.picture = picture;
        d.rect = target;
        drawn.append(d);
    }
    void DrawLine(double x1, double y1, double x2, double y2) override {
        Drawn d = current(Op::Line);
        d.x = x1;
        d.y = y1;
        d.x2 = x2;
        d.y2 = y2;
        drawn.append(d);
    }
    void NextPage() override {
        // A report that never ends would otherwise hang the test until its time-out.
        if (++m_page > 100000)
            qFatal("the report does not end");
    }

    static double lineHeight(double size) { return size * 1.25; }
    static double heightOf(const QString& text, double width, double size) {
        const double perLine = std::max(1.0, std::floor(width / (size / 2)));
        // Counted by hand: a text cut inside a surrogate pair is no valid UTF-16, which a
        // regular expression would refuse to split.
        double lines = 0;
        qsizetype paragraph = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QChar('\r') && text[i] != QChar('\n')) {
                ++paragraph;
                continue;
            }
            if (text[i] == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
                ++i;
            lines += std::max(1.0, std::ceil(paragraph / perLine));
            paragraph = 0;
        }
        lines += std::max(1.0, std::ceil(paragraph / perLine));
        return lines * lineHeight(size);
    }

    int pages() const { return m_page + 1; }
    QList<Drawn> drawn;

    // The texts drawn, in order; with page >= 0 only those of that page.
    QList<Drawn> texts(int page = -1) const { return filtered(Op::Text, page); }
    QList<Drawn> lines(int page = -1) const { return filtered(Op::Line, page); }
    QList<Drawn> pictures(int page = -1) const { return filtered(Op::Picture, page); }
    // The first text drawn that equals text; a default Drawn with page -1 when none.
    Drawn text(const QString& t) const {
        for (const Drawn& d : drawn) {
            if (d.op == Op::Text && d.text == t)
                return d;
        }
        Drawn none;
        none.page = -1;
        return none;
    }

private:
    Drawn current(Op op) const {
        Drawn d;
        d.op = op;
        d.page = m_page;
        d.color = m_color;
        d.family = m_family;
        d.size = m_size;
        d.bold = m_bold;
        d.italic = m_italic;
        d.penWidth = m_pen;
        return d;
    }
    QList<Drawn> filtered(Op op, int page) const {
        QList<Drawn> out;
        for (const Drawn& d : drawn) {
            if (d.op == op && (page < 0 || d.page == page))
                out.append(d);
        }
        return out;
    }

    int m_width, m_height;
    int m_page = 0;
    double m_pen = 0;
    QColor m_color = Qt::black;
    QString m_family;
    double m_size = 12;
    bool m_bold = false, m_italic = false;
};
