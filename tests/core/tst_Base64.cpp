#include "TestMain.h"
#include "core/Base64.h"

// The fast codec must give byte for byte what Qt's gives, on good and on damaged text.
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

    void decodesAsQtDoes_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("padded") << QByteArray("QUI=");
        QTest::newRow("two pads") << QByteArray("QQ==");
        QTest::newRow("unused bits set") << QByteArray("QR==");
        QTest::newRow("no padding, short") << QByteArray("QUI");
        QTest::newRow("pad in the middle") << QByteArray("QQ==QUJD");
        QTest::newRow("pad then letter") << QByteArray("QQ=A");
        QTest::newRow("only pads") << QByteArray("====");
        QTest::newRow("line break") << QByteArray("QUJD\nREVG");
        QTest::newRow("URL alphabet") << QByteArray("-_-_");
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x81");
        QTest::newRow("random bytes") << pseudoRandom(4096, 99);
        QByteArray flipped = pseudoRandom(3000, 5).toBase64();
        flipped[1500] = '*';
        QTest::newRow("one foreign character deep inside") << flipped;
    }
    void decodesAsQtDoes() {
        QFETCH(QByteArray, text);
        QCOMPARE(Base64::decode(text), QByteArray::fromBase64(text));
    }
};

CORVANE_CORE_TEST_MAIN(tst_Base64)
#include "tst_Base64.moc"
