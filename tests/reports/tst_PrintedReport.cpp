// The printed report's geometry on a recording surface: the header, the sections and
// their start test, footers, record blocks with wrapped lines, and notes flowing over
// pages. The recording surface measures text by simple rules (see RecordingSurface.h),
// so the positions below are worked out by hand for a page 600 units wide: s = 4 / 3,
// k design units are 0.75 k, m = u = 15, lineH = 15, the detail font is 8.25 (141
// characters on a detail line, 138 on a note line, 10.3125 per line).

#include "TestMain.h"
#include "support/RecordingSurface.h"

#include "core/VaultRecord.h"
#include "reports/PainterSurface.h"
#include "reports/PrintedReport.h"
#include "ui/GlobaleTexts.h"
#include "ui/Pictures.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace {

using Drawn = RecordingSurface::Drawn;

const QString kLine = QStringLiteral("Rapport imprimé le 12 décembre 2026");

QByteArray rec(const char* kind, const QString& name, const QString& f1 = {}, const QString& f2 = {},
               const QString& f3 = {}, const QString& f4 = {}) {
    return VaultRecord{kind, "1765540000", name, f1, f2, f3, f4}.toText();
}

std::unique_ptr<RecordingSurface> print(const QList<QByteArray>& records, int height, int width = 600) {
    auto surface = std::make_unique<RecordingSurface>(width, height);
    PrintedReport(*surface, records, kLine).Print();
    return surface;
}

// The texts drawn in the note style (the note's pieces), in order.
QList<Drawn> notePieces(const RecordingSurface& s) {
    QList<Drawn> out;
    for (const Drawn& d : s.texts()) {
        if (d.size == 8.25 && d.width > 0)
            out.append(d);
    }
    return out;
}

// The split as the page flow first defined it: probe one character more at a time.
int linearPieceLength(const QString& rest, double room, const std::function<double(const QString&)>& height) {
    int n = 1;
    int h = 0;
    do {
        const QString probe = rest.left(n);
        ++n;
        h = int(std::trunc(height(probe)));
    } while (!(h >= room || rest.size() <= n));
    return n - 2;
}

} // namespace

