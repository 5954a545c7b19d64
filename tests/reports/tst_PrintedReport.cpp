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
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

namespace {

using Drawn = RecordingSurface::Drawn;

// A fixed text in place of one made from the current day, so the drawn output is the same on every
// run. The report puts it under its title and at the left of every footer.
const QString kLine = QStringLiteral("Rapport imprimé le 12 décembre 2026");

// The meaning of f1 to f4 depends on the kind: user, password and address for TP1; number,
// security code and PIN for TP2; user, licence number and address for TP3. A TP4 note is in f4,
// which is why the notes below pass three empty fields first.
QByteArray rec(const char* kind, const QString& name, const QString& f1 = {}, const QString& f2 = {},
               const QString& f3 = {}, const QString& f4 = {}) {
    return VaultRecord{kind, "1765540000", name, f1, f2, f3, f4}.toText();
}

// Prints the records on a fresh surface and hands the surface to the caller, who reads the
// recorded calls from it. The default width of 600 is the one the expected positions are worked
// out for.
std::unique_ptr<RecordingSurface> print(const QList<QByteArray>& records, int height, int width = 600) {
    auto surface = std::make_unique<RecordingSurface>(width, height);
    PrintedReport(*surface, records, kLine).Print();
    return surface;
}

// The texts drawn in the note style (the note's pieces), in order.
QList<Drawn> notePieces(const RecordingSurface& s) {
    QList<Drawn> out;
    for (const Drawn& d : s.texts()) {
        // Size alone would also match detail lines. Those have width 0 while they fit on one line,
        // but a wrapped one has size 8.25 and width 585 and would be taken for a note, so this is
        // meant for reports made of notes. The size can be compared exactly, as 8.25 has an exact
        // binary value.
        if (d.size == 8.25 && d.width > 0)
            out.append(d);
    }
    return out;
}

// The split as the page flow first defined it: probe one character more at a time.
int linearPieceLength(const QString& rest, double room, const std::function<double(const QString&)>& height) {
    // n is the length of the next probe, not of the one just measured.
    int n = 1;
    int h = 0;
    do {
        const QString probe = rest.left(n);
        ++n;
        // The height is truncated before it is compared: four lines of 10.3125 are 41.25 and count
        // as 41, which fills a room of 41 but not one of 41.25.
        h = int(std::trunc(height(probe)));
    } while (!(h >= room || rest.size() <= n));
    // n is one past the last probe here, so this is one character less than that probe: if five
    // characters fill the room, n is 6 and the piece is 4. If no probe fills it, a text of 10
    // characters ends the loop at a probe of 9 and gives 8.
    return n - 2;
}

// One line per drawing call, with the settings it was drawn in.
QStringList listing(const RecordingSurface& s) {
    // Pictures are recognised by their address, which changes from run to run, so the listing
    // shows these names instead.
    const QList<std::pair<const QVPicture*, const char*>> names{{Pictures::PicCorvaneAbout(), "logo"},
                                                                {Pictures::PicID(), "passwords"},
                                                                {Pictures::PicCard(), "cards"},
                                                                {Pictures::PicCD(), "licences"},
                                                                {Pictures::PicNotes(), "notes"}};
    QStringList out;
    for (const Drawn& d : s.drawn) {
        // Colour, font and pen are added to every call, lines and pictures included, so a setting
        // left over from an earlier call shows up as a difference.
        const QString look = QStringLiteral("%1 %2 %3%4%5 pen %6")
                                 .arg(d.color.name(), d.family)
                                 .arg(d.size)
                                 .arg(d.bold ? " bold" : "", d.italic ? " italic" : "")
                                 .arg(d.penWidth);
        switch (d.op) {
        case RecordingSurface::Op::Text: {
            QString text = d.text;
            // Line breaks are written out as \r and \n, because the expected listing is split at
            // line feeds and each call must stay on one line.
            text.replace(QChar('\r'), QStringLiteral("\\r")).replace(QChar('\n'), QStringLiteral("\\n"));
            // The recorded text goes in with the last arg call, together with look. Both are
            // replaced in one pass, so a percent sign and digit in a value can't be taken for a
            // place marker.
            out << QStringLiteral("page %1 text %2,%3 width %4 %5 [%6]")
                       .arg(d.page)
                       .arg(d.x)
                       .arg(d.y)
                       .arg(d.width)
                       .arg(look, text);
            break;
        }
        case RecordingSurface::Op::Line:
            out << QStringLiteral("page %1 line %2,%3 %4,%5 %6")
                       .arg(d.page)
                       .arg(d.x)
                       .arg(d.y)
                       .arg(d.x2)
                       .arg(d.y2)
                       .arg(look);
            break;
        case RecordingSurface::Op::Picture: {
            // Stays in the listing for a picture that is not among the names, so that it differs
            // from the expected line instead of being left out.
            QString name = QStringLiteral("?");
            for (const auto& [picture, pictureName] : names) {
                if (picture == d.picture)
                    name = QString::fromLatin1(pictureName);
            }
            out << QStringLiteral("page %1 picture %2 %3,%4 %5x%6 %7")
                       .arg(d.page)
                       .arg(name)
                       .arg(d.rect.x())
                       .arg(d.rect.y())
                       .arg(d.rect.width())
                       .arg(d.rect.height())
                       .arg(look);
            break;
        }
        }
    }
    return out;
}

// What the first drawing call that leaves the page's printable area drew, or that
// overlaps a line of its record drawn before it; empty when none does. A text reaches
// its measured height below its first baseline; the footers stand below the page by
// design.
QString outsideThePage(const RecordingSurface& s) {
    const double W = s.Width(), H = s.Height();
    // The last title, detail line or note, against which the next one is checked. It points into
    // s.drawn, which doesn't change during the loop.
    const Drawn* previous = nullptr;
    for (const Drawn& d : s.drawn) {
        const QString where = QStringLiteral("page %1 at %2,%3").arg(d.page).arg(d.x).arg(d.y);
        switch (d.op) {
        case RecordingSurface::Op::Text: {
            // Leaves the switch before previous is touched, so a footer neither counts as outside
            // nor takes part in the overlap check.
            if (d.y == H + 20)
                break;
            double right = d.x + d.width;
            // Width 0 means that the text was drawn without wrapping, so its reach is worked out
            // from its longest line at half the font size per character: 141 characters of 8.25
            // reach 15 + 581.625, still within 600. CR LF is made one break first, or it would
            // count as two.
            if (d.width == 0) {
                for (const QString& line : QString(d.text).replace("\r\n", "\n").split(QRegularExpression("[\r\n]")))
                    right = std::max(right, d.x + line.size() * d.size / 2);
            }
            // For an unwrapped text the huge width leaves the breaks in the text itself as the
            // only ones that make a line.
            const double bottom = d.y + RecordingSurface::heightOf(d.text, d.width > 0 ? d.width : 1e9, d.size);
            // Touching the edge is allowed: a wrapped line at 15 with a width of 585 ends at
            // exactly 600.
            if (right > W || bottom > H)
                return QStringLiteral("%1 reaches %2,%3: %4").arg(where).arg(right).arg(bottom).arg(d.text.left(40));
            // Record titles (12) and detail lines and notes (8.25) stand below each other.
            const bool blockText = d.size == 12 || d.size == 8.25;
            // Two texts may touch: a title at 228 is 15 high, and the detail line at 243 passes.
            // On a new page there is nothing above to overlap.
            if (blockText && previous && previous->page == d.page &&
                d.y < previous->y + RecordingSurface::heightOf(
                                        previous->text, previous->width > 0 ? previous->width : 1e9, previous->size))
                return QStringLiteral("%1 overlaps %2").arg(where, previous->text.left(40));
            // A heading or any other text ends the run, so the first title below it is compared
            // with nothing.
            previous = blockText ? &d : nullptr;
            break;
        }
        case RecordingSurface::Op::Line:
            if (std::max(d.x, d.x2) > W || std::max(d.y, d.y2) > H)
                return QStringLiteral("line %1").arg(where);
            break;
        case RecordingSurface::Op::Picture:
            if (d.rect.right() > W || d.rect.bottom() > H)
                return QStringLiteral("picture %1").arg(where);
            break;
        }
    }
    return {};
}

// A text of count words, each prefix and a number, one space between them.
QString markers(const QString& prefix, int count) {
    // Numbers are padded to one length, two digits below 100 words and four from there on, so no
    // word is the beginning of another and a lost or repeated one can't go unnoticed.
    QStringList words;
    for (int i = 1; i <= count; ++i)
        words << prefix + QString::number(i).rightJustified(count < 100 ? 2 : 4, QChar('0'));
    return words.join(QChar(' '));
}

// Records of every kind whose blocks all fit on their pages: short and wrapped detail
// lines, notes of one and several lines, an empty one and one over several pages.
QList<QByteArray> ordinaryRecords() {
    // The expected listing in the fixture file is drawn from exactly these records: a change to
    // any value, count or order here changes it.
    QList<QByteArray> records;
    for (int i = 0; i < 10; ++i) {
        // Records 0, 3, 6 and 9 get 20 times 8 characters; these 160 are more than the 141 of a
        // detail line, so the line wraps.
        const QString pass =
            i % 3 == 0 ? QStringLiteral("Secret%1-").arg(i).repeated(20) : QStringLiteral("pw%1").arg(i);
        records << rec("TP1", QStringLiteral("Compte %1").arg(i), QStringLiteral("user%1").arg(i), pass,
                       QStringLiteral("https://site%1.example").arg(i));
    }
    records << rec("TP1", QStringLiteral("Été à Zürich"), {}, {}, {});
    for (int i = 0; i < 4; ++i)
        records << rec("TP2", QStringLiteral("Carte %1").arg(i),
                       QStringLiteral("49701000200030%1").arg(i, 2, 10, QChar('0')), QStringLiteral("12%1").arg(i),
                       QStringLiteral("00%1").arg(i, 2, 10, QChar('0')));
    for (int i = 0; i < 4; ++i) {
        // Only the second licence gets a long key, 30 times 6 characters, so a wrapped block
        // stands between short ones.
        const QString key = i == 1 ? QStringLiteral("KEY-%1-").arg(i).repeated(30) : QStringLiteral("KEY-%1").arg(i);
        records << rec("TP3", QStringLiteral("Logiciel %1").arg(i), QStringLiteral("owner%1").arg(i), key,
                       QStringLiteral("https://vendor%1.example").arg(i));
    }
    // Seventy lines of 10.3125 are about 722 units, more than a page 400 high can hold.
    QString longNote;
    for (int i = 0; i < 70; ++i)
        longNote += QStringLiteral("ligne %1 de la note\n").arg(i);
    records << rec("TP4", "Note courte", {}, {}, {}, "une ligne") << rec("TP4", "Note vide")
            << rec("TP4", "Note en lignes", {}, {}, {}, "a\nb\r\nc") << rec("TP4", "Note longue", {}, {}, {}, longNote)
            << rec("TP4", "Note finale", {}, {}, {}, "fin");
    return records;
}

} // namespace

