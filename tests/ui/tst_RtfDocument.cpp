/*
 * Feeds RTF strings to RtfDocument::fill and compares the QTextDocument it leaves behind with an
 * expected string. Two helpers flatten the document for that: blockTexts gives the bare text,
 * describe adds alignment and character formatting in a small bracket notation. Most tests are
 * tables: Qt Test calls the slot ending in _data first, then runs the slot of the same name once
 * per row. The last test reads the real licence text in two languages instead of a made-up string.
 */
#include "TestMain.h"

#include "ui/GlobaleTexts.h"
#include "ui/Localisation.h"
#include "ui/RtfDocument.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// The blocks' texts, one per line; line separators, tabs and no-break spaces are kept
// as they are (QTextDocument::toPlainText would turn them into plain characters).
QString blockTexts(const QTextDocument& document) {
    // The newline stands only between blocks, so a document with one empty block gives an empty
    // string, and an empty last block shows as a trailing newline.
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines.join(QLatin1Char('\n'));
}

// The parts come in a fixed order, which the expected strings must follow: bold 10-pixel text is
// "[b,10px]", never "[10px,b]". Size, family and colour are listed only when the property is set,
// so text that leaves them to the widget gets no mark for them.
QString describeFormat(const QTextCharFormat& format) {
    QStringList parts;
    if (format.fontWeight() >= QFont::Bold)
        parts << QStringLiteral("b");
    if (format.fontItalic())
        parts << QStringLiteral("i");
    if (format.fontUnderline())
        parts << QStringLiteral("u");
    if (format.fontStrikeOut())
        parts << QStringLiteral("s");
    if (format.hasProperty(QTextFormat::FontPixelSize))
        parts << QStringLiteral("%1px").arg(format.intProperty(QTextFormat::FontPixelSize));
    if (format.hasProperty(QTextFormat::FontFamilies))
        parts << format.fontFamilies().toStringList().join(QLatin1Char('/'));
    // QColor::name() writes lower-case #rrggbb, hence "[#ff0000]" in the tables.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << format.foreground().color().name();
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        parts << QStringLiteral("sup");
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        parts << QStringLiteral("sub");
    return parts.isEmpty() ? QString() : QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One line per block: its alignment when not left, then its runs, each run preceded
// by its formatting in brackets when it has any.
QString describe(const QTextDocument& document) {
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        // The mask drops the vertical flags, which would otherwise spoil the comparisons with a
        // single horizontal value.
        const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        if (alignment == Qt::AlignHCenter)
            line += QStringLiteral("centre: ");
        else if (alignment == Qt::AlignRight)
            line += QStringLiteral("right: ");
        else if (alignment == Qt::AlignJustify)
            line += QStringLiteral("justify: ");
        // A fragment is a stretch of text with one format, so a new bracket means a new format. A
        // run without formatting has no bracket: in "a[b]bc" the c is a plain run of its own after
        // the bold b.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            line += describeFormat(fragment.charFormat()) + fragment.text();
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Keeps no fields; the tests build their own documents. What the licence test changes outside the
// class is the application's translator, which it sets back to French.
class tst_RtfDocument : public QObject {
    Q_OBJECT

private slots:
    void readsText_data();
    void readsText();
    void malformedInputGivesWhatWasReadable_data();
    void malformedInputGivesWhatWasReadable();
    void deepNestingIsSafe();
    void randomPiecesNeverCrash();
    void readsFormatting_data();
    void readsFormatting();
    void fillReplacesEarlierContent();
    void licenceAgreementReadsAsDocument_data();
    void licenceAgreementReadsAsDocument();
};

// Raw string literals let the backslashes reach the reader as written. Rows that need real line
// breaks use ordinary literals with doubled backslashes.
void tst_RtfDocument::readsText_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << R"({\rtf1 Hello world})"
                           << "Hello world";
    QTest::newRow("paragraphs, last mark ends the last one") << R"({\rtf1 One\par Two\par})"
                                                             << "One\nTwo";
    QTest::newRow("empty paragraph kept") << R"({\rtf1 One\par\par Two})"
                                          << "One\n\nTwo";
    // \line stays inside the block as U+2028, whereas \par would start a new block.
    QTest::newRow("line and tab") << R"({\rtf1 a\line b\tab c})"
                                  << "a\u2028b\tc";
    // Two spaces follow \b0: the first ends the control word, the second is text.
    QTest::newRow("control word eats one space") << R"({\rtf1\b Bold\b0  text})"
                                                 << "Bold text";
    QTest::newRow("escaped braces and backslash") << R"({\rtf1 \{a\}\\b})"
                                                  << "{a}\\b";
    QTest::newRow("raw line breaks are not text") << "{\\rtf1 a\r\nb\nc}"
                                                  << "abc";
    QTest::newRow("backslash before line break is a paragraph") << "{\\rtf1 a\\\nb}"
                                                                << "a\nb";
    QTest::newRow("unicode without fallback") << R"({\rtf1\uc0 caf\u233 !})"
                                              << "caf\u00e9!";
    QTest::newRow("unicode before a letter") << R"({\rtf1\uc0 \u233t\u233})"
                                             << "\u00e9t\u00e9";
    QTest::newRow("unicode skips its default one fallback") << R"({\rtf1 caf\u233e!})"
                                                            << "caf\u00e9!";
    QTest::newRow("unicode skips hex fallbacks") << R"({\rtf1\uc2 \u8364\'80\'80 x})"
                                                 << "\u20ac x";
    QTest::newRow("fallback count is per group") << R"({\rtf1\uc0{\uc1 \u233e}\u233e})"
                                                 << "\u00e9\u00e9e";
    QTest::newRow("negative unicode, surrogate pair") << R"({\rtf1\uc0 \u-10179\u-8704})"
                                                      << "\U0001F600";
    // \'80 and \'92 tell code page 1252 from Latin-1, where these bytes are control characters;
    // the accented letters are the same in both.
    QTest::newRow("code page 1252") << R"({\rtf1 \'e9t\'e9 \'80 \'92\'C9})"
                                    << "\u00e9t\u00e9 \u20ac \u2019\u00c9";
    QTest::newRow("symbols") << R"({\rtf1 a\~b\emdash c\rquote\bullet})"
                             << "a\u00a0b\u2014c\u2019\u2022";
    QTest::newRow("starred destination skipped") << R"({\rtf1 a{\*\generator Writer 1.0;}b})"
                                                 << "ab";
    // Skipping lasts until the starred group itself closes: the \par in the inner group makes no
    // paragraph, and the z after that group is still dropped.
    QTest::newRow("unknown starred destination with groups") << R"({\rtf1 a{\*\unknownthing x{y\par}z}b})"
                                                             << "ab";
    // \info carries no \*, so skipping it can't rest on the star; the same goes for \stylesheet,
    // \fonttbl and \colortbl in the next rows.
    QTest::newRow("document information skipped") << R"({\rtf1{\info{\title T}{\author A}}Body})"
                                                  << "Body";
    QTest::newRow("style sheet skipped") << R"({\rtf1{\stylesheet{\s0 Normal;}}Body})"
                                         << "Body";
    QTest::newRow("font table not shown") << R"({\rtf1{\fonttbl{\f0\fswiss Verdana;}{\f1 Courier New;}}Text})"
                                          << "Text";
    QTest::newRow("colour table not shown") << R"({\rtf1{\colortbl;\red255\green0\blue0;}Text})"
                                            << "Text";
    // The sign and digits belong to the control word, and so does one space after them, which
    // leaves only x and y.
    QTest::newRow("unknown control words ignored") << R"({\rtf1\foo\bar12 x\expndtw-20 y\zz})"
                                                   << "xy";
    QTest::newRow("field shows its result") << R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt Site}}})"
                                            << "Site";
    // Without {\rtf at the start nothing is interpreted, so braces and backslashes stay as text.
    QTest::newRow("not RTF is plain text") << "Just text\n{not} \\rtf"
                                           << "Just text\n{not} \\rtf";
    QTest::newRow("empty") << ""
                           << "";
}

