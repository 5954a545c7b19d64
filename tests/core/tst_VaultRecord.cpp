/*
 * Tests the stored form of a record and the rules built on its fields. A VaultRecord goes to text
 * and back through toText and fromText, and to a scrambled element and back through toElement and
 * fromElement, which wrap that same text. Further tests cover the three ways to read the kind,
 * which fields are secret, the modification time and the comparison of designations. Each test
 * builds its own records, so nothing is shared between them.
 */
#include "TestMain.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <QDateTime>

// The record texts below were written by hand from the format (Base64 of each UTF-8
// value, seven fields, six "|"), not by the code under test.
class tst_VaultRecord : public QObject {
    Q_OBJECT

private slots:
    void recordText_data();
    void recordText();
    void fieldsPastTheSeventhReadEmpty();
    void damagedElementReadsAsRecordOfNoKind();
    void equalRecordsGiveDifferentElements();
    void kindReaders_data();
    void kindReaders();
    void secretFields_data();
    void secretFields();
    void modifiedTime_data();
    void modifiedTime();
    void sameDesignation_data();
    void sameDesignation();
};

void tst_VaultRecord::recordText_data() {
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("password with empty remark ends with a bar")
        << QStringList{"TP1", "1765540000", "Mail", "anne", "s3cret", "mail.example.org", ""}
        << QByteArray("VFAx|MTc2NTU0MDAwMA==|TWFpbA==|YW5uZQ==|czNjcmV0|bWFpbC5leGFtcGxlLm9yZw==|");
    // An empty value is written as nothing between its bars. With Field1 to Field3 empty, the bars
    // before and after them meet, which keeps Field4 in seventh place.
    QTest::newRow("note: four bars in a row, line break in one Base64 line")
        << QStringList{"TP4", "1765540000", "Note", "", "", "", "line one\nline two"}
        << QByteArray("VFA0|MTc2NTU0MDAwMA==|Tm90ZQ==||||bGluZSBvbmUKbGluZSB0d28=");
    // A bar is not a Base64 character, so bars inside values cannot be mistaken for separators and
    // need no escaping of their own.
    QTest::newRow("bars and CR LF inside values")
        << QStringList{"TP2", "1", "Carte | Visa", "4970 1000", "123", "12|34", "a\r\nb"}
        << QByteArray("VFAy|MQ==|Q2FydGUgfCBWaXNh|NDk3MCAxMDAw|MTIz|MTJ8MzQ=|YQ0KYg==");
    // The values mix characters of two, three and four UTF-8 bytes or fewer, the last kind being a
    // surrogate pair in a QString. The plus sign in the expected text belongs to the standard
    // Base64 alphabet; the URL variant would write a minus.
    QTest::newRow("multi-byte text")
        << QStringList{"TP3",
                       "5",
                       "\u00c9diteur \u00e9t\u00e9",
                       "\u00fcn\u00efc\u00f8d\u00e9 \U0001F510",
                       "\u041a\u043b\u044e\u0447",
                       "x.example",
                       ""}
        << QByteArray("VFAz|NQ==|w4lkaXRldXIgw6l0w6k=|w7xuw69jw7hkw6kg8J+UkA==|0JrQu9GO0Yc=|eC5leGFtcGxl|");
    QTest::newRow("all empty") << QStringList{"", "", "", "", "", "", ""} << QByteArray("||||||");
}

void tst_VaultRecord::recordText() {
    QFETCH(QStringList, values);
    QFETCH(QByteArray, text);
    // Aggregate initialisation follows the declaration order of the members, so the values must be
    // listed as Kind, Modified, Designation, Field1 to Field4.
    const VaultRecord r{values[0], values[1], values[2], values[3], values[4], values[5], values[6]};
    QCOMPARE(r.toText(), text);
    const VaultRecord back = VaultRecord::fromText(text);
    const QStringList read{back.Kind,   back.Modified, back.Designation, back.Field1,
                           back.Field2, back.Field3,   back.Field4};
    QCOMPARE(read, values);
    // Through an element and back, as the record list holds it.
    QCOMPARE(VaultRecord::fromElement(r.toElement()).Field4, values[6]);
}

