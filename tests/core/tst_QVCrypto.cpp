/*
 * Checks QVCrypto, which hashes byte strings and encodes texts into printable elements that Decode
 * opens again. An element made without a key has 64 characters of key in front, followed by a
 * Base64 body; with a given key there is only the body. The body holds 64 bytes of check sum and
 * two hexadecimal digits per byte of text. Decode has one answer to anything it refuses, an empty
 * text, so the tests for wrong keys and damage look for that.
 */
#include "core/QVCrypto.h"
#include "TestMain.h"
#include "core/Vectors.h"

#include <QRandomGenerator>

class tst_QVCrypto : public QObject {
    Q_OBJECT

private slots:
    void hashMatchesReferenceVectors();
    void encodeWithKeyMatchesReferenceVectors();
    void hashOfPartsEqualsHashOfWhole_data();
    void hashOfPartsEqualsHashOfWhole();
    void decodesElementsMadeElsewhere();
    void elementShapeAndLength_data();
    void elementShapeAndLength();
    void sameTextGivesDifferentElements();
    void emptyInputs();
    void wrongKeyDecodesToEmptyText();
    void everyAlteredByteIsRejected();
    void damagedInputsNeverCrash_data();
    void damagedInputsNeverCrash();
    void base64OfTheBodyIsReadStrictly_data();
    void base64OfTheBodyIsReadStrictly();
};

void tst_QVCrypto::hashMatchesReferenceVectors() {
    const auto vectors = loadVectors("hash");
    // Without a lower bound, a vector file that was missing or empty would let the loop pass
    // having compared nothing.
    QVERIFY(vectors.size() >= 4);
    for (const Vector& v : vectors) {
        QCOMPARE(QVCrypto::Hash(v.fields[0]), v.fields[1]);
        QCOMPARE(v.fields[1].size(), 64);
    }
}

void tst_QVCrypto::encodeWithKeyMatchesReferenceVectors() {
    const auto vectors = loadVectors("encode");
    QVERIFY(!vectors.isEmpty());
    for (const Vector& v : vectors) {
        const QByteArray& data = v.fields[0];
        const QByteArray& key = v.fields[1];
        // A given key makes the output repeatable, so it can be compared byte for byte as well as
        // decoded.
        QCOMPARE(QVCrypto::Encode(data, key), v.fields[2]);
        QCOMPARE(QVCrypto::Decode(v.fields[2], key), data);
    }
}

void tst_QVCrypto::hashOfPartsEqualsHashOfWhole_data() {
    QTest::addColumn<QByteArrayList>("parts");
    QTest::newRow("none") << QByteArrayList();
    // 30 + 34 bytes is exactly 64 and the next row is one byte more, so both sides of the limit
    // are met with the boundary between parts falling inside the data.
    QTest::newRow("64 bytes: used as it is") << QByteArrayList{QByteArray(30, 'a'), QByteArray(34, 'b')};
    QTest::newRow("65 bytes: hashed first") << QByteArrayList{QByteArray(30, 'a'), QByteArray(35, 'b')};
    // 50 parts of 416 bytes, 20800 in all; 416 is the length of an element made from a text of 100
    // bytes.
    QTest::newRow("many elements") << QByteArrayList(50, QByteArray(416, 'e'));
}

void tst_QVCrypto::hashOfPartsEqualsHashOfWhole() {
    QFETCH(QByteArrayList, parts);
    QCOMPARE(QVCrypto::HashOfParts(parts), QVCrypto::Hash(parts.join()));
}

void tst_QVCrypto::decodesElementsMadeElsewhere() {
    const auto vectors = loadVectors("element");
    QVERIFY(!vectors.isEmpty());
    for (const Vector& v : vectors)
        QCOMPARE(QVCrypto::Decode(v.fields[1], {}), v.fields[0]);
}

void tst_QVCrypto::elementShapeAndLength_data() {
    QTest::addColumn<int>("textLength");
    QTest::addColumn<int>("elementLength");
    // 64 characters of key, then 64 + 2 * 1 = 66 bytes of body, which Base64 turns into 22 groups
    // of 4: 64 + 88 = 152.
    QTest::newRow("1 byte") << 1 << 152;
    QTest::newRow("100 bytes") << 100 << 416;
    QTest::newRow("300 bytes") << 300 << 64 + 4 * ((64 + 600 + 2) / 3);
}

