/*
 * Checks TextSearch::Find and TextSearch::FoldAscii with Qt itself as the reference: no expected
 * position or folded text is written down, both come from Qt calls on the same input. Qt Test runs
 * a slot once for each row added by the function of the same name ending in _data. Those rows hold
 * the edge cases, while findsEveryWhereInRandomText has no rows and sweeps many needles and
 * starting points over one repeatable text.
 */
#include "TestMain.h"
#include "core/TextSearch.h"

#include <QRandomGenerator>

#include <algorithm>

// The word finder must find exactly what QByteArrayView::indexOf finds, wherever the
// word falls against the sixteen-byte steps of its scan.
class tst_TextSearch : public QObject {
    Q_OBJECT

private slots:
    void findsWhatIndexOfFinds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("from");
        QTest::newRow("empty needle") << QByteArray("abc") << QByteArray() << 1;
        // An empty needle is found at the starting point itself, even at the end of the text: from
        // 3 in a text of three bytes gives 3, not -1.
        QTest::newRow("empty needle at the end") << QByteArray("abc") << QByteArray() << 3;
        QTest::newRow("empty text") << QByteArray() << QByteArray("a") << 0;
        QTest::newRow("needle longer than text") << QByteArray("ab") << QByteArray("abc") << 0;
        // The hit lies at offset 35, behind two full steps of sixteen bytes (0 to 31), so it falls
        // in the remainder of the text.
        QTest::newRow("one byte") << QByteArray(35, 'x') + "a" << QByteArray("a") << 0;
        QTest::newRow("two bytes at the very end") << QByteArray(34, 'x') + "ab" << QByteArray("ab") << 0;
        QTest::newRow("first and last bytes match, middle does not")
            << QByteArray("web web wxb wab web 123 we3b wxyzwab") << QByteArray("wab") << 9;
        QTest::newRow("from past a hit") << QByteArray("web web web") << QByteArray("web") << 1;
        QTest::newRow("from beyond the text") << QByteArray("web") << QByteArray("w") << 4;
        QTest::newRow("no hit") << QByteArray("account at some shop") << QByteArray("web") << 0;
        // Offset 3 is the second byte of the first accented letter, so that word is already passed
        // and the hit is the second one, at byte 8. Positions count bytes, not characters.
        QTest::newRow("several bytes a character")
            << QString::fromUtf8("xxété été").toUtf8() << QString::fromUtf8("été").toUtf8() << 3;
        // The explicit length 8 keeps the null bytes; without it the array would end after "ab".
        QTest::newRow("null separators") << QByteArray("ab\0cd\0ef", 8) << QByteArray("cd") << 0;
    }

    void findsWhatIndexOfFinds() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, needle);
        QFETCH(int, from);
        QCOMPARE(TextSearch::Find(text, from, needle), QByteArrayView(text).indexOf(needle, from));
    }

    // An all-ASCII text folds as QString folds and lower-cases it; any other text is
    // refused and left untouched.
    void foldAsciiAgreesWithQString_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("letters, digits, signs") << QByteArray("Account 17 @ Web-Shop [Z] {a} `x` ~");
        QTest::newRow("control and null bytes") << QByteArray("A\0B\x01\x7f", 5);
        QTest::newRow("accented") << QString::fromUtf8("Été").toUtf8();
        // QString folds this sign to a plain k, but its UTF-8 bytes are all above 0x7f, so
        // FoldAscii has to refuse it.
        QTest::newRow("Kelvin sign") << QString::fromUtf8("\u212A").toUtf8();
        QTest::newRow("a byte of a cut character") << QByteArray("AB\xC3");
    }

    void foldAsciiAgreesWithQString() {
        QFETCH(QByteArray, text);
        // FoldAscii works in place, so it gets a copy and the original stays for comparison.
        QByteArray folded = text;
        const bool ascii = TextSearch::FoldAscii(folded);
        // For an empty text all_of is true, so FoldAscii must return true there too.
        QCOMPARE(ascii, std::all_of(text.cbegin(), text.cend(), [](char c) { return uchar(c) < 0x80; }));
        if (ascii) {
            QCOMPARE(QString::fromLatin1(folded), QString::fromUtf8(text).toCaseFolded());
            QCOMPARE(QString::fromLatin1(folded), QString::fromUtf8(text).toLower());
        } else {
            QCOMPARE(folded, text);
        }
    }

    // Every cut of a text over a small alphabet, from many starting points, so hits fall
    // in each lane of a step and across steps.
    void findsEveryWhereInRandomText() {
        // The fixed seed gives the same text on each run, so a failure can be repeated.
        QRandomGenerator generator(17);
        QByteArray text;
        for (int i = 0; i < 400; ++i)
            text += char('a' + generator.bounded(3));
        for (int length = 1; length <= 20; ++length) {
            for (int start = 0; start + length <= 60; ++start) {
                const QByteArray needle = text.mid(start * 5, length);
                // A stride of 37 moves the start by 5 within a sixteen-byte step (37 = 2 * 16 +
                // 5), so the eleven starts from 0 to 370 all have different offsets in a step.
                for (int from = 0; from < text.size(); from += 37)
                    QCOMPARE(TextSearch::Find(text, from, needle), QByteArrayView(text).indexOf(needle, from));
            }
        }
    }
};

// The class is declared in a source file, so the moc output is included after it; without that
// line the Q_OBJECT members would have no definition.
CORVANE_CORE_TEST_MAIN(tst_TextSearch)
#include "tst_TextSearch.moc"