void tst_VaultRecord::fieldsPastTheSeventhReadEmpty() {
    const QByteArray text("VFAx|MQ==|TWFpbA==||||");
    // Fields count from 1. A number past the last field reads as empty, so callers need no range
    // check of their own.
    for (int n : {8, 9, 100})
        QCOMPARE(Globale::QVField(text, n), QString());
    for (int n = 1; n <= 7; ++n)
        QCOMPARE(Globale::QVField(QByteArray(), n), QString());
    // A long value stays one line: no line breaks in the Base64 text.
    const QByteArray long100 = Globale::QVField(QString(100, QLatin1Char('a')));
    QVERIFY(!long100.contains('\n'));
    // Base64 writes four characters for every three bytes begun: 100 bytes make 34 groups, so 136
    // characters with no room for a line break.
    QCOMPARE(long100.size(), 136);
}

void tst_VaultRecord::damagedElementReadsAsRecordOfNoKind() {
    QByteArray element = VaultRecord{"TP1", "7", "Bank", "u", "p", "w.example", "r"}.toElement();
    // The choice between A and B makes sure the byte really changes, whatever it was; writing a
    // fixed letter could leave the element whole.
    element[element.size() - 3] = element.at(element.size() - 3) == 'A' ? 'B' : 'A';
    const VaultRecord r = VaultRecord::fromElement(element);
    // Damage is not reported as an error. It gives a record with seven empty fields, from which
    // each kind reader returns 0 and the time is the start of the epoch.
    QCOMPARE(r.toText(), QByteArray("||||||"));
    QCOMPARE(r.KindByLastDigit(), 0);
    QCOMPARE(r.KindByThirdDigit(), 0);
    QCOMPARE(r.KindByCode(), 0);
    QCOMPARE(r.ModifiedTime().toSecsSinceEpoch(), 0);
}

void tst_VaultRecord::equalRecordsGiveDifferentElements() {
    const VaultRecord r{"TP1", "7", "Bank", "u", "p", "w", ""};
    const QByteArray a = r.toElement();
    const QByteArray b = r.toElement();
    // Elements cannot be compared to find out whether two records are equal; only the decoded
    // texts can.
    QVERIFY(a != b);
    QCOMPARE(QVCrypto::Decode(a, {}), r.toText());
    QCOMPARE(QVCrypto::Decode(b, {}), r.toText());
}

void tst_VaultRecord::secretFields_data() {
    QTest::addColumn<int>("kind");
    // The secret fields among 1 to 4, as a string of their numbers.
    QTest::addColumn<QString>("secret");
    QTest::newRow("password: the password only") << 1 << "2";
    QTest::newRow("card: number, security code and PIN") << 2 << "123";
    QTest::newRow("licence: the licence number only") << 3 << "2";
    QTest::newRow("note: the text only") << 4 << "4";
    // A record that could not be read has kind 0, and no field of it counts as secret.
    QTest::newRow("no kind: none") << 0 << "";
    QTest::newRow("unknown kind: none") << 5 << "";
}

void tst_VaultRecord::secretFields() {
    QFETCH(int, kind);
    QFETCH(QString, secret);
    QString found;
    // The loop also asks for 0 and 5, just outside the four fields. If either were called secret,
    // its digit would show up in the string and fail the comparison.
    for (int field = 0; field <= 5; ++field) {
        if (VaultRecord::IsSecretField(kind, field))
            found += QString::number(field);
    }
    QCOMPARE(found, secret);
}

void tst_VaultRecord::kindReaders_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("panel");
    QTest::addColumn<int>("list");
    QTest::newRow("TP1") << "TP1" << 1 << 1 << 1;
    QTest::newRow("TP2") << "TP2" << 2 << 2 << 2;
    QTest::newRow("TP3") << "TP3" << 3 << 3 << 3;
    QTest::newRow("TP4") << "TP4" << 4 << 4 << 4;
    QTest::newRow("TP5") << "TP5" << 0 << 0 << 0;
    QTest::newRow("TP0") << "TP0" << 0 << 0 << 0;
    QTest::newRow("letter") << "TPx" << 0 << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0 << 0;
    QTest::newRow("two characters") << "TP" << 0 << 0 << 0;
    // The row that tells the readers apart: the last digit gives 2, the third character gives 1,
    // and the code as a whole is none of the known ones, so 0. They are not interchangeable on odd
    // codes.
    QTest::newRow("four characters, third is 1") << "TP12" << 2 << 1 << 0;
    // The two digit readers ignore what stands before the digit, while KindByCode wants the exact
    // code, letter case included, as the "tp2" row shows.
    QTest::newRow("other prefix") << "XY3" << 3 << 3 << 0;
    QTest::newRow("lower case") << "tp2" << 2 << 2 << 0;
    // This is the Arabic-Indic digit three, which Unicode also classes as a decimal digit. Only 0
    // to 9 in ASCII may count, so a test through QChar::isDigit would be too wide.
    QTest::newRow("non-ASCII digit") << QStringLiteral("TP\u0663") << 0 << 0 << 0;
}

