#include "TestMain.h"
#include "core/Base64.h"

// The fast codec must give byte for byte what Qt's gives on the program's own text, and
// keep every character of a damaged text in its place.
class tst_Base64 : public QObject {
    Q_OBJECT

    static QByteArray pseudoRandom(int n, quint32 seed) {
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        return b;
    }

private slots:
    void encodesAsQtDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("one byte: two pads") << QByteArray("A");
        QTest::newRow("two bytes: one pad") << QByteArray("AB");
        QTest::newRow("three bytes: no pad") << QByteArray("ABC");
        QTest::newRow("every byte value") << pseudoRandom(4099, 7);
    }
    void encodesAsQtDoes() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(Base64::encode(bytes), bytes.toBase64());
        QCOMPARE(Base64::decode(bytes.toBase64()), bytes);
    }

    // Text of the alphabet with at most two '=' at its end is what the program writes,
    // whole or cut short: it reads as it always has.
    void decodesAsQtDoes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("padded") << QByteArray("QUI=");
        QTest::newRow("two pads") << QByteArray("QQ==");
        QTest::newRow("unused bits set") << QByteArray("QR==");
        QTest::newRow("no padding, short") << QByteArray("QUI");
        QTest::newRow("cut after one pad") << QByteArray("QQ=");
        QTest::newRow("one character") << QByteArray("Q");
        const QByteArray long64 = pseudoRandom(3001, 11).toBase64();
        for (int cut : {1, 2, 3})
            QTest::addRow("long text cut %d short", cut) << long64.chopped(cut);
    }
    void decodesAsQtDoes() {
        QFETCH(QByteArray, text);
        QCOMPARE(Base64::decode(text), QByteArray::fromBase64(text));
    }

    // A character outside the alphabet reads as the value 0 in its place (as 'A' does):
    // the bytes after it keep theirs, where Qt's lenient reading would drop it and shift
    // them all.
    void foreignCharactersKeepTheirPlace_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("asZero"); // the same text with 'A' in the foreign places
        QTest::newRow("line break") << QByteArray("QUJD\nREVG") << QByteArray("QUJDAREVG");
        QTest::newRow("pad in the middle") << QByteArray("QQ==QUJD") << QByteArray("QQAAQUJD");
        QTest::newRow("pad then letter") << QByteArray("QQ=A") << QByteArray("QQAA");
        QTest::newRow("three pads: two of them padding") << QByteArray("QQ===") << QByteArray("QQA==");
        QTest::newRow("only pads") << QByteArray("====") << QByteArray("AA==");
        QTest::newRow("URL alphabet") << QByteArray("-_-_QUJD") << QByteArray("AAAAQUJD");
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x81QUJD") << QByteArray("AAAAQUJD");
        QTest::newRow("null character") << QByteArray("QU\0D", 4) << QByteArray("QUAD");
        // The last two characters are padding where they are not of the alphabet.
        QTest::newRow("damaged pad") << QByteArray("QUI*") << QByteArray("QUI=");
        QTest::newRow("damaged pads") << QByteArray("QQ\n*") << QByteArray("QQ==");
        QTest::newRow("a third from the end reads as 0") << QByteArray("Q*==") << QByteArray("QA==");
        QByteArray flipped = pseudoRandom(3000, 5).toBase64();
        QByteArray zeroed = flipped;
        flipped[1500] = '*';
        zeroed[1500] = 'A';
        QTest::newRow("one foreign character deep inside") << flipped << zeroed;
        QTest::newRow("and the text cut short") << flipped.chopped(3) << zeroed.chopped(3);
    }
    void foreignCharactersKeepTheirPlace() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, asZero);
        QCOMPARE(Base64::decode(text), QByteArray::fromBase64(asZero));
    }

    // What a text editor or a transfer adds after the end of a file (a line break, blanks,
    // a NUL, or what the file's cipher makes of them: bytes above the alphabet) stands for
    // nothing, however the text ends: in two pads, one or none, cut short, or with a stray
    // character just before its padding.
    void whatFollowsTheTextIsDropped_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QByteArray>("bytes");
        const QList<std::pair<const char*, QByteArray>> added = {
            {"LF", "\n"},
            {"CR LF", "\r\n"},
            {"three blanks", "   "},
            {"four blanks", "    "},
            {"NUL", QByteArray("\0", 1)},
            {"tab, line breaks and blanks", "\t\r\n \n\n  "},
            {"enciphered line breaks", "\xd2\xe5\x9f"},
        };
        QList<std::pair<QString, QByteArray>> texts;
        for (int n : {3000, 3001, 3002}) {
            const QByteArray bytes = pseudoRandom(n, quint32(n));
            texts.append({QStringLiteral("%1 pads").arg(bytes.toBase64().count('=')), bytes.toBase64()});
        }
        for (int cut : {1, 2, 3})
            texts.append({QStringLiteral("cut %1 short").arg(cut), texts.at(1).second.chopped(cut)});
        for (const auto& [name, text] : std::as_const(texts)) {
            for (const auto& [what, chars] : added)
                QTest::addRow("%s, %s", qPrintable(name), what) << text << chars << QByteArray::fromBase64(text);
        }
        QTest::newRow("stray character before two pads, LF")
            << QByteArray("Q*==") << QByteArray("\n") << QByteArray::fromBase64("QA==");
    }
    void whatFollowsTheTextIsDropped() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, added);
        QFETCH(QByteArray, bytes);
        QCOMPARE(Base64::decode(text + added), bytes);
    }
};

CORVANE_CORE_TEST_MAIN(tst_Base64)
#include "tst_Base64.moc"
