/*
 * Takes the version-3 format apart layer by layer and then as a whole. The key stream, the
 * password mask and the seed are each checked alone against fixed numbers, then DecodeDBV3 runs on
 * enciphered fixtures. The last tests work on the decoded plain text: the marker in its header,
 * the records worth keeping and the text each record becomes. When a whole-file test fails, the
 * layer tests show where to look.
 */
#include "TestMain.h"

#include "core/DatabaseCipher.h"
#include "core/LegacyDatabase.h"

#include <QFile>
#include <QTest>

// The version-3 cipher against values taken from the format description and against
// files written by fixtures/make_legacy.py, an encoder of its own.
class tst_LegacyDatabase : public QObject {
    Q_OBJECT
private slots:
    void keyStreamWords_data();
    void keyStreamWords();
    void passwordLayerCounterSchedule_data();
    void passwordLayerCounterSchedule();
    void seedMaskCarriesIntoTheHighByte();
    void streamIsWalkedForthAndBack();
    void decodesWhatTheIndependentWriterEnciphered();
    void tooShortInputsDecodeToNothing_data();
    void tooShortInputsDecodeToNothing();
    void headerMarkerIsTheThirdField_data();
    void headerMarkerIsTheThirdField();
    void usableRecordsAndTheirText();
};

namespace {

// Joins two stream bytes, low byte first, into word i. The stream holds 512 bytes, so i runs from
// 0 to 255.
quint16 word(const DatabaseCipher::KeyStreamBytes& s, int i) {
    return quint16(s[size_t(2 * i)] | (s[size_t(2 * i + 1)] << 8));
}

// Reads the fixture lines as key, enciphered data and expected plain text, in that order. A file
// that won't open gives an empty list, which the caller catches by checking the count.
QList<QByteArrayList> legacyVectors() {
    QList<QByteArrayList> out;
    QFile f(QStringLiteral(CORVANE_TEST_FIXTURES "/legacy.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QByteArrayList parts = line.split('\t');
        // Lines of another kind are passed over, as is the empty piece that split leaves after a
        // final line break.
        if (parts.size() != 4 || parts[0] != "decode")
            continue;
        out.append({QByteArray::fromHex(parts[1]), QByteArray::fromHex(parts[2]), QByteArray::fromHex(parts[3])});
    }
    return out;
}

} // namespace

void tst_LegacyDatabase::keyStreamWords_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("first");
    QTest::addColumn<QList<int>>("words");
    QTest::newRow("g=1000 begins") << 1000 << 0 << QList<int>{79, 2088, 4087, 6086};
    // Three words from index 253 reach 255, the last word of the stream.
    QTest::newRow("g=1000 ends") << 1000 << 253 << QList<int>{50608, 46189, 42507};
    QTest::newRow("g=0 begins") << 0 << 0 << QList<int>{3, 6, 9, 12, 5, 8, 11, 4};
}

void tst_LegacyDatabase::keyStreamWords() {
    QFETCH(int, seed);
    QFETCH(int, first);
    QFETCH(QList<int>, words);
    const DatabaseCipher::KeyStreamBytes s = DatabaseCipher::KeyStream(quint32(seed));
    for (int i = 0; i < words.size(); ++i)
        QCOMPARE(int(word(s, first + i)), words.at(i));
    // Looks at the raw bytes without going through word(), so the byte order is pinned down on its
    // own.
    if (seed == 1000) {
        // Stored little-endian: 4F 00 28 08 F7 0F C6 17.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(s.data()), 8), QByteArray::fromHex("4F002808F70FC617"));
    }
}

