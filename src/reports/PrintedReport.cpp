#include "reports/PrintedReport.h"

#include "core/Globale.h"
#include "core/VaultRecord.h"
#include "reports/PageSurface.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

const QString kFamily = QStringLiteral("Verdana");

int whole(double value) {
    return int(std::trunc(value));
}

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}

// Grapheme boundaries are found in a window around a position: clusters are short, and
// a whole note of 200 pages must not be scanned once per page.
constexpr int kClusterWindow = 32;

// n moved back to the nearest boundary between characters as a reader sees them (never
// inside a surrogate pair, never between CR and LF).
int characterBoundaryAtOrBefore(const QString& text, int n) {
    if (n <= 0 || n >= text.size())
        return n;
    const int from = std::max(0, n - kClusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.mid(from, n - from + kClusterWindow));
    finder.setPosition(n - from);
    if (finder.isAtBoundary())
        return n;
    const qsizetype back = finder.toPreviousBoundary();
    return back <= 0 ? from : from + int(back);
}

// A width no line of the report reaches: a text measured at it stands on one line.
constexpr double kOneLine = 1e6;

// The length of text's first character as a reader sees it.
int firstCharacterLength(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.left(kClusterWindow));
    const qsizetype next = finder.toNextBoundary();
    return next <= 0 ? std::min<int>(1, text.size()) : int(next);
}

} // namespace

PrintedReport::PrintedReport(PageSurface& surface, QList<QByteArray> records, QString reportLine)
    : m_surface(surface), m_records(std::move(records)), m_reportLine(std::move(reportLine)) {}

double PrintedReport::W() const {
    return m_surface.Width();
}

double PrintedReport::H() const {
    return m_surface.Height();
}

void PrintedReport::Print() {
    m_surface.SetPenWidth(1);
    m_s = 800.0 / W();
    m_m = 20 / m_s;
    // Measured before any font is set: the single-line reference of the wrap test.
    m_lineH = whole(m_surface.TextHeight(QStringLiteral("Ay0"), W()));
    Header();
    m_u = whole(m_m);
    m_v = whole(2 * m_m + d(64));
    m_pageNo = 1;
    m_pageHasContent = false;

    for (int position = 0; position < m_records.size(); ++position) {
        const int kind = VaultRecord::KindOfCode(Globale::QVField(m_records.at(position), 1));
        if (kind != 0)
            m_lists[kind - 1].append(position);
    }
    for (Kind kind : {Passwords, CreditCards, SoftwareLicences, SecureNotes})
        Section(kind);

    m_surface.SetColor(rgb(63, 63, 63));
    m_surface.SetTextFont(kFamily);
    m_surface.SetTextSize(d(10));
    m_surface.SetBold(false);
    Footer();
}

void PrintedReport::Header() {
    // The product logo, as in the about box.
    m_surface.DrawPicture(Pictures::PicCorvaneAbout(), QRectF(m_m / 2, m_m, d(128), d(128)));
    m_surface.SetColor(rgb(0, 0, 0));
    m_surface.SetTextFont(kFamily);
    m_surface.SetBold(true);
    m_surface.SetTextSize(d(24));
    const int hT = whole(m_surface.TextHeight(QStringLiteral("Text"), W()));
    const int x0 = whole(2 * m_m + d(128));
    int y = whole(hT + m_m + d(32));
    m_surface.DrawText(Globale::Cons_MyData(), x0, y);
    m_surface.SetColor(rgb(63, 63, 63));
    m_surface.SetTextSize(d(12));
    y = whole(y + hT / 1.5);
    m_surface.DrawText(m_reportLine, x0, y);
}

void PrintedReport::Section(Kind kind) {
    const QList<int>& list = m_lists[kind];
    if (list.isEmpty())
        return;
    m_v = whole(m_v + d(100));
    if (m_v + d(80) > H()) {
        PageBreak();
        m_v = whole(d(60));
    } else if (kind != Passwords && m_pageHasContent) {
        m_surface.SetColor(rgb(127, 127, 127));
        m_surface.DrawLine(m_u, m_v - d(50), W() - m_m, m_v - d(50));
    }
    static const QVPicture* (*const icons[4])() = {Pictures::PicID, Pictures::PicCard, Pictures::PicCD,
                                                   Pictures::PicNotes};
    static QString (*const titles[4])() = {Globale::Cons_Passwords, Globale::Cons_CreditCards,
                                           Globale::Cons_SoftwareLicenses, Globale::Cons_SecureNotes};
    m_surface.SetColor(rgb(92, 92, 92));
    m_surface.SetTextSize(d(14));
    m_surface.SetItalic(true);
    m_surface.SetBold(true);
    m_surface.DrawPicture(icons[kind](), QRectF(m_u, m_v, d(64), d(64)));
    m_surface.DrawText(titles[kind](), m_u + m_m + d(64), m_v + d(40));
    m_surface.SetItalic(false);
    m_v = whole(m_v + m_m);

    for (int i = 0; i < list.size(); ++i) {
        const QByteArray& record = m_records.at(list.at(i));
        const bool last = i == list.size() - 1;
        if (kind == SecureNotes)
            NoteBlock(record, last);
        else
            RecordBlock(kind, record, last);
    }
}