void tst_RtfDocument::readsText() {
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    RtfDocument::fill(&document, rtf);
    QCOMPARE(blockTexts(document), text);
}

void tst_RtfDocument::malformedInputGivesWhatWasReadable_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("unclosed groups") << R"({\rtf1 abc{\b def)"
                                     << "abcdef";
    // The first brace ends the document's group and the other two have nothing to close, yet
    // reading goes on and the b is kept.
    QTest::newRow("extra closing braces") << R"({\rtf1 a}}}b)"
                                          << "ab";
    QTest::newRow("hex escape cut after one digit") << R"({\rtf1 a\'4)"
                                                    << "a";
    QTest::newRow("hex escape cut at once") << R"({\rtf1 a\')"
                                            << "a";
    // Only the \' is dropped; the characters that are not hex digits stay as text.
    QTest::newRow("hex escape with no hex digits") << R"({\rtf1 a\'zzb})"
                                                   << "azzb";
    QTest::newRow("lone backslash at the end") << "{\\rtf1 a\\"
                                               << "a";
    QTest::newRow("unicode without a number") << R"({\rtf1 a\u)"
                                              << "a";
    QTest::newRow("unicode cut before its fallback") << R"({\rtf1\uc5 \u233)"
                                                     << "\u00e9";
    QTest::newRow("huge numbers") << R"({\rtf1\fs99999999999999999999 a\u99999999999 b\li-99999999999 c})"
                                  << "ac";
    // Control characters are dropped whether they stand raw in the text or are written as hex
    // escapes.
    QTest::newRow("control characters dropped") << QString::fromUtf8("{\\rtf1 a\x01\x1f\\'00\\'07b}") << "ab";
    // A minus belongs to the control word only when a digit follows; here it is text.
    QTest::newRow("minus without digits") << R"({\rtf1\b- x})"
                                          << "- x";
    QTest::newRow("only opening braces") << "{\\rtf1{{{"
                                         << "";
    // The empty result shows that these five characters are enough to be taken as RTF; as plain
    // text they would appear in the document.
    QTest::newRow("only the magic") << "{\\rtf"
                                    << "";
}