class tst_PrintedReport : public QObject {
    Q_OBJECT

private slots:
    void workedExampleAtWidth600() {
        const auto s = print(
            {rec("TP1", "Mail", "anne", "pw", "mail.example.org"), rec("TP2", "Visa", "4970", "123", "0042")}, 1000);
        QCOMPARE(s->pages(), 1);
        const QList<Drawn> pics = s->pictures();
        QCOMPARE(pics.size(), 3);
        QCOMPARE(pics[0].picture, Pictures::PicCorvaneAbout());
        QCOMPARE(pics[0].rect, QRectF(7.5, 15, 96, 96));
        QCOMPARE(pics[0].penWidth, 1.0);

        const Drawn title = s->text(Globale::Cons_MyData());
        QCOMPARE(QPointF(title.x, title.y), QPointF(126, 61)); // hT = trunc(18 * 1.25) = 22
        QCOMPARE(title.size, 18.0);
        QVERIFY(title.bold);
        QCOMPARE(title.family, QString("Verdana"));
        QCOMPARE(title.color, QColor(0, 0, 0));
        QCOMPARE(title.width, 0.0);
        const Drawn line = s->texts().at(1);
        QCOMPARE(line.text, kLine);
        QCOMPARE(QPointF(line.x, line.y), QPointF(126, 75));
        QCOMPARE(line.size, 9.0);
        QCOMPARE(line.color, QColor(63, 63, 63));

        // The first section: advanced to 153, heading title at (78, 183), v = 168 after.
        QCOMPARE(pics[1].picture, Pictures::PicID());
        QCOMPARE(pics[1].rect, QRectF(15, 153, 48, 48));
        const Drawn heading = s->text(Globale::Cons_Passwords());
        QCOMPARE(QPointF(heading.x, heading.y), QPointF(78, 183));
        QCOMPARE(heading.size, 10.5);
        QVERIFY(heading.bold && heading.italic);
        QCOMPARE(heading.color, QColor(92, 92, 92));

        const Drawn mail = s->text("Mail");
        QCOMPARE(QPointF(mail.x, mail.y), QPointF(15, 228));
        QCOMPARE(mail.size, 12.0);
        QVERIFY(mail.bold && !mail.italic);
        const Drawn d1 = s->text("Nom d'utilisateur: anne / Mot de passe: pw");
        QCOMPARE(QPointF(d1.x, d1.y), QPointF(15, 243));
        QCOMPARE(d1.width, 0.0);
        QCOMPARE(d1.size, 8.25);
        QVERIFY(!d1.bold);
        QCOMPARE(d1.color, QColor(63, 63, 63));
        const Drawn d2 = s->text("mail.example.org");
        QCOMPARE(QPointF(d2.x, d2.y), QPointF(15, 258));

        // The second section on the same page: advanced to 303, separator 37.5 above.
        const QList<Drawn> lines = s->lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(QLineF(lines[0].x, lines[0].y, lines[0].x2, lines[0].y2), QLineF(15, 265.5, 585, 265.5));
        QCOMPARE(lines[0].color, QColor(127, 127, 127));
        QCOMPARE(pics[2].rect, QRectF(15, 303, 48, 48));
        QCOMPARE(s->text("Visa").y, 378.0);
        QCOMPARE(s->text("Numéro de carte: 4970 / Code de sécurité (CVV): 123").y, 393.0);
        QCOMPARE(s->text("Code PIN: 0042").y, 408.0);

        // The last footer, with the family set again.
        const QList<Drawn> texts = s->texts();
        const Drawn left = texts.at(texts.size() - 2), right = texts.last();
        QCOMPARE(left.text, kLine);
        QCOMPARE(QPointF(left.x, left.y), QPointF(15, 1020));
        QCOMPARE(right.text, QString("Page 1"));
        QCOMPARE(QPointF(right.x, right.y), QPointF(540, 1020));
        QCOMPARE(right.size, 7.5);
        QVERIFY(!right.bold);
        QCOMPARE(right.family, QString("Verdana"));
    }

    void nothingShownIsOnePageWithHeaderAndFooter() {
        const auto s = print({rec("TP9", "odd kind"), QByteArray()}, 1000);
        QCOMPARE(s->pages(), 1);
        QStringList texts;
        for (const Drawn& d : s->texts())
            texts << d.text;
        QCOMPARE(texts, (QStringList{Globale::Cons_MyData(), kLine, kLine, "Page 1"}));
        QCOMPARE(s->pictures().size(), 1);
    }

