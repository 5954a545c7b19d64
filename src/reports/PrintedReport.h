#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class PageSurface;

// The printed report of the records the main list shows: a header on the first page,
// then the passwords, credit cards, software licences and secure notes, each kind in a
// section of its own, with a footer on every page. Secure notes flow over as many
// pages as they need; every other record block stays on one page, the next one when it
// would reach past the foot of this one, unless it is taller than a page.
//
// Lengths are laid out for a page 800 units wide and drawn at the surface's scale
// s = 800 / width. v, the running position on the page, is a whole number: every value
// assigned to it is truncated.
class PrintedReport {
public:
    // records: the record texts of the shown rows, in row order. reportLine: the
    // header's second line and the left part of every footer.
    PrintedReport(PageSurface& surface, QList<QByteArray> records, QString reportLine);

    // Draws the whole report; the surface's last page is left open for its owner to end.
    void Print();

    // The length of the piece of rest a page takes, of a note or of a line that no page
    // holds whole: one character fewer than the
    // shortest prefix whose height, truncated, reaches room; when no prefix shorter than
    // rest's last character does, all of rest but its last two characters. height gives
    // the wrapped height of a text. Found by bisection, so the page is searched in a
    // logarithmic number of measures; hint, a length near the answer (the previous
    // page's), narrows the search first.
    static int NotePieceLength(const QString& rest, double room, const std::function<double(const QString&)>& height,
                               int hint = 0);

private:
    enum Kind { Passwords, CreditCards, SoftwareLicences, SecureNotes };

    // One line of a record block: the record title (the first) or a detail line.
    struct BlockLine {
        QString text;
        double dy = 0;       // its baseline below v, in design units
        bool tested = false; // goes through the wrap test against lineH
        int h = 0;           // its height wrapped to the block's width, truncated
        bool wrapped = false;
    };

    double W() const;
    double H() const;
    // k design units at the page's scale.
    double d(double k) const { return k / m_s; }

    void Header();
    void Section(Kind kind);
    void RecordBlock(Kind kind, const QByteArray& record, bool last);
    void NoteBlock(const QByteArray& record, bool last);
    // Whether rest wrapped to width is taller than room; when it is not, m_h is its height.
    bool TallerThan(const QString& rest, double width, double room, int hint);
    // Room for a record's lines, which start a new page when they would reach past the
    // foot of this one; then its title and detail lines, leaving the body text's look set.
    void Block(QList<BlockLine> lines);
    void Measure(BlockLine& line);
    void DrawBlockLine(const BlockLine& line, bool title);
    // A line that no page holds whole goes on over the next pages, as much of it on each
    // as ends above the foot.
    void FlowBlockLine(const BlockLine& line, bool title);
    // A page break inside a block, before the rest of line.
    void BlockPageBreak(const BlockLine& line, bool title);
    void TitleStyle();
    void DetailStyle();
    void SeparatorBelow(bool last);
    void PageBreak();
    void Footer();

    PageSurface& m_surface;
    QList<QByteArray> m_records;
    QString m_reportLine;
    QList<int> m_lists[4];

    double m_s = 1;
    double m_m = 0;
    int m_u = 0;
    int m_v = 0;
    int m_lineH = 0;
    int m_h = 0;
    int m_pageNo = 1;
    bool m_pageHasContent = false;
    // Nothing drawn yet on a page that the current block began.
    bool m_blockPageEmpty = false;
};