void tst_QVCrypto::elementShapeAndLength() {
    QFETCH(int, textLength);
    QFETCH(int, elementLength);
    const QByteArray text(textLength, 'r');
    const QByteArray element = QVCrypto::Encode(text, {});
    QCOMPARE(element.size(), elementLength);
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (qsizetype i = 0; i < element.size(); ++i) {
        const char c = element[i];
        // Fill characters are allowed in the body alone; the key in front must consist of letters,
        // digits, plus and slash.
        QVERIFY2(alphabet.contains(c) || (i >= 64 && c == '='), "element holds a character outside Base64");
    }
    QCOMPARE(QVCrypto::Decode(element, {}), text);
}

void tst_QVCrypto::sameTextGivesDifferentElements() {
    const QByteArray text = "TP1|record";
    const QByteArray a = QVCrypto::Encode(text, {});
    const QByteArray b = QVCrypto::Encode(text, {});
    QVERIFY(a != b);
    QCOMPARE(QVCrypto::Decode(a, {}), text);
    QCOMPARE(QVCrypto::Decode(b, {}), text);
    // With a fixed key the output is repeatable and carries no key in front.
    QCOMPARE(QVCrypto::Encode(text, "fixed"), QVCrypto::Encode(text, "fixed"));
    // For these 10 bytes the body is 64 + 20 = 84 bytes and the element 112 characters, without
    // the 64 for a key.
    QCOMPARE(QVCrypto::Encode(text, "fixed").size(), 4 * ((64 + 2 * text.size() + 2) / 3));
}

void tst_QVCrypto::emptyInputs() {
    // An empty text gives an empty element, not one that holds nothing, so from Decode's result
    // alone an empty text can't be told from a refused element.
    QCOMPARE(QVCrypto::Encode({}, {}), QByteArray());
    QCOMPARE(QVCrypto::Encode({}, "key"), QByteArray());
    QCOMPARE(QVCrypto::Decode({}, {}), QByteArray());
    QCOMPARE(QVCrypto::Decode({}, "key"), QByteArray());
    QCOMPARE(QVCrypto::Hash({}).size(), 64);
}

void tst_QVCrypto::wrongKeyDecodesToEmptyText() {
    const QByteArray keyText = QVCrypto::Encode("*password#", "fixed key text");
    QCOMPARE(QVCrypto::Decode(keyText, "fixed key text"), QByteArray("*password#"));
    // The keys differ only in the case of the last letter, and even that must be noticed.
    QCOMPARE(QVCrypto::Decode(keyText, "fixed key texT"), QByteArray());
    // Without a key, the first 64 characters of this 112-character text are taken for one, and
    // what follows must then fail the check.
    QCOMPARE(QVCrypto::Decode(keyText, {}), QByteArray());
    const QByteArray element = QVCrypto::Encode("record", {});
    QCOMPARE(QVCrypto::Decode(element, "fixed key text"), QByteArray());
}

void tst_QVCrypto::everyAlteredByteIsRejected() {
    const QByteArray text = "TP2|card|1234";
    const QByteArray element = QVCrypto::Encode(text, {});
    for (qsizetype i = 0; i < element.size(); ++i) {
        QByteArray damaged = element;
        // Switching to B where an A stands makes sure that the character really changes.
        damaged[i] = damaged[i] == 'A' ? 'B' : 'A';
        if (damaged == element)
            continue;
        const QByteArray out = QVCrypto::Decode(damaged, {});
        // A change in the fill characters may decode to the same bytes; anything
        // else must be refused.
        QVERIFY2(out.isEmpty() || out == text, qPrintable(QString::number(i)));
        // The first 64 characters are the key itself, where no change can be harmless as it might
        // be in the Base64 fill.
        if (i < 64)
            QVERIFY2(out.isEmpty(), "a changed element key must be refused");
    }
}