    // After the TP1 block v is 228; the TP2 section advances to 303 and needs 60 below.
    void sectionStartTest_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("headingPage");
        QTest::addColumn<double>("headingY");
        QTest::addColumn<int>("separators");
        QTest::newRow("exactly at H stays") << 363 << 0 << 303.0 << 1;
        QTest::newRow("one past H starts a page, no separator") << 362 << 1 << 45.0 << 0;
    }
    void sectionStartTest() {
        QFETCH(int, height);
        QFETCH(int, headingPage);
        QFETCH(double, headingY);
        QFETCH(int, separators);
        const auto s = print({rec("TP1", "A"), rec("TP2", "B")}, height);
        const Drawn heading = s->text(Globale::Cons_CreditCards());
        QCOMPARE(heading.page, headingPage);
        QCOMPARE(heading.y, headingY + 30);
        QCOMPARE(s->pictures().last().rect.top(), headingY);
        QCOMPARE(s->lines().size(), separators);
        if (headingPage == 1) {
            QCOMPARE(s->texts(0).last().text, QString("Page 1"));
            QCOMPARE(s->texts(0).last().y, height + 20.0);
        }
    }

    void noSeparatorAboveTheFirstPrintedSection_data() {
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<QList<double>>("lineYs");
        QTest::newRow("cards first, then notes")
            << QList<QByteArray>{rec("TP4", "N", {}, {}, {}, "x"), rec("TP2", "C")} << QList<double>{265.5};
        QTest::newRow("only notes") << QList<QByteArray>{rec("TP4", "N1", {}, {}, {}, "x"), rec("TP4", "N2")}
                                    << QList<double>{228 + 37.5};
        QTest::newRow("only licences") << QList<QByteArray>{rec("TP3", "L")} << QList<double>{};
    }
    void noSeparatorAboveTheFirstPrintedSection() {
        QFETCH(QList<QByteArray>, records);
        QFETCH(QList<double>, lineYs);
        const auto s = print(records, 1000);
        QList<double> ys;
        for (const Drawn& d : s->lines())
            ys << d.y;
        QCOMPARE(ys, lineYs);
    }

    void everyPageHasItsFooter() {
        QList<QByteArray> records;
        for (int i = 0; i < 40; ++i)
            records << rec("TP1", QString("R%1").arg(i), "u", "p", "w");
        const auto s = print(records, 400);
        QVERIFY(s->pages() > 3);
        for (int page = 0; page < s->pages(); ++page) {
            const QList<Drawn> texts = s->texts(page);
            const Drawn left = texts.at(texts.size() - 2), right = texts.last();
            QCOMPARE(left.text, kLine);
            QCOMPARE(QPointF(left.x, left.y), QPointF(15, 420));
            QCOMPARE(right.text, QString("Page %1").arg(page + 1));
            QCOMPARE(QPointF(right.x, right.y), QPointF(540, 420));
            QCOMPARE(right.size, 7.5);
            QCOMPARE(right.color, QColor(63, 63, 63));
            QVERIFY(!right.bold);
            if (page > 0) // a page a record block began starts with that record at 45
                QCOMPARE(texts.first().y, 45.0);
        }
        for (int i = 0; i < 40; ++i)
            QVERIFY(s->text(QString("R%1").arg(i)).page >= 0);
    }

    void wrappedDetailLinePushesTheRestDown() {
        // 40 + 300 characters: three lines of 141, h = trunc(3 * 10.3125) = 30 > lineH.
        const QString pw(300, 'x');
        const auto s = print({rec("TP1", "A", "anne", pw, "a.example"), rec("TP1", "B", "u", "p", "b.example")}, 1000);
        const Drawn d1 = s->text("Nom d'utilisateur: anne / Mot de passe: " + pw);
        QCOMPARE(QPointF(d1.x, d1.y), QPointF(15, 243));
        QCOMPARE(d1.width, 585.0);
        QCOMPARE(s->text("a.example").y, 258.0 + 30); // v became 258
        QCOMPARE(s->lines().first().y, 258 + 37.5);
        QCOMPARE(s->text("B").y, 318.0);
        QCOMPARE(s->text("b.example").y, 318.0 + 30);
    }

    void licenceBlockEndsLowerAndWrapsItsLicenceNumber() {
        const auto s =
            print({rec("TP3", "Ed", "anne", "KEY", "ed.example"), rec("TP3", "Fx", "bob", "K2", "fx")}, 1000);
        QCOMPARE(s->text("Nom d'utilisateur: anne").y, 243.0);
        QCOMPARE(s->text("Numéro de licence: KEY").y, 258.0);
        QCOMPARE(s->text("ed.example").y, 273.0);
        QCOMPARE(s->lines().first().y, 243 + 37.5); // v = trunc(228 + 15)
        QCOMPARE(s->text("Fx").y, 303.0);
    }

    void aBlockIsNeverSplitOverTwoPages() {
        // Eleven lines (h = 113): the address stands at 228 + 113 + 30, past H = 300.
        const QString pw(1500, 'x');
        const auto s = print({rec("TP1", "A", "anne", pw, "a.example"), rec("TP1", "B")}, 300);
        const Drawn address = s->text("a.example");
        QCOMPARE(address.page, 0);
        QCOMPARE(address.y, 371.0);
        QVERIFY(s->lines().isEmpty()); // H is not greater than v + 120
        QCOMPARE(s->text("B").page, 1);
        QCOMPARE(s->text("B").y, 45.0);
    }

    void noteOfOneLineLeavesVWhereItWas() {
        const auto s = print({rec("TP4", "N1", {}, {}, {}, "short note"), rec("TP4", "N2", {}, {}, {}, "")}, 1000);
        const Drawn note = s->text("short note");
        QCOMPARE(QPointF(note.x, note.y), QPointF(15, 243));
        QCOMPARE(note.width, 570.0);
        QCOMPARE(note.size, 8.25);
        QCOMPARE(s->text("N2").y, 288.0);
        QCOMPARE(s->lines().first().y, 228 + 37.5);
    }

    void noteOfSeveralLinesMovesVBelowIt() {
        const auto s = print({rec("TP4", "N1", {}, {}, {}, "a\nb\r\nc"), rec("TP4", "N2")}, 1000);
        QCOMPARE(s->text("N2").y, 228.0 + 30 + 15 + 60); // h = trunc(3 * 10.3125) = 30
    }

    // The note block starts at 228, so the room is H - 273. Four lines measure 41.
    void noteOfExactlyTheRoomStaysWhole_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pages");
        QTest::newRow("room 41: whole") << 314 << 1;
        QTest::newRow("room 40: flows") << 313 << 2;
    }
    void noteOfExactlyTheRoomStaysWhole() {
        QFETCH(int, height);
        QFETCH(int, pages);
        const QString note = "one\ntwo\nthree\nfour";
        const auto s = print({rec("TP4", "N", {}, {}, {}, note)}, height);
        QCOMPARE(s->pages(), pages);
        if (pages == 1)
            QCOMPARE(s->text(note).y, 243.0);
    }

    void noteFlowsOverThreePagesAndMore_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<int>("height");
        QString lines;
        for (int i = 0; i < 60; ++i)
            lines += QString("line %1\n").arg(i);
        QString words;
        for (int i = 0; i < 900; ++i)
            words += QString("word%1 ").arg(i);
        QString astral;
        for (int i = 0; i < 700; ++i)
            astral += QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xa9\r\n").repeated(i % 3 + 1) + "z";
        for (int h : {400, 401, 417, 433}) {
            QTest::addRow("short lines, H %d", h) << lines << h;
            QTest::addRow("one long paragraph, H %d", h) << words << h;
            QTest::addRow("surrogate pairs and CR LF, H %d", h) << astral << h;
        }
    }
    void noteFlowsOverThreePagesAndMore() {
        QFETCH(QString, note);
        QFETCH(int, height);
        const auto s = print({rec("TP4", "N", {}, {}, {}, note)}, height);
        QVERIFY(s->pages() >= 3);
        const QList<Drawn> pieces = notePieces(*s);
        QString joined;
        for (int i = 0; i < pieces.size(); ++i) {
            const Drawn& p = pieces[i];
            joined += p.text;
            QCOMPARE(p.page, i); // one piece per page, the rest on the last
            QCOMPARE(p.y, i == 0 ? 243.0 : 30.0);
            if (i + 1 < pieces.size()) {
                const double room = height - (i == 0 ? 228 : 15) - 45;
                QVERIFY(std::trunc(RecordingSurface::heightOf(p.text, 570, 8.25)) < room);
                QVERIFY2(!p.text.endsWith(QChar('\r')) || !pieces[i + 1].text.startsWith(QChar('\n')), "CR LF kept");
                QVERIFY2(p.text.isEmpty() || !p.text.back().isHighSurrogate(), "surrogate pair kept");
            }
        }
        QCOMPARE(joined, note);
        QCOMPARE(s->texts().last().text, QString("Page %1").arg(s->pages()));
    }

    // A surface on which a lone CR starts no line: there the shortest prefix that fills
    // the page ends between CR and LF, and the pair must still go to one page.
    void noteIsNeverSplitBetweenCrAndLf() {
        struct LfOnlySurface : RecordingSurface {
            using RecordingSurface::RecordingSurface;
            double TextHeight(const QString& text, double width) override {
                QString t = text;
                return RecordingSurface::TextHeight(t.remove(QChar('\r')), width);
            }
        } surface(600, 400);
        QString note;
        for (int i = 0; i < 120; ++i)
            note += QStringLiteral("line %1\r\n").arg(i);
        PrintedReport(surface, {rec("TP4", "N", {}, {}, {}, note)}, kLine).Print();
        const QList<Drawn> pieces = notePieces(surface);
        QVERIFY(pieces.size() >= 3);
        QString joined;
        for (const Drawn& p : pieces) {
            QVERIFY2(!p.text.endsWith(QChar('\r')), qPrintable(p.text.right(12)));
            joined += p.text;
        }
        QCOMPARE(joined, note);
    }

    // A page too short for a single line of the note: each page the note begins takes
    // one character, and the report ends.
    void noteOnAPageTooShortForOneLineStillEnds() {
        const QString note = QString::fromUtf8("ab\xf0\x9f\x98\x80\r\nc");
        const auto s = print({rec("TP4", "N", {}, {}, {}, note)}, 60);
        QStringList pieces;
        for (const Drawn& d : notePieces(*s))
            pieces << d.text;
        QCOMPARE(pieces, (QStringList{"", "a", "b", QString::fromUtf8("\xf0\x9f\x98\x80"), "\r\n", "c", ""}));
    }

    void bisectionChoosesTheProbesSplit_data() {
        QTest::addColumn<QString>("text");
        QString mixed;
        for (int i = 0; i < 400; ++i)
            mixed += (i % 7 == 0 ? QString("\n") : QString("w%1 ").arg(i * 37 % 1000));
        QTest::newRow("words and line breaks") << mixed;
        QTest::newRow("one long word") << QString(3000, 'm');
        QString astral;
        for (int i = 0; i < 700; ++i)
            astral += QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xa9\r\n").repeated(i % 3 + 1) + "z";
        QTest::newRow("surrogate pairs and CR LF") << astral;
        QTest::newRow("two characters") << QString("ab");
        QTest::newRow("one character") << QString("a");
    }
    void bisectionChoosesTheProbesSplit() {
        QFETCH(QString, text);
        // The recording surface's measure and a real one, in the note font.
        const auto fake = [](const QString& t) { return RecordingSurface::heightOf(t, 570, 8.25); };
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        PainterSurface real(painter, pdf);
        real.SetTextFont("Verdana");
        real.SetTextSize(11 * pdf.width() / 800.0);
        const double width = pdf.width() * 0.95;
        const auto measured = [&](const QString& t) { return real.TextHeight(t, width); };
        const double line = real.TextHeight("x", width);
        for (int lines = 0; lines < 12; ++lines) {
            for (double extra : {0.0, 0.5, 1.0}) {
                const double fakeRoom = lines * 10.3125 + extra;
                const double realRoom = std::trunc(lines * line + extra);
                const int fakeSplit = linearPieceLength(text, fakeRoom, fake);
                const int realSplit = linearPieceLength(text, realRoom, measured);
                // With no hint, and with hints on either side of the answer.
                for (double near : {0.0, 0.5, 1.0, 1.02, 3.0}) {
                    QCOMPARE(PrintedReport::NotePieceLength(text, fakeRoom, fake, int(near * (fakeSplit + 1))),
                             fakeSplit);
                    QCOMPARE(PrintedReport::NotePieceLength(text, realRoom, measured, int(near * (realSplit + 1))),
                             realSplit);
                }
            }
        }
        painter.end();
    }
};

CORVANE_GUI_TEST_MAIN(tst_PrintedReport)
#include "tst_PrintedReport.moc"