void tst_RtfDocument::malformedInputGivesWhatWasReadable() {
    QFETCH(QString, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    RtfDocument::fill(&document, rtf);
    QCOMPARE(blockTexts(document), text);
}

void tst_RtfDocument::deepNestingIsSafe() {
    // Deep enough that a reader calling itself once per group would be likely to exhaust the
    // stack.
    const int depth = 200000;
    const QString rtf = QStringLiteral("{\\rtf1\\b ") + QString(depth, QLatin1Char('{')) + QStringLiteral("\\b0 x") +
                        QString(depth, QLatin1Char('}')) + QStringLiteral("y}");
    QTextDocument document;
    RtfDocument::fill(&document, rtf);
    QCOMPARE(blockTexts(document), QStringLiteral("xy"));
    // The closing braces bring back the state of the outer group.
    QCOMPARE(describe(document), QStringLiteral("x[b]y"));

    // The unknown word must be consumed to its last letter along with the one space after it,
    // which leaves a and b.
    const QString longWord = QStringLiteral("{\\rtf1 a\\") + QString(100000, QLatin1Char('q')) + QStringLiteral(" b}");
    RtfDocument::fill(&document, longWord);
    QCOMPARE(blockTexts(document), QStringLiteral("ab"));
}

void tst_RtfDocument::randomPiecesNeverCrash() {
    // Documents glued together from pieces of RTF, cut anywhere: the reader must stop
    // cleanly wherever the text ends.
    const QStringList pieces = {"{",      "}",      "\\",     "\\'",       "\\'e",       "\\'e9",    "\\u",    "\\u-",
                                "\\u233", "\\uc3 ", "\\*",    "\\fonttbl", "\\colortbl", "\\red255", ";",      "\\f1",
                                "\\cf2",  "\\par",  "\\pard", "\\qc",      "\\b",        "\\fs-5",   "\\info", "text",
                                " ",      "\n",     "\\\n",   "\\{",       "\\~"};
    // The fixed seed gives the same documents on each run, so a failing round can be repeated.
    QRandomGenerator random(20261212);
    QTextDocument document;
    for (int round = 0; round < 3000; ++round) {
        QString rtf = QStringLiteral("{\\rtf1");
        const int count = random.bounded(1, 40);
        for (int i = 0; i < count; ++i)
            rtf += pieces.at(random.bounded(int(pieces.size())));
        // The upper bound is exclusive, hence the + 1: the cut ranges from one character to the
        // whole text and may fall inside the opening {\rtf1.
        RtfDocument::fill(&document, rtf.left(random.bounded(1, int(rtf.size()) + 1)));
        // Getting here is the main point: a crash or an endless loop in fill would end the test
        // earlier. The document is reused, so each round also replaces what the one before left.
        QVERIFY(document.blockCount() >= 1);
    }
}

// The second column is written in the notation of describe.
void tst_RtfDocument::readsFormatting_data() {
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("described");

    QTest::newRow("group scopes bold") << R"({\rtf1 a{\b b}c})"
                                       << "a[b]bc";
    // Read as runs: a bold, b plain, c italic, d underlined, e plain, f struck out.
    QTest::newRow("toggles") << R"({\rtf1\b a\b0 b\i c\i0\ul d\ulnone e\strike f})"
                             << "[b]ab[i]c[u]de[s]f";
    QTest::newRow("plain resets") << R"({\rtf1\b\i a\plain b})"
                                  << "[b,i]ab";
    // \fs counts half points: 24 gives 12 pixels, 21 gives 10.5, rounded up to 11. Without a
    // number \fs means 24 again.
    QTest::newRow("sizes in half points become pixels") << R"({\rtf1\fs24 a\fs21 b\fs c})"
                                                        << "[12px]a[11px]b[12px]c";
    QTest::newRow("alignment of each paragraph") << R"({\rtf1\pard\qc Title\par\pard\ql Body\par\qr Right\par\qj Just})"
                                                 << "centre: Title\nBody\nright: Right\njustify: Just";
    // The b starts under \qc, but \pard comes before the \par that ends its paragraph, so the
    // paragraph is left-aligned.
    QTest::newRow("paragraph takes the alignment in force at its end") << R"({\rtf1\qc a\par b\pard\par c})"
                                                                       << "centre: a\nb\nc";
    QTest::newRow("run-in bold heading") << R"({\rtf1\pard\ql\fs20\b 1. Objet.\b0  Le texte.\par})"
                                         << "[b,10px]1. Objet.[10px] Le texte.";
    // The empty entry before the first semicolon is number 0, the automatic colour, so red is 1
    // and black is 2. Black, automatic and the missing 9 all set no foreground and so form a
    // single run without a bracket.
    QTest::newRow("colours; black and automatic follow the widget")
        << R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue0;}\cf1 red\cf2 black\cf0 auto\cf9 none})"
        << "[#ff0000]redblackautonone";
    // \deff0 gives the font for text before any \f, and \plain returns to it. The family words and
    // the closing semicolon are not part of the names.
    QTest::newRow("fonts by number, default font first")
        << R"({\rtf1\deff0{\fonttbl{\f0\fswiss Verdana;}{\f1\fmodern Courier New;}}a\f1 b\plain c})"
        << "[Verdana]a[Courier New]b[Verdana]c";
    // Here only the semicolons separate the entries.
    QTest::newRow("font table without inner groups") << R"({\rtf1{\fonttbl\f0 Arial;\f1 Times;}\f1 t})"
                                                     << "[Times]t";
    QTest::newRow("super and subscript") << R"({\rtf1 x\super 2\nosupersub y\sub i})"
                                         << "x[sup]2y[sub]i";
}