void PrintedReport::TitleStyle() {
    m_surface.SetColor(rgb(0, 0, 0));
    m_surface.SetTextSize(d(16));
    m_surface.SetBold(true);
}

void PrintedReport::DetailStyle() {
    m_surface.SetColor(rgb(63, 63, 63));
    m_surface.SetTextSize(d(11));
    m_surface.SetBold(false);
}

void PrintedReport::Block(QList<BlockLine> lines) {
    const auto newPage = [this] {
        PageBreak();
        m_v = whole(d(60));
        m_pageHasContent = false;
        m_blockPageEmpty = true;
    };
    m_blockPageEmpty = false;
    m_v = whole(m_v + d(80));
    if (m_v + d(80) > H())
        newPage();
    TitleStyle();
    Measure(lines[0]);
    DetailStyle();
    for (qsizetype i = 1; i < lines.size(); ++i)
        Measure(lines[i]);
    if (!m_blockPageEmpty) {
        // Every line reaches at most its height below its baseline.
        int v = m_v;
        double reach = 0;
        for (const BlockLine& line : lines) {
            reach = std::max(reach, v + d(line.dy) + line.h);
            if (line.wrapped)
                v = v + line.h;
        }
        if (reach > H())
            newPage();
    }
    TitleStyle();
    DrawBlockLine(lines[0], true);
    DetailStyle();
    for (qsizetype i = 1; i < lines.size(); ++i)
        DrawBlockLine(lines[i], false);
}

void PrintedReport::Measure(BlockLine& line) {
    line.h = whole(m_surface.TextHeight(line.text, W() - m_m));
    // A text longer than a line wraps whatever the wrap test says: on one line it would
    // run off the page.
    line.wrapped = (line.tested && m_lineH < line.h) || line.h > whole(m_surface.TextHeight(line.text, kOneLine));
}

void PrintedReport::DrawBlockLine(const BlockLine& line, bool title) {
    if (!line.wrapped) {
        if (m_v + d(line.dy) + line.h > H() && !m_blockPageEmpty)
            BlockPageBreak(line, title);
        m_surface.DrawText(line.text, m_u, m_v + d(line.dy));
    } else if (m_v + d(line.dy) + line.h <= H()) {
        m_surface.DrawText(line.text, m_u, m_v + d(line.dy), W() - m_m);
        m_v = m_v + line.h;
    } else {
        FlowBlockLine(line, title);
    }
    m_blockPageEmpty = false;
}

void PrintedReport::FlowBlockLine(const BlockLine& line, bool title) {
    const double width = W() - m_m;
    const auto height = [&](const QString& text) { return m_surface.TextHeight(text, width); };
    QString rest = line.text;
    int hint = 0;
    do {
        const double y = m_v + d(line.dy);
        int n = NotePieceLength(rest, whole(H() - y), height, hint);
        hint = m_blockPageEmpty ? n + 1 : 0;
        n = characterBoundaryAtOrBefore(rest, n);
        // As with notes, a page this block began takes at least one character, so the
        // flow ends however short the pages are.
        if (n == 0 && m_blockPageEmpty)
            n = firstCharacterLength(rest);
        if (n > 0)
            m_surface.DrawText(rest.left(n), m_u, y, width);
        rest.remove(0, n);
        BlockPageBreak(line, title);
    } while (!rest.isEmpty() && TallerThan(rest, width, H() - (m_v + d(line.dy)), hint));
    if (!rest.isEmpty()) {
        m_surface.DrawText(rest, m_u, m_v + d(line.dy), width);
        m_v = m_v + m_h;
    }
}

void PrintedReport::BlockPageBreak(const BlockLine& line, bool title) {
    PageBreak();
    // The line goes on with its baseline where a record's title stands on a page that
    // the record began.
    m_v = whole(d(60) - d(line.dy));
    m_blockPageEmpty = true;
    if (title)
        TitleStyle();
    else
        DetailStyle();
}