// The tests share no state: each prints its own records and reads the calls back. The expected
// positions follow v, which a record sets to the y of its title. Its lines stand at v + 15 and v +
// 30, the next separator at v + 37.5, the next title of the section at v + 60 and the picture of a
// new section at v + 75. A wrapped line adds its truncated height to v.
class tst_PrintedReport : public QObject {
    Q_OBJECT

private slots:
    void workedExampleAtWidth600() {
        const auto s = print(
            {rec("TP1", "Mail", "anne", "pw", "mail.example.org"), rec("TP2", "Visa", "4970", "123", "0042")}, 1000);
        // Tall enough for both sections, so no page break disturbs the positions that follow.
        QCOMPARE(s->pages(), 1);
        const QList<Drawn> pics = s->pictures();
        QCOMPARE(pics.size(), 3);
        QCOMPARE(pics[0].picture, Pictures::PicCorvaneAbout());
        QCOMPARE(pics[0].rect, QRectF(7.5, 15, 96, 96));
        QCOMPARE(pics[0].penWidth, 1.0);

        const Drawn title = s->text(Globale::Cons_MyData());
        // Positions are doubles compared through QPointF, which allows for rounding.
        QCOMPARE(QPointF(title.x, title.y), QPointF(126, 61)); // hT = trunc(18 * 1.25) = 22
        QCOMPARE(title.size, 18.0);
        QVERIFY(title.bold);
        QCOMPARE(title.family, QString("Verdana"));
        QCOMPARE(title.color, QColor(0, 0, 0));
        QCOMPARE(title.width, 0.0);
        // Taken by its place, as the same text is drawn again in the footer.
        const Drawn line = s->texts().at(1);
        QCOMPARE(line.text, kLine);
        QCOMPARE(QPointF(line.x, line.y), QPointF(126, 75));
        QCOMPARE(line.size, 9.0);
        QCOMPARE(line.color, QColor(63, 63, 63));

        // The first section: advanced to 153, heading title at (78, 183), v = 168 after.
        QCOMPARE(pics[1].picture, Pictures::PicID());
        QCOMPARE(pics[1].rect, QRectF(15, 153, 48, 48));
        const Drawn heading = s->text(Globale::Cons_Passwords());
        // The heading stands 30 below the top of its picture, and 15 to the right of it: 15 + 48 +
        // 15 = 78.
        QCOMPARE(QPointF(heading.x, heading.y), QPointF(78, 183));
        QCOMPARE(heading.size, 10.5);
        QVERIFY(heading.bold && heading.italic);
        QCOMPARE(heading.color, QColor(92, 92, 92));

        const Drawn mail = s->text("Mail");
        // A section's first title is 75 below the top of its picture: 153 + 75 = 228, and 303 + 75
        // = 378 for Visa further down.
        QCOMPARE(QPointF(mail.x, mail.y), QPointF(15, 228));
        QCOMPARE(mail.size, 12.0);
        QVERIFY(mail.bold && !mail.italic);
        const Drawn d1 = s->text("Nom d'utilisateur: anne / Mot de passe: pw");
        QCOMPARE(QPointF(d1.x, d1.y), QPointF(15, 243));
        // A line that fits is drawn with width 0; only a wrapped one gets the width 585.
        QCOMPARE(d1.width, 0.0);
        QCOMPARE(d1.size, 8.25);
        QVERIFY(!d1.bold);
        QCOMPARE(d1.color, QColor(63, 63, 63));
        const Drawn d2 = s->text("mail.example.org");
        QCOMPARE(QPointF(d2.x, d2.y), QPointF(15, 258));

        // The second section on the same page: advanced to 303, separator 37.5 above.
        const QList<Drawn> lines = s->lines();
        QCOMPARE(lines.size(), 1);
        // From margin to margin, and halfway between v = 228 and the next section at 303.
        QCOMPARE(QLineF(lines[0].x, lines[0].y, lines[0].x2, lines[0].y2), QLineF(15, 265.5, 585, 265.5));
        QCOMPARE(lines[0].color, QColor(127, 127, 127));
        QCOMPARE(pics[2].rect, QRectF(15, 303, 48, 48));
        QCOMPARE(s->text("Visa").y, 378.0);
        QCOMPARE(s->text("Numéro de carte: 4970 / Code de sécurité (CVV): 123").y, 393.0);
        QCOMPARE(s->text("Code PIN: 0042").y, 408.0);

        // The last footer, with the family set again.
        const QList<Drawn> texts = s->texts();
        // The footer is the last thing drawn on a page, its left text before the page number.
        const Drawn left = texts.at(texts.size() - 2), right = texts.last();
        QCOMPARE(left.text, kLine);
        // Footers stand 20 below the page height, here 1000 + 20, which is also how the other
        // tests tell them from the content.
        QCOMPARE(QPointF(left.x, left.y), QPointF(15, 1020));
        QCOMPARE(right.text, QString("Page 1"));
        QCOMPARE(QPointF(right.x, right.y), QPointF(540, 1020));
        QCOMPARE(right.size, 7.5);
        QVERIFY(!right.bold);
        QCOMPARE(right.family, QString("Verdana"));
    }

