/*
 * Exercises the whole-file cipher: EncodeDB puts a two-byte seed before the content and returns
 * text of Base64 length, and DecodeDB turns that text back into the content under the same key.
 * Stored vectors fix the format, while round trips add chosen sizes and keys. DecodeDB returns
 * bytes and no status, so the wrong-key and garbage tests look for the FileCheck: header instead.
 */
#include "TestMain.h"
#include "core/Globale.h"
#include "core/Vectors.h"

#include <QRandomGenerator>
#include <QSet>

class tst_DatabaseCipher : public QObject {
    Q_OBJECT

private slots:
    void decodesFilesMadeElsewhere();
    void aLineEndAfterAFileMadeElsewhereChangesNothing_data();
    void aLineEndAfterAFileMadeElsewhereChangesNothing();
    void roundTrip_data();
    void roundTrip();
    void twoEncodingsDiffer();
    void wrongKeyGivesNoHeader();
    void outerKeyPieceHasItsLength();
    void garbageNeverCrashes_data();
    void garbageNeverCrashes();
};

void tst_DatabaseCipher::decodesFilesMadeElsewhere() {
    const auto vectors = loadVectors("dbfile");
    // Without this floor an empty vector list would pass with nothing compared. Field 0 is the
    // key, field 1 the content and field 2 the stored text.
    QVERIFY(vectors.size() >= 3);
    for (const Vector& v : vectors)
        QCOMPARE(Globale::DecodeDB(v.fields[2], v.fields[0]), v.fields[1]);
}

void tst_DatabaseCipher::aLineEndAfterAFileMadeElsewhereChangesNothing_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("plain");
    // NUL needs its explicit length; built from the literal alone, the array would be empty.
    const QList<std::pair<const char*, QByteArray>> added = {
        {"LF", "\n"}, {"CR LF", "\r\n"}, {"four blanks", "    "}, {"NUL", QByteArray("\0", 1)}};
    const auto vectors = loadVectors("dbfile");
    QSet<int> pads;
    for (qsizetype i = 0; i < vectors.size(); ++i) {
        const Vector& v = vectors.at(i);
        // Padding follows from content plus two seed bytes: 5 bytes make 7, 7 % 3 is 1, so two
        // pads; 4 bytes make 6, and the outer % 3 turns 3 into none.
        pads.insert(int((3 - (v.fields[1].size() + 2) % 3) % 3));
        for (const auto& [what, chars] : added)
            QTest::addRow("file %d, %s", int(i), what) << v.fields[2] + chars << v.fields[0] << v.fields[1];
    }
    // Texts that end in two pads, one and none.
    QCOMPARE(pads.size(), 3);
}

// What a text editor or a transfer adds after the end of a file stands for nothing.
void tst_DatabaseCipher::aLineEndAfterAFileMadeElsewhereChangesNothing() {
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, plain);
    QCOMPARE(Globale::DecodeDB(stored, key), plain);
}

void tst_DatabaseCipher::roundTrip_data() {
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("key");
    QTest::newRow("empty content") << QByteArray() << QByteArray("key text");
    QTest::newRow("one-byte key") << QByteArray("FileCheck:0123") << QByteArray("k");
    QByteArray longer(5000, Qt::Uninitialized);
    // 7 shares no factor with 256, so the content runs through all 256 byte values before
    // repeating.
    for (int i = 0; i < longer.size(); ++i)
        longer[i] = char(i * 7);
    QTest::newRow("longer than the key stream's period") << longer << QByteArray("a somewhat longer key text");
}

void tst_DatabaseCipher::roundTrip() {
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, key);
    const QByteArray stored = Globale::EncodeDB(plain, key);
    // Rounds content plus seed up to groups of 3, each stored as 4 characters: 14 bytes give 4 *
    // (18 / 3) = 24, and empty content still gives 4.
    QCOMPARE(stored.size(), 4 * ((plain.size() + 2 + 2) / 3));
    QCOMPARE(Globale::DecodeDB(stored, key), plain);
}

void tst_DatabaseCipher::twoEncodingsDiffer() {
    const QByteArray plain(300, 'x');
    int same = 0;
    // A chance match is tolerated; the test fails only if all four pairs match.
    for (int i = 0; i < 4; ++i)
        same += Globale::EncodeDB(plain, "key") == Globale::EncodeDB(plain, "key");
    QVERIFY(same < 4); // seeds repeat only by chance
}

void tst_DatabaseCipher::wrongKeyGivesNoHeader() {
    const QByteArray stored = Globale::EncodeDB("FileCheck:ABCDEF", "right key");
    const QByteArray out = Globale::DecodeDB(stored, "wrong key");
    QVERIFY(!out.startsWith("FileCheck:"));
    // An empty key gives an empty result in both directions.
    QCOMPARE(Globale::DecodeDB(stored, {}), QByteArray());
    QCOMPARE(Globale::EncodeDB("content", {}), QByteArray());
}

void tst_DatabaseCipher::outerKeyPieceHasItsLength() {
    QCOMPARE(Globale::SubPicture(QByteArray(1091, '0')).size(), 3211);
}

void tst_DatabaseCipher::garbageNeverCrashes_data() {
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("three bytes") << QByteArray("\xff\x00\x10", 3);
    QByteArray random(10000, Qt::Uninitialized);
    // Drawn afresh on each run, so a failing input may not come up again.
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));
    QTest::newRow("random") << random;
}

void tst_DatabaseCipher::garbageNeverCrashes() {
    QFETCH(QByteArray, data);
    QVERIFY(!Globale::DecodeDB(data, "key").startsWith("FileCheck:"));
}

CORVANE_CORE_TEST_MAIN(tst_DatabaseCipher)
#include "tst_DatabaseCipher.moc"