void tst_LegacyDatabase::passwordLayerCounterSchedule_data() {
    // Position j of the file (the two seed bytes are positions 0 and 1) is masked with
    // (1 + 3 * floor(j / L) + K[j mod L]) mod 256.
    QTest::addColumn<QByteArray>("key");
    // Positions count from the start of the seed. With a five-byte key, position 14 gives floor(14
    // / 5) = 2, so the counter is 7, and 14 mod 5 = 4 picks K[4].
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("mask");
    const QByteArray two("*#");     // 2A 23
    const QByteArray five("*abc#"); // 2A 61 62 63 23
    QTest::newRow("2 bytes: first plain byte, K[0] with counter 4") << two << 2 << 4 + 0x2A;
    QTest::newRow("2 bytes: second plain byte, K[1] with counter 4") << two << 3 << 4 + 0x23;
    QTest::newRow("2 bytes: third plain byte, K[0] with counter 7") << two << 4 << 7 + 0x2A;
    QTest::newRow("5 bytes: plain 0 uses K[2], counter 1") << five << 2 << 1 + 0x62;
    QTest::newRow("5 bytes: plain 2 uses K[4], counter 1") << five << 4 << 1 + 0x23;
    QTest::newRow("5 bytes: plain 3 uses K[0], counter 4") << five << 5 << 4 + 0x2A;
    QTest::newRow("5 bytes: plain 7 uses K[4], counter 4") << five << 9 << 4 + 0x23;
    QTest::newRow("5 bytes: plain 8 uses K[0], counter 7") << five << 10 << 7 + 0x2A;
    QTest::newRow("5 bytes: plain 12 uses K[4], counter 7") << five << 14 << 7 + 0x23;
    // Counter 1 + 3 * 100 = 301 is never reduced; only its sum with K[0] is.
    QTest::newRow("counter past 255") << QByteArray("*k#") << 300 << (301 + 0x2A) % 256;
}

void tst_LegacyDatabase::passwordLayerCounterSchedule() {
    QFETCH(QByteArray, key);
    QFETCH(int, position);
    QFETCH(int, mask);
    // Masking zeros leaves the mask itself in the buffer. It is one byte longer than the position,
    // so the byte under test is the last one.
    QByteArray zeros(position + 1, '\0');
    DatabaseCipher::MaskKeyText(zeros.data(), zeros.size(), 0, key);
    QCOMPARE(int(uchar(zeros.at(position))), mask);
}

void tst_LegacyDatabase::seedMaskCarriesIntoTheHighByte() {
    // 255 + 256 * 0x10 + 257: the low byte of the mask is 0 and the high byte K[1] + 2.
    QCOMPARE(LegacyDatabase::SeedOf(0x00, 0x00, QByteArray("\xff\x10", 2)), quint16(0x1200));
    // The same mask, 0x1200, is combined by exclusive or with the stored seed, low byte first:
    // 0x1234 becomes 0x0034.
    QCOMPARE(LegacyDatabase::SeedOf(0x34, 0x12, QByteArray("\xff\x10", 2)), quint16(0x0034));
    // 255 + 256 * 255 + 257 = 0x10100, and the carry out of 16 bits is dropped.
    QCOMPARE(LegacyDatabase::SeedOf(0x00, 0x00, QByteArray("\xff\xff", 2)), quint16(0x0100));
    // Without a carry, each key byte simply grows by one: 2A to 2B and 23 to 24.
    QCOMPARE(LegacyDatabase::SeedOf(0x00, 0x00, QByteArray("*#", 2)), quint16(0x242B));
}

// The stream is used forwards from 0 to 511, then backwards from 510 to 0, and then forwards again
// from 1. The bytes at the two ends are not repeated at the turn, so the pattern recurs every 1022
// bytes, not every 1024.
void tst_LegacyDatabase::streamIsWalkedForthAndBack() {
    const DatabaseCipher::KeyStreamBytes s = DatabaseCipher::KeyStream(1000);
    // Long enough to pass position 2044, where the second full round trip ends.
    QByteArray zeros(2100, '\0');
    DatabaseCipher::MaskKeyStream(zeros.data(), zeros.size(), 0, 1000);
    const auto at = [&](int m) { return uchar(zeros.at(m)); };
    QCOMPARE(at(0), s[0]);
    QCOMPARE(at(511), s[511]);
    QCOMPARE(at(512), s[510]);
    QCOMPARE(at(1021), s[1]);
    QCOMPARE(at(1022), s[0]);
    QCOMPARE(at(1023), s[1]);
    QCOMPARE(at(1022 + 511), s[511]);
    QCOMPARE(at(2044), s[0]);
}

void tst_LegacyDatabase::decodesWhatTheIndependentWriterEnciphered() {
    const QList<QByteArrayList> vectors = legacyVectors();
    // Without this count, a missing fixture file would leave the loop with nothing to check and
    // the test would pass.
    QCOMPARE(vectors.size(), 5);
    for (const QByteArrayList& v : vectors) {
        const QByteArray plain = Globale::DecodeDBV3(v[1], v[0]);
        // The two seed bytes lead the data and have no counterpart in the plain text.
        QCOMPARE(plain.size(), v[1].size() - 2);
        QCOMPARE(plain.toHex(), v[2].toHex());
    }
}