void tst_VaultRecord::kindReaders() {
    QFETCH(QString, code);
    QFETCH(int, editor);
    QFETCH(int, panel);
    QFETCH(int, list);
    VaultRecord r;
    r.Kind = code;
    QCOMPARE(r.KindByLastDigit(), editor);
    QCOMPARE(r.KindByThirdDigit(), panel);
    QCOMPARE(r.KindByCode(), list);
    // KindCode is the reverse of KindByCode, so it is checked only where that gave a kind; for 0
    // there is no code to return to.
    if (list)
        QCOMPARE(VaultRecord::KindCode(list), code);
}

void tst_VaultRecord::modifiedTime_data() {
    QTest::addColumn<QString>("modified");
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("digits") << "1765540000" << qint64(1765540000);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("no number") << "abc" << qint64(0);
    // Reading stops at the first character that is not a digit and keeps the number so far. A
    // leading minus stops it before any digit, so "-5" gives 0 and no time before the epoch.
    QTest::newRow("leading number") << "42abc" << qint64(42);
    QTest::newRow("sign is no digit") << "-5" << qint64(0);
}

void tst_VaultRecord::modifiedTime() {
    QFETCH(QString, modified);
    QFETCH(qint64, seconds);
    VaultRecord r;
    r.Modified = modified;
    const QDateTime t = r.ModifiedTime();
    QCOMPARE(t.toSecsSinceEpoch(), seconds);
    // The same moment could also be held in UTC, and the comparison of seconds would not notice;
    // the time is to be shown in local time.
    QCOMPARE(t.timeSpec(), Qt::LocalTime);
    // One clock: what the writer stamps reads back as the same moment.
    r.Modified = QString::number(VaultRecord::NowSeconds());
    // The clock is read twice and NowSeconds holds whole seconds, so a difference of one second is
    // allowed.
    QVERIFY(qAbs(r.ModifiedTime().secsTo(QDateTime::currentDateTime())) <= 1);
}

void tst_VaultRecord::sameDesignation_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("equal") << "Bank"
                           << "Bank" << true;
    QTest::newRow("letter case") << "BANK"
                                 << "bank" << true;
    QTest::newRow("accented letter case") << "\u00c9t\u00e9"
                                          << "\u00e9T\u00c9" << true;
    QTest::newRow("spaces around") << "  Bank "
                                   << "Bank" << true;
    // The tab is dropped, while a line break turns into a space, as the next row shows; at the end
    // that space is then trimmed away.
    QTest::newRow("tab and line break cleaned") << "My\tBank\n"
                                                << "MyBank" << true;
    QTest::newRow("line break inside becomes a space") << "My\nBank"
                                                       << "My Bank" << true;
    QTest::newRow("codes 1 to 3 removed") << QStringLiteral("Ba\u0001nk") << "Bank" << true;
    QTest::newRow("inner spaces count") << "My Bank"
                                        << "MyBank" << false;
    QTest::newRow("accent counts") << "Ete"
                                   << "\u00c9t\u00e9" << false;
    QTest::newRow("different") << "Bank"
                               << "Banks" << false;
    // The spaces are trimmed first, which leaves two empty names, and these count as the same.
    QTest::newRow("both empty") << ""
                                << "  " << true;
    QTest::newRow("empty and a name") << ""
                                      << "Bank" << false;
}

void tst_VaultRecord::sameDesignation() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(Globale::SameDesignation(a, b), same);
    // In most rows only one side needs cleaning, so the swapped call checks that both arguments
    // are treated alike.
    QCOMPARE(Globale::SameDesignation(b, a), same);
}

CORVANE_CORE_TEST_MAIN(tst_VaultRecord)
#include "tst_VaultRecord.moc"
