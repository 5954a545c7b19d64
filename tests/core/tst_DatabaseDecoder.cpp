#include "TestMain.h"
#include "core/DatabaseDecoder.h"
#include "core/DatabaseEncoder.h"
#include "core/Globale.h"
#include "core/Vectors.h"

#include <QRandomGenerator>

// A database goes through the cipher in fixed-size pieces; the pieces must join into
// exactly what the whole-file cipher reads and writes, wherever a boundary falls.
class tst_DatabaseDecoder : public QObject {
    Q_OBJECT

    static QByteArray pseudoRandom(qsizetype n, quint32 seed) {
        QRandomGenerator generator(seed);
        QByteArray b(n, Qt::Uninitialized);
        for (char& c : b)
            c = char(generator.bounded(256));
        return b;
    }

    struct Decoded {
        QByteArray content;
        DatabaseDecoder::Result result = DatabaseDecoder::Result::Done;
    };

    // Stored text fed to a decoder as the open of a file does: full pieces, then the rest.
    static Decoded decodeInPieces(const QByteArray& stored, const QByteArray& key) {
        Decoded out;
        DatabaseDecoder decoder(key, [&out](const char* p, qsizetype n) {
            out.content.append(p, n);
            return true;
        });
        for (qsizetype at = 0; at < stored.size();) {
            const qsizetype n = std::min(DatabaseCipher::kPieceText, stored.size() - at);
            std::copy_n(stored.constData() + at, n, decoder.text());
            at += n;
            out.result = decoder.decode(n, at == stored.size());
            if (out.result != DatabaseDecoder::Result::Done)
                break;
        }
        return out;
    }

private slots:
    void piecesJoinIntoTheWhole_data() {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QByteArray>("key");
        const QByteArray longKey = pseudoRandom(113, 7);
        QTest::newRow("empty content") << qsizetype(0) << QByteArray("k");
        QTest::newRow("first piece exactly full") << DatabaseCipher::kPieceBytes - 2 << QByteArray("five!");
        QTest::newRow("one byte past the first piece") << DatabaseCipher::kPieceBytes - 1 << longKey;
        QTest::newRow("several pieces and a ragged end") << 3 * DatabaseCipher::kPieceBytes + 7 << longKey;
        QTest::newRow("one-byte key over pieces") << 2 * DatabaseCipher::kPieceBytes + 1 << QByteArray("k");
    }

    // Encoding goes in pieces, the whole-file decoder reads it back; the decoder in pieces
    // then gives the same content as the whole-file decoder.
    void piecesJoinIntoTheWhole() {
        QFETCH(qsizetype, size);
        QFETCH(QByteArray, key);
        const QByteArray plain = pseudoRandom(size, quint32(size));
        const QByteArray stored = Globale::EncodeDB(plain, key);
        QCOMPARE(stored.size(), 4 * ((plain.size() + 2 + 2) / 3));
        QCOMPARE(Globale::DecodeDB(stored, key), plain);
        const Decoded d = decodeInPieces(stored, key);
        QCOMPARE(int(d.result), int(DatabaseDecoder::Result::Done));
        QCOMPARE(d.content, plain);
    }

    void filesMadeElsewhereDecodeInPieces() {
        const auto vectors = loadVectors("dbfile");
        QVERIFY(!vectors.isEmpty());
        for (const Vector& v : vectors)
            QCOMPARE(decodeInPieces(v.fields[2], v.fields[0]).content, v.fields[1]);
    }

    // Only text that is plain Base64 in every piece is read in pieces; a stray character
    // or padding before the end leaves the file to the lenient whole-file decoder.
    void damagedTextIsLeftToTheWholeFileDecoder_data() {
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("in the first piece") << qsizetype(100);
        QTest::newRow("in a later piece") << DatabaseCipher::kPieceText + 5;
        QTest::newRow("last character of a full piece") << DatabaseCipher::kPieceText - 1;
    }

    // Every character at the position either reads as the whole-file decoder reads it,
    // or is left to that decoder.
    void damagedTextIsLeftToTheWholeFileDecoder() {
        QFETCH(qsizetype, at);
        const QByteArray key = "key text";
        QByteArray stored = Globale::EncodeDB(pseudoRandom(2 * DatabaseCipher::kPieceBytes, 3), key);
        int leftToWhole = 0;
        for (int c = 0; c < 256; ++c) {
            stored[at] = char(c);
            const Decoded d = decodeInPieces(stored, key);
            if (d.result == DatabaseDecoder::Result::NotWellFormed)
                ++leftToWhole;
            else
                QCOMPARE(d.content, Globale::DecodeDB(stored, key));
        }
        QCOMPARE(leftToWhole, 256 - 64);
    }

    void aForeignCharacterCostsOnlyItsOwnBytes_data() {
        QTest::addColumn<qsizetype>("at"); // from the end when negative
        QTest::newRow("just after the seed") << qsizetype(3);
        QTest::newRow("in the first piece") << qsizetype(1001);
        QTest::newRow("last character of a full piece") << DatabaseCipher::kPieceText - 1;
        QTest::newRow("in a later piece") << DatabaseCipher::kPieceText + 6;
        QTest::newRow("last character before the padding") << qsizetype(-3);
    }

    // A stored byte that deciphers to a character outside the Base64 alphabet costs the
    // content only the one or two bytes that character stands for: every other byte keeps
    // its place and its value.
    void aForeignCharacterCostsOnlyItsOwnBytes() {
        QFETCH(qsizetype, at);
        const QByteArray key = "key text";
        // Two bytes short of a multiple of 3 with the seed: the text ends in two pads.
        const QByteArray plain = pseudoRandom(DatabaseCipher::kPieceBytes + 1001, 4);
        const QByteArray stored = Globale::EncodeDB(plain, key);
        if (at < 0)
            at += stored.size();
        // Character at holds bits 6 * at to 6 * at + 5 of the seed and content.
        const qsizetype first = 6 * at / 8 - DatabaseCipher::kSeedRoom;
        const qsizetype after = std::min((6 * at + 5) / 8 - DatabaseCipher::kSeedRoom + 1, plain.size());
        const QByteArrayView alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
        int foreign = 0;
        for (int c = 0; c < 256; ++c) {
            if (alphabet.contains(char(c)))
                continue;
            char t = char(c);
            DatabaseCipher::EncodeOuter(&t, 1, at);
            QByteArray damaged = stored;
            damaged[at] = t;
            const QByteArray content = Globale::DecodeDB(damaged, key);
            QCOMPARE(content.size(), plain.size());
            QCOMPARE(content.first(first), plain.first(first));
            QCOMPARE(content.sliced(after), plain.sliced(after));
            ++foreign;
        }
        QCOMPARE(foreign, 256 - 64);
    }

    void refusedContentStopsTheDecoding() {
        const QByteArray key = "key text";
        const QByteArray stored = Globale::EncodeDB(pseudoRandom(3 * DatabaseCipher::kPieceBytes, 9), key);
        int pieces = 0;
        DatabaseDecoder decoder(key, [&pieces](const char*, qsizetype) { return ++pieces < 1; });
        std::copy_n(stored.constData(), DatabaseCipher::kPieceText, decoder.text());
        QCOMPARE(int(decoder.decode(DatabaseCipher::kPieceText, false)), int(DatabaseDecoder::Result::Stopped));
        QCOMPARE(pieces, 1);
    }
};

CORVANE_CORE_TEST_MAIN(tst_DatabaseDecoder)
#include "tst_DatabaseDecoder.moc"