void tst_LegacyDatabase::tooShortInputsDecodeToNothing_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("size");
    QTest::newRow("no data") << QByteArray() << QByteArray("*#") << 0;
    QTest::newRow("one seed byte") << QByteArray("a") << QByteArray("*#") << 0;
    QTest::newRow("seed alone") << QByteArray("ab") << QByteArray("*#") << 0;
    // The seed mask draws on K[0] and K[1], so a key shorter than two bytes can't decode anything.
    QTest::newRow("key of one byte") << QByteArray("abcdef") << QByteArray("*") << 0;
    QTest::newRow("empty key") << QByteArray("abcdef") << QByteArray() << 0;
    // The counterpart to the rows above: six bytes less the seed leave four. Only the size is
    // compared, as the content is meaningless.
    QTest::newRow("seed and four bytes") << QByteArray("abcdef") << QByteArray("*#") << 4;
}

void tst_LegacyDatabase::tooShortInputsDecodeToNothing() {
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, key);
    QFETCH(int, size);
    QCOMPARE(Globale::DecodeDBV3(data, key).size(), size);
}

void tst_LegacyDatabase::headerMarkerIsTheThirdField_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("marked");
    // Byte 01 ends the first section and with it the third field, so the x after it is not part of
    // the marker.
    QTest::newRow("third field") << QByteArray("a|b|FileCheck:OK\x01x") << true;
    // Empty fields count towards the position.
    QTest::newRow("empty first fields, more after") << QByteArray("||FileCheck:OK|z") << true;
    QTest::newRow("second field") << QByteArray("a|FileCheck:OK|c") << false;
    QTest::newRow("two fields") << QByteArray("a|b") << false;
    // The marker is the third field of the second section, but only the first section is looked
    // at.
    QTest::newRow("marker only in section 2") << QByteArray("a|b|c\x01|x|FileCheck:OK") << false;
    QTest::newRow("other case") << QByteArray("a|b|filecheck:ok") << false;
    // The field must match exactly; it is not trimmed.
    QTest::newRow("marker with trailing space") << QByteArray("a|b|FileCheck:OK ") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void tst_LegacyDatabase::headerMarkerIsTheThirdField() {
    QFETCH(QByteArray, plain);
    QFETCH(bool, marked);
    QCOMPARE(LegacyDatabase::HasMarker(plain), marked);
}

void tst_LegacyDatabase::usableRecordsAndTheirText() {
    QFile f(QStringLiteral(CORVANE_TEST_FIXTURES "/legacy/small-seed0.v3"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file's first byte stands before the seed and is not enciphered data, so it is cut off
    // before decoding.
    const QByteArray plain = Globale::DecodeDBV3(f.readAll().sliced(1), "*abc#");
    QVERIFY(LegacyDatabase::HasMarker(plain));
    const QList<QByteArrayList> records = LegacyDatabase::UsableRecords(plain);
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].at(1), QByteArray("Alpha"));
    // The leading blank belongs to the title and must survive. The two records titled Alpha are
    // both kept, so equal titles are not merged.
    QCOMPARE(records[1].at(1), QByteArray(" Bravo"));
    QCOMPARE(records[2].at(1), QByteArray("Alpha"));

    // Five fields: the remark is empty. Seven: the seventh is dropped. Bytes go as they are.
    QCOMPARE(LegacyDatabase::RecordText(records[0]),
             QByteArray("VFAx|") + QByteArray("1600000000").toBase64() + '|' + QByteArray("Alpha").toBase64() + '|' +
                 QByteArray("alice").toBase64() + '|' + QByteArray("pw-1").toBase64() + '|' +
                 QByteArray("https://a.example").toBase64() + '|');
    // Splitting is sound even though the password holds a '|', because the Base64 alphabet has no
    // such character.
    const QByteArrayList bravo = LegacyDatabase::RecordText(records[1]).split('|');
    QCOMPARE(bravo.size(), 7);
    QCOMPARE(QByteArray::fromBase64(bravo[2]), QByteArray(" Bravo"));
    QCOMPARE(QByteArray::fromBase64(bravo[4]), QByteArray("pw|2"));
    QCOMPARE(QByteArray::fromBase64(bravo[6]), QByteArray("remark\nline"));
    // FF FE is not valid UTF-8, so a detour through QString would replace the bytes. Input field 3
    // comes out at index 4 because the record text begins with a fixed field.
    QCOMPARE(LegacyDatabase::RecordText({"a", "b", "c", "\xff\xfe", "", "", "x"}).split('|').at(4),
             QByteArray("\xff\xfe").toBase64());
}

CORVANE_CORE_TEST_MAIN(tst_LegacyDatabase)
#include "tst_LegacyDatabase.moc"