void PrintedReport::RecordBlock(Kind kind, const QByteArray& record, bool last) {
    const QString f4 = Globale::QVField(record, 4);
    const QString f5 = Globale::QVField(record, 5);
    const QString f6 = Globale::QVField(record, 6);

    const QString sep = QStringLiteral(": ");
    const QString slash = QStringLiteral(" / ");
    QList<BlockLine> lines{{Globale::QVField(record, 3)}};
    switch (kind) {
    case Passwords:
        lines.append({Globale::Cons_Name() + sep + f4 + slash + Globale::Cons_Pass() + sep + f5, 20, true});
        lines.append({f6, 40, true});
        break;
    case CreditCards:
        lines.append({Globale::Cons_CardNo() + sep + f4 + slash + Globale::Cons_CardCVV() + sep + f5, 20, true});
        lines.append({Globale::Cons_CardPIN() + sep + f6, 40});
        break;
    case SoftwareLicences:
        lines.append({Globale::Cons_Name() + sep + f4, 20});
        lines.append({Globale::Cons_LicenseNo() + sep + f5, 40, true});
        lines.append({f6, 60, true});
        break;
    case SecureNotes:
        break;
    }
    Block(std::move(lines));
    if (kind == SoftwareLicences)
        m_v = whole(m_v + d(20));
    SeparatorBelow(last);
    m_pageHasContent = true;
}

void PrintedReport::SeparatorBelow(bool last) {
    if (last || !(H() > m_v + d(160)))
        return;
    m_surface.SetColor(rgb(127, 127, 127));
    m_surface.DrawLine(m_u, m_v + d(50), W() - m_m, m_v + d(50));
}

int PrintedReport::NotePieceLength(const QString& rest, double room,
                                   const std::function<double(const QString&)>& height, int hint) {
    const int cap = std::max<int>(1, int(rest.size()) - 1);
    const auto reaches = [&](int n) { return whole(height(rest.left(n))) >= room; };
    // The shortest prefix that reaches the room, below cap, lies in (lo, hi]: lo never
    // reaches it (0 stands for no prefix), hi does or is cap, where the search stops in
    // any case.
    int lo = 0;
    int hi = cap;
    if (hint > 1 && hint < cap) {
        int step = std::max(8, hint / 256);
        if (reaches(hint)) {
            hi = hint;
            while (hi - step > 0 && reaches(hi - step)) {
                hi -= step;
                step *= 2;
            }
            lo = std::max(0, hi - step);
        } else {
            lo = hint;
            while (lo + step < cap && !reaches(lo + step)) {
                lo += step;
                step *= 2;
            }
            hi = std::min(cap, lo + step);
        }
    } else {
        hi = 1;
        while (hi < cap && !reaches(hi)) {
            lo = hi;
            hi = std::min(cap, hi * 2);
        }
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (reaches(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi - 1;
}

bool PrintedReport::TallerThan(const QString& rest, double width, double room, int hint) {
    // A prefix already taller than the room answers without measuring the whole rest,
    // which may be a note of a hundred pages.
    for (qsizetype n = std::max(1024, 2 * hint); n < rest.size(); n *= 2) {
        if (whole(m_surface.TextHeight(rest.left(n), width)) > room)
            return true;
    }
    m_h = whole(m_surface.TextHeight(rest, width));
    return m_h > room;
}

void PrintedReport::NoteBlock(const QByteArray& record, bool last) {
    Block({{Globale::QVField(record, 3)}});
    QString rest = Globale::QVField(record, 7);

    const double width = W() - 2 * m_u;
    const auto height = [&](const QString& text) { return m_surface.TextHeight(text, width); };
    bool pageBegunByNote = false;
    int hint = 0;
    while (!rest.isEmpty() && TallerThan(rest, width, (H() - m_v) - d(60), hint)) {
        int n = NotePieceLength(rest, (H() - m_v) - d(60), height, hint);
        // The next page, begun at the same height, holds about as much.
        hint = pageBegunByNote ? n + 1 : 0;
        n = characterBoundaryAtOrBefore(rest, n);
        // On a page the note itself began, at least one character is placed, however
        // little room the page has: every page then takes something and the flow ends.
        if (n == 0 && pageBegunByNote)
            n = firstCharacterLength(rest);
        m_surface.DrawText(rest.left(n), m_u, m_v + d(20), width);
        rest.remove(0, n);
        PageBreak();
        m_v = whole(d(20));
        m_pageHasContent = true;
        pageBegunByNote = true;
        m_surface.SetColor(rgb(63, 63, 63));
        m_surface.SetTextSize(d(11));
    }
    if (rest.isEmpty())
        m_h = whole(m_surface.TextHeight(rest, width));
    m_surface.DrawText(rest, m_u, m_v + d(20), width);
    if (m_h > m_surface.TextHeight(QStringLiteral("Text"), W()))
        m_v = whole((m_v + m_h) + d(20));
    SeparatorBelow(last);
    m_pageHasContent = true;
}

void PrintedReport::PageBreak() {
    m_surface.SetColor(rgb(63, 63, 63));
    m_surface.SetTextSize(d(10));
    m_surface.SetBold(false);
    Footer();
    m_surface.NextPage();
    ++m_pageNo;
}

void PrintedReport::Footer() {
    m_surface.DrawText(m_reportLine, m_m, H() + 20);
    m_surface.DrawText(Globale::Cons_Page() + QChar(' ') + QString::number(m_pageNo), W() - d(80), H() + 20);
}