    // The drawing calls of ordinary records, each block of which fits on its page, as
    // the report has always made them.
    void ordinaryRecordsDrawAsTheyAlwaysHave() {
        const auto s = print(ordinaryRecords(), 400);
        // Makes sure that the records really cross several page ends, so the listing covers page
        // breaks too.
        QVERIFY(s->pages() > 5);
        QVERIFY2(outsideThePage(*s).isEmpty(), qPrintable(outsideThePage(*s)));
        QFile file(QStringLiteral(CORVANE_TEST_FIXTURES "/ordinary-report.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The fixture's closing line feed would give an empty last entry; skipping empty parts
        // keeps the counts equal.
        const QStringList expected = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        const QStringList drawn = listing(*s);
        // The lines are compared before the counts, so a failure names the first call that
        // differs. The smaller count bounds the loop, as either list may be the longer one.
        for (qsizetype i = 0; i < std::min(drawn.size(), expected.size()); ++i)
            QCOMPARE(drawn[i], expected[i]);
        QCOMPARE(drawn.size(), expected.size());
    }

    // Values made of distinct words, so each can be found whole among what was drawn.
    void everyCharacterOfEveryValueIsOnAPage_data() {
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<QStringList>("values");
        // Of five characters a word and a space between, 30 words make 179 characters and 40 make
        // 239, so each of these needs more than one line as a title or detail line.
        const QString designation = markers("Dsg", 30), pin = markers("Pin", 40), user = markers("Usr", 40);
        // Most rows add a short second record, so that a block has to follow the one with the long
        // value.
        QTest::newRow("designation of a password")
            << QList<QByteArray>{rec("TP1", designation, "anne", "pw", "a.example"), rec("TP1", "B")}
            << QStringList{designation, "a.example"};
        QTest::newRow("designation of a note")
            << QList<QByteArray>{rec("TP4", designation, {}, {}, {}, "note\ntext"), rec("TP4", "N")}
            << QStringList{designation, "note\ntext"};
        QTest::newRow("PIN") << QList<QByteArray>{rec("TP2", "Card", "4970", "123", pin), rec("TP2", "C")}
                             << QStringList{pin};
        QTest::newRow("licence user name")
            << QList<QByteArray>{rec("TP3", "Soft", user, "KEY", "v.example"), rec("TP3", "S")}
            << QStringList{user, "KEY", "v.example"};
        QList<QByteArray> wrapped;
        QStringList passwords;
        for (int i = 0; i < 30; ++i) {
            // The number of words changes from record to record, 20, 57, 94, 41 and so on, so
            // blocks of different heights meet the foot of a page. Even 20 words make 139
            // characters, which with the 37 in front of them are too many for one line. The
            // record's number is in each word, so no password can be found inside another.
            passwords << markers(QStringLiteral("P%1w").arg(i, 2, 10, QChar('0')), 20 + i * 37 % 90);
            wrapped << rec("TP1", QStringLiteral("R%1").arg(i), "u", passwords.last(),
                           QStringLiteral("w%1.example").arg(i));
        }
        QTest::newRow("wrapped lines at the foot of pages") << wrapped << passwords;
        // 13999 characters are about 100 detail lines, or some 1030 units, against a page of 400.
        const QString huge = markers("Lp", 2000);
        QTest::newRow("password longer than a page")
            << QList<QByteArray>{rec("TP1", "A", "anne", huge, "after.example"), rec("TP1", "B", "bob", "pw", "b")}
            << QStringList{huge, "after.example", "bob"};
        // A title line holds 97 characters, so these 3499 need 37 lines of 15, or 555 units: the
        // title alone is taller than the page.
        const QString hugeTitle = markers("Dl", 500);
        QTest::newRow("designation longer than a page")
            << QList<QByteArray>{rec("TP3", hugeTitle, "anne", "KEY", "after.example")}
            << QStringList{hugeTitle, "anne", "KEY", "after.example"};
    }
    void everyCharacterOfEveryValueIsOnAPage() {
        QFETCH(QList<QByteArray>, records);
        QFETCH(QStringList, values);
        const auto s = print(records, 400);
        QVERIFY2(outsideThePage(*s).isEmpty(), qPrintable(outsideThePage(*s)));
        // The texts are joined with nothing between them, so a value cut at a page end becomes
        // whole again if no character was lost or drawn twice at the cut.
        QString joined;
        for (const Drawn& d : s->texts()) {
            // A footer is drawn between the two parts of a value that goes on over the page, and
            // would break it apart here.
            if (d.y != s->Height() + 20)
                joined += d.text;
        }
        for (const QString& value : values)
            QVERIFY2(joined.count(value) == 1, qPrintable(value.left(40)));
    }

    void nothingShownIsOnePageWithHeaderAndFooter() {
        // An unknown kind and an empty record are passed over without a section of their own, and
        // the page is still finished with its footer.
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
        // The section needs 303 + 60 = 363, and a page of just that height is enough; at 362 it
        // moves to the next page, where its picture stands at 45.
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
        // The page that was left must have got its footer before the new one began.
        if (headingPage == 1) {
            QCOMPARE(s->texts(0).last().text, QString("Page 1"));
            QCOMPARE(s->texts(0).last().y, height + 20.0);
        }
    }

    void noSeparatorAboveTheFirstPrintedSection_data() {
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::addColumn<QList<double>>("lineYs");
        // The note comes first in the list, but the cards are printed first: the single line
        // stands above the notes, at 228 + 37.5.
        QTest::newRow("cards first, then notes")
            << QList<QByteArray>{rec("TP4", "N", {}, {}, {}, "x"), rec("TP2", "C")} << QList<double>{265.5};
        // Here the line separates the two records of one section; the heading above them has none.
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
        // With too few pages the loop below would prove little about the footers between them.
        QVERIFY(s->pages() > 3);
        for (int page = 0; page < s->pages(); ++page) {
            const QList<Drawn> texts = s->texts(page);
            const Drawn left = texts.at(texts.size() - 2), right = texts.last();
            QCOMPARE(left.text, kLine);
            // The page height of 400 and 20 more, on the last page as on those before it.
            QCOMPARE(QPointF(left.x, left.y), QPointF(15, 420));
            QCOMPARE(right.text, QString("Page %1").arg(page + 1));
            QCOMPARE(QPointF(right.x, right.y), QPointF(540, 420));
            QCOMPARE(right.size, 7.5);
            QCOMPARE(right.color, QColor(63, 63, 63));
            // Titles are bold and the footer follows whatever the page drew last, so the font has
            // to be set again for it.
            QVERIFY(!right.bold);
            if (page > 0) // a page a record block began starts with that record at 45
                QCOMPARE(texts.first().y, 45.0);
        }
        // Looks for every title, so that none is lost where the page changes.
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
        // v is 228 + 30 = 258, and the next title stands 60 below it. Without the wrapped line it
        // would be at 288.
        QCOMPARE(s->text("B").y, 318.0);
        QCOMPARE(s->text("b.example").y, 318.0 + 30);
    }

    void licenceBlockEndsLowerAndWrapsItsLicenceNumber() {
        const auto s =
            print({rec("TP3", "Ed", "anne", "KEY", "ed.example"), rec("TP3", "Fx", "bob", "K2", "fx")}, 1000);
        // A licence has three lines below its title instead of two, so v ends one line lower, at
        // 243, and the address at v + 30 is 273. The next title follows at 243 + 60 = 303.
        QCOMPARE(s->text("Nom d'utilisateur: anne").y, 243.0);
        QCOMPARE(s->text("Numéro de licence: KEY").y, 258.0);
        QCOMPARE(s->text("ed.example").y, 273.0);
        QCOMPARE(s->lines().first().y, 243 + 37.5); // v = trunc(228 + 15)
        QCOMPARE(s->text("Fx").y, 303.0);
    }

    // Eleven lines (h = 113) from 228 would reach 228 + 15 + 113 = 356, past H = 300:
    // the block starts the next page whole, and the heading stays at the foot of the first.
    void aBlockThatWouldReachPastTheFootStartsTheNextPage() {
        const QString pw(1500, 'x');
        const auto s = print({rec("TP1", "A", "anne", pw, "a.example"), rec("TP1", "B")}, 300);
        QCOMPARE(s->text(Globale::Cons_Passwords()).page, 0);
        // The first page is closed with its footer although it holds no record, just the header
        // and the heading.
        QCOMPARE(s->texts(0).last().text, QString("Page 1"));
        const Drawn title = s->text("A");
        QCOMPARE(title.page, 1);
        QCOMPARE(title.y, 45.0);
        QCOMPARE(s->text("Nom d'utilisateur: anne / Mot de passe: " + pw).y, 60.0);
        const Drawn address = s->text("a.example");
        QCOMPARE(address.page, 1);
        // The title is at 45 on the new page, and the password's height of 113 moves v to 158, so
        // the address is at 158 + 30 = 188.
        QCOMPARE(address.y, 45.0 + 113 + 30);
        QCOMPARE(s->lines().size(), 1); // H is greater than v + 120 = 278
        QCOMPARE(s->lines().first().y, 158 + 37.5);
        QCOMPARE(s->text("B").page, 1);
        // Again v + 60: 158 + 60 = 218, still on the second page.
        QCOMPARE(s->text("B").y, 218.0);
    }

    // Values that were drawn on one line wrap, at 585, when they are longer than a line,
    // and push the lines below them down by their height.
    void longOneLineValuesWrap_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("y");
        QTest::addColumn<QString>("below"); // the next line of the block
        QTest::addColumn<double>("belowY");
        // 150 characters of title are two lines of 97 (h = 30); 150 characters of
        // detail text two lines of 141 (h = 20).
        const QString name(150, 'D'), value(150, 'v');
        // The title's height of 30 is added to v as a whole, which gives 258, and the detail line
        // follows 15 below at 273 instead of 243.
        QTest::newRow("designation") << rec("TP1", name, "u", "p", "a.example") << name << 228.0
                                     << "Nom d'utilisateur: u / Mot de passe: p" << 228.0 + 30 + 15;
        QTest::newRow("designation of a note")
            << rec("TP4", name, {}, {}, {}, "the note") << name << 228.0 << "the note" << 228.0 + 30 + 15;
        // The PIN is the last line of its block, so the empty text says that there is nothing
        // below to check.
        QTest::newRow("PIN") << rec("TP2", "C", "4970", "123", value) << "Code PIN: " + value << 258.0 << "" << 0.0;
        // The label and value are 169 characters, two lines with a height of 20, so v becomes 248
        // and the licence number stands 30 below, at 278.
        QTest::newRow("licence user name")
            << rec("TP3", "L", value, "KEY", "l.example") << "Nom d'utilisateur: " + value << 243.0
            << "Numéro de licence: KEY" << 228.0 + 20 + 30;
    }
    void longOneLineValuesWrap() {
        QFETCH(QByteArray, record);
        QFETCH(QString, text);
        QFETCH(double, y);
        QFETCH(QString, below);
        QFETCH(double, belowY);
        const auto s = print({record}, 1000);
        const Drawn drawn = s->text(text);
        QCOMPARE(QPointF(drawn.x, drawn.y), QPointF(15, y));
        // The width shows that the text was given to the surface to wrap; width 0 would have drawn
        // it past the right edge.
        QCOMPARE(drawn.width, 585.0);
        if (!below.isEmpty())
            QCOMPARE(s->text(below).y, belowY);
        QVERIFY2(outsideThePage(*s).isEmpty(), qPrintable(outsideThePage(*s)));
    }

    // A password no page holds whole goes on over the next pages, as much of it on each
    // as ends above the foot, its lines after it on the last.
    void aLineTallerThanAPageGoesOnOverThePages() {
        // 20040 characters are 143 lines, about 1474 units high, so no page of 400 can hold them.
        const QString line = "Nom d'utilisateur: anne / Mot de passe: " + QString(20000, 'x');
        const auto s = print({rec("TP1", "A", "anne", QString(20000, 'x'), "after.example"), rec("TP1", "B")}, 400);
        QCOMPARE(s->text("A").page, 1); // the block would reach past the first page's foot
        QCOMPARE(s->text("A").y, 45.0);
        QList<Drawn> pieces;
        for (const Drawn& d : s->texts()) {
            // There are no notes here, so a wrapped text of this size can only be a piece of the
            // password line.
            if (d.size == 8.25 && d.width > 0)
                pieces.append(d);
        }
        QVERIFY(pieces.size() >= 3);
        QString joined;
        for (int i = 0; i < pieces.size(); ++i) {
            joined += pieces[i].text;
            // The block begins on the second page, index 1, and every page after it takes one
            // piece.
            QCOMPARE(pieces[i].page, i + 1);
            // The first piece stands below the title, at 45 + 15; a later one has no title above
            // it and begins at 45 itself.
            QCOMPARE(pieces[i].y, i == 0 ? 60.0 : 45.0);
        }
        // The label is part of the line that is split, so it appears on the first piece and is not
        // repeated on the others.
        QCOMPARE(joined, line);
        const Drawn last = pieces.last();
        const Drawn address = s->text("after.example");
        QCOMPARE(address.page, last.page);
        // The last piece begins at 45, which is v + 15, so v counts from 30. The height of the
        // piece is added to it, and the address follows 30 below.
        QCOMPARE(address.y, 30 + std::trunc(RecordingSurface::heightOf(last.text, 585, 8.25)) + 30);
        QVERIFY2(outsideThePage(*s).isEmpty(), qPrintable(outsideThePage(*s)));
    }

    void noteOfOneLineLeavesVWhereItWas() {
        const auto s = print({rec("TP4", "N1", {}, {}, {}, "short note"), rec("TP4", "N2", {}, {}, {}, "")}, 1000);
        const Drawn note = s->text("short note");
        QCOMPARE(QPointF(note.x, note.y), QPointF(15, 243));
        // A note gets its wrapping width of 570 even when it fits on one line, unlike a detail
        // line; notePieces depends on that.
        QCOMPARE(note.width, 570.0);
        QCOMPARE(note.size, 8.25);
        // v stays at 228, as for a record without a note, and 228 + 60 is 288. The second note is
        // empty and must not disturb this.
        QCOMPARE(s->text("N2").y, 288.0);
        QCOMPARE(s->lines().first().y, 228 + 37.5);
    }

    void noteOfSeveralLinesMovesVBelowIt() {
        const auto s = print({rec("TP4", "N1", {}, {}, {}, "a\nb\r\nc"), rec("TP4", "N2")}, 1000);
        // CR LF counts as one break, so the note has three lines. Its height and 15 more move v to
        // 273, and the next title is 60 below that.
        QCOMPARE(s->text("N2").y, 228.0 + 30 + 15 + 60); // h = trunc(3 * 10.3125) = 30
    }

    // The note block starts at 228, so the room is H - 273. Four lines measure 41.
    void noteOfExactlyTheRoomStaysWhole_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("pages");
        // Four lines are 41.25, truncated to 41. A room of 314 - 273 = 41 takes them whole, while
        // 40 is one too few.
        QTest::newRow("room 41: whole") << 314 << 1;
        QTest::newRow("room 40: flows") << 313 << 2;
    }
    void noteOfExactlyTheRoomStaysWhole() {
        QFETCH(int, height);
        QFETCH(int, pages);
        const QString note = "one\ntwo\nthree\nfour";
        const auto s = print({rec("TP4", "N", {}, {}, {}, note)}, height);
        QCOMPARE(s->pages(), pages);
        // Once the note is split, its full text is not in any single drawing call, so there is
        // nothing to look up.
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
        // Each group is a surrogate pair, an accented letter and CR LF, and comes one to three
        // times before a z. The uneven lengths move the pairs about, so that page ends can fall
        // inside them.
        QString astral;
        for (int i = 0; i < 700; ++i)
            astral += QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xa9\r\n").repeated(i % 3 + 1) + "z";
        // Slightly different heights change the room on every page, and with it the places where
        // the note is cut.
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
            // The first piece stands below the title; later pages have no title, and the note
            // begins there at 30.
            QCOMPARE(p.y, i == 0 ? 243.0 : 30.0);
            // The last piece is left out, since it is whatever remains and has no cut to check.
            if (i + 1 < pieces.size()) {
                // The room is the page height less the start of the block and 45: 400 - 228 - 45 =
                // 127 on the first page, 400 - 15 - 45 = 340 on the others.
                const double room = height - (i == 0 ? 228 : 15) - 45;
                // A piece that is followed by another stays strictly below the room, because the
                // cut is one character before the probe that fills it.
                QVERIFY(std::trunc(RecordingSurface::heightOf(p.text, 570, 8.25)) < room);
                QVERIFY2(!p.text.endsWith(QChar('\r')) || !pieces[i + 1].text.startsWith(QChar('\n')), "CR LF kept");
                QVERIFY2(p.text.isEmpty() || !p.text.back().isHighSurrogate(), "surrogate pair kept");
            }
        }
        // Every character is on some page once and in order, line breaks included.
        QCOMPARE(joined, note);
        QCOMPARE(s->texts().last().text, QString("Page %1").arg(s->pages()));
    }

    // A surface on which a lone CR starts no line: there the shortest prefix that fills
    // the page ends between CR and LF, and the pair must still go to one page.
    void noteIsNeverSplitBetweenCrAndLf() {
        struct LfOnlySurface : RecordingSurface {
            using RecordingSurface::RecordingSurface;
            double TextHeight(const QString& text, double width) override {
                // remove changes the string it is called on, so the measure works on a copy and
                // the report's own text keeps its CRs.
                QString t = text;
                return RecordingSurface::TextHeight(t.remove(QChar('\r')), width);
            }
        } surface(600, 400);
        QString note;
        for (int i = 0; i < 120; ++i)
            note += QStringLiteral("line %1\r\n").arg(i);
        // The report calls TextHeight through the surface it is given, so the override above
        // decides where the pages end.
        PrintedReport(surface, {rec("TP4", "N", {}, {}, {}, note)}, kLine).Print();
        const QList<Drawn> pieces = notePieces(surface);
        QVERIFY(pieces.size() >= 3);
        QString joined;
        for (const Drawn& p : pieces) {
            // Each line of this note ends in CR LF, so a piece that ends in CR has lost its LF to
            // the next page.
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
        // On a page without the title the room is 60 - 15 - 45 = 0, so not even one character
        // fits. Each such page must still take one, or the report would never end, and the
        // surrogate pair and CR LF go as one. The first piece, with no room for the note, and the
        // last, with nothing left, are both empty.
        QCOMPARE(pieces, (QStringList{"", "a", "b", QString::fromUtf8("\xf0\x9f\x98\x80"), "\r\n", "c", ""}));
    }

    void bisectionChoosesTheProbesSplit_data() {
        QTest::addColumn<QString>("text");
        QString mixed;
        // A line break comes in place of every seventh word, and the numbers vary in length, so
        // lines end at irregular places.
        for (int i = 0; i < 400; ++i)
            mixed += (i % 7 == 0 ? QString("\n") : QString("w%1 ").arg(i * 37 % 1000));
        QTest::newRow("words and line breaks") << mixed;
        QTest::newRow("one long word") << QString(3000, 'm');
        QString astral;
        for (int i = 0; i < 700; ++i)
            astral += QString::fromUtf8("\xf0\x9f\x98\x80\xc3\xa9\r\n").repeated(i % 3 + 1) + "z";
        QTest::newRow("surrogate pairs and CR LF") << astral;
        // The two shortest texts are the edge of the search: the probe stops after one character
        // in both and gives 0.
        QTest::newRow("two characters") << QString("ab");
        QTest::newRow("one character") << QString("a");
    }
    void bisectionChoosesTheProbesSplit() {
        QFETCH(QString, text);
        // The recording surface's measure and a real one, in the note font.
        const auto fake = [](const QString& t) { return RecordingSurface::heightOf(t, 570, 8.25); };
        // The PDF goes to memory and is never read; it is there to give the painter real font
        // measures.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        QPainter painter(&pdf);
        PainterSurface real(painter, pdf);
        real.SetTextFont("Verdana");
        // The same proportion as on the recording surface: 11 * 600 / 800 is 8.25, and 0.95 of 600
        // is the note width of 570.
        real.SetTextSize(11 * pdf.width() / 800.0);
        const double width = pdf.width() * 0.95;
        const auto measured = [&](const QString& t) { return real.TextHeight(t, width); };
        // The height of one line on the real surface, from which the rooms below are built, as
        // 10.3125 is for the recording one.
        const double line = real.TextHeight("x", width);
        for (int lines = 0; lines < 12; ++lines) {
            // Rooms at a whole number of lines and just above it are where a comparison off by one
            // would choose another split. With 0 lines and nothing extra, the first probe already
            // fills the room.
            for (double extra : {0.0, 0.5, 1.0}) {
                const double fakeRoom = lines * 10.3125 + extra;
                const double realRoom = std::trunc(lines * line + extra);
                // The slow search gives the expected answer, measured with the same function that
                // the bisection gets.
                const int fakeSplit = linearPieceLength(text, fakeRoom, fake);
                const int realSplit = linearPieceLength(text, realRoom, measured);
                // With no hint, and with hints on either side of the answer.
                for (double near : {0.0, 0.5, 1.0, 1.02, 3.0}) {
                    // The hint may change how many probes are needed, but not the result. For a
                    // split of 99 the factors give hints such as 0, 50, 100 and 300, and the
                    // largest may lie beyond the end of the text.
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