void tst_RtfDocument::readsFormatting() {
    QFETCH(QString, rtf);
    QFETCH(QString, described);
    QTextDocument document;
    RtfDocument::fill(&document, rtf);
    QCOMPARE(describe(document), described);
}

// The first text leaves two blocks, centred and bold; a bare "New" shows that neither its content
// nor its formats carry over.
void tst_RtfDocument::fillReplacesEarlierContent() {
    QTextDocument document;
    RtfDocument::fill(&document, QStringLiteral("{\\rtf1\\qc\\b Old\\par Older}"));
    RtfDocument::fill(&document, QStringLiteral("{\\rtf1 New}"));
    QCOMPARE(describe(document), QStringLiteral("New"));
    QVERIFY(RtfDocument::toHtml(QStringLiteral("{\\rtf1\\b Bold}")).contains(QLatin1String("font-weight")));
}

// The second column holds a phrase with characters outside ASCII, so it is found only if the
// reader decoded them properly.
void tst_RtfDocument::licenceAgreementReadsAsDocument_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("accented");
    QTest::newRow("French") << "fr"
                            << "pr\u00e9sent contrat";
    QTest::newRow("English") << "en"
                             << "\u201cSoftware\u201d";
}

void tst_RtfDocument::licenceAgreementReadsAsDocument() {
    QFETCH(QString, language);
    QFETCH(QString, accented);
    // The language is set before the text is fetched and put back right after, ahead of the
    // checks: a failing check leaves the slot at once and would skip a later reset.
    Localisation::installTranslator(*QCoreApplication::instance(), {language});
    const QString rtf = Globale::Cons_QVLicense().replace(QLatin1String("$$$"), QLatin1String("QV Corvane"));
    Localisation::installTranslator(*QCoreApplication::instance(), {QStringLiteral("fr")});

    QTextDocument document;
    RtfDocument::fill(&document, rtf);
    const QString text = blockTexts(document);
    // Both languages must give the same 46 paragraphs; a licence text that gains or loses one
    // needs this number changed.
    QCOMPARE(document.blockCount(), 46);
    QVERIFY(text.contains(accented));
    QCOMPARE(text.count(QLatin1String("QV Corvane")), 3);
    // A backslash or brace in the result would be markup the reader let through.
    for (const QLatin1Char markup : {QLatin1Char('\\'), QLatin1Char('{'), QLatin1Char('}')})
        QVERIFY2(!text.contains(markup), qPrintable(text));

    const QTextBlock title = document.begin();
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(title.text().contains(QLatin1String("QV Corvane")));
    // The check on the title's text just above ensures the block has a first run to look at.
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    QCOMPARE(titleFormat.fontWeight(), int(QFont::Bold));
    QCOMPARE(titleFormat.intProperty(QTextFormat::FontPixelSize), 12);
    QCOMPARE(titleFormat.fontFamilies().toStringList(), QStringList{QStringLiteral("Verdana")});

    // Numbered articles start with a bold run-in heading in a left-aligned paragraph.
    int headings = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Anchored at the start of the block, so "1. Objet." counts but a number within a sentence
        // does not.
        if (!block.text().contains(QRegularExpression(QStringLiteral("^\\d+\\. "))))
            continue;
        ++headings;
        QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
        auto it = block.begin();
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Bold));
        // A second run of normal weight must follow, which proves that the bold ends with the
        // heading and doesn't cover the whole paragraph.
        ++it;
        QVERIFY(!it.atEnd());
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
    }
    // Without this the loop would pass when no block matched at all.
    QVERIFY(headings >= 10);

    const QTextBlock last = document.lastBlock();
    QCOMPARE(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(last.begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 10);
}

CORVANE_GUI_TEST_MAIN(tst_RtfDocument)
#include "tst_RtfDocument.moc"