void tst_QVCrypto::damagedInputsNeverCrash_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("key");
    const QByteArray element = QVCrypto::Encode("some record text", {});
    QTest::newRow("one byte") << QByteArray("A") << QByteArray();
    QTest::newRow("three bytes") << QByteArray("\x01\x02\x03") << QByteArray("k");
    // A key with no body at all, and in the next row a body of one character, too short to hold
    // even one byte.
    QTest::newRow("64 characters") << element.left(64) << QByteArray();
    QTest::newRow("65 characters") << element.left(65) << QByteArray();
    // The padding of a body may be left off, so a length that is no multiple of 4 need not give
    // this one away; the content has to be checked too.
    QTest::newRow("truncated") << element.left(element.size() - 5) << QByteArray();
    QTest::newRow("not base64") << QByteArray(200, '!') << QByteArray();
    // A body whose inner block carries a right check sum but no hexadecimal text.
    QByteArray inner = QVCrypto::Hash("x") + "ZZ";
    // A key of one letter masks each byte with that same letter, so the block can be built by hand
    // here.
    for (char& c : inner)
        c = char(c ^ 'k');
    QTest::newRow("bad hex inside") << inner.toBase64() << QByteArray("k");
    QByteArray random(4096, Qt::Uninitialized);
    // These bytes differ from run to run, so a failure on them may not come back with the next
    // run.
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("random bytes") << random << QByteArray();
    QTest::newRow("random bytes, key") << random << QByteArray("key");
}

void tst_QVCrypto::damagedInputsNeverCrash() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, key);
    // Beyond not crashing, each damaged input has to give the empty text, whether or not a key was
    // passed.
    QCOMPARE(QVCrypto::Decode(data, key), QByteArray());
}

namespace {
enum class BodyChange { None, PaddingLeftOff, ExtraPadding, PaddingInside, LineBreak, Space };
} // namespace

// The body of an element is read as Qt's strict Base64 reading has it: its padding may
// be left off, and anything else out of place refuses the element.
void tst_QVCrypto::base64OfTheBodyIsReadStrictly_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<BodyChange>("change");
    QTest::addColumn<bool>("decodes");
    // Texts whose bodies end in two fill characters and in one.
    for (const QByteArray& text : {QByteArray("TP1|ab"), QByteArray("TP1|abcd")}) {
        // The row names are built from the text, which is why addRow with its format string is
        // used here and not newRow.
        QTest::addRow("%s, as made", text.constData()) << text << BodyChange::None << true;
        QTest::addRow("%s, padding left off", text.constData()) << text << BodyChange::PaddingLeftOff << true;
        QTest::addRow("%s, one fill more", text.constData()) << text << BodyChange::ExtraPadding << false;
        QTest::addRow("%s, fill inside", text.constData()) << text << BodyChange::PaddingInside << false;
        QTest::addRow("%s, line break", text.constData()) << text << BodyChange::LineBreak << false;
        QTest::addRow("%s, space", text.constData()) << text << BodyChange::Space << false;
    }
}

void tst_QVCrypto::base64OfTheBodyIsReadStrictly() {
    QFETCH(QByteArray, text);
    QFETCH(BodyChange, change);
    QFETCH(bool, decodes);
    QByteArray element = QVCrypto::Encode(text, {});
    // Without a fill character at the end, leaving the padding off would change nothing and that
    // row would prove nothing.
    QVERIFY(element.endsWith('='));
    switch (change) {
    case BodyChange::None:
        break;
    case BodyChange::PaddingLeftOff:
        while (element.endsWith('='))
            element.chop(1);
        break;
    case BodyChange::ExtraPadding:
        element += '=';
        break;
    case BodyChange::PaddingInside:
        // Position 100 is past the 64 characters of the key, 36 into a body of 104 or 108, so the
        // change falls well inside the body and leaves the key whole. The two cases below use the
        // same place.
        element.insert(100, '=');
        break;
    case BodyChange::LineBreak:
        element.insert(100, '\n');
        break;
    case BodyChange::Space:
        element.insert(100, ' ');
        break;
    }
    QCOMPARE(QVCrypto::Decode(element, {}), decodes ? text : QByteArray());
}

CORVANE_CORE_TEST_MAIN(tst_QVCrypto)
#include "tst_QVCrypto.moc"
