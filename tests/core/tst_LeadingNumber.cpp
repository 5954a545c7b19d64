/*
 * Checks how a number is read from the start of a text, with whatever follows it ignored. Whole
 * takes plain digits only, while Decimal also accepts leading blanks, a sign, a fraction and,
 * unless told otherwise, an exponent. Text without a number reads as 0 in both, so a caller can't
 * tell it from a real zero.
 */
#include "TestMain.h"
#include "core/LeadingNumber.h"

#include <limits>

class tst_LeadingNumber : public QObject {
    Q_OBJECT

private slots:
    void whole_data();
    void whole();
    void decimal_data();
    void decimal();
};

void tst_LeadingNumber::whole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    // A leading zero is just a digit: the base stays ten.
    QTest::newRow("digits") << "040102" << qint64(40102);
    QTest::newRow("stops at the first other character") << "42abc" << qint64(42);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("blank before the digits") << " 7" << qint64(0);
    QTest::newRow("sign is no digit") << "-5" << qint64(0);
    QTest::newRow("fraction stops the number") << "12.9" << qint64(12);
    // These are Arabic-Indic digits, which Unicode classes as decimal digits; only 0 to 9 count
    // here.
    QTest::newRow("digits of another script") << QString::fromUtf8("\u0663\u0664") << qint64(0);
    // Forty nines don't fit in 64 bits. The result is held at the maximum and does not wrap round.
    QTest::newRow("too large stays at the largest") << QString(40, u'9') << std::numeric_limits<qint64>::max();
    // The limit itself must pass through the overflow check unharmed.
    QTest::newRow("largest exactly") << "9223372036854775807" << std::numeric_limits<qint64>::max();
}

void tst_LeadingNumber::whole() {
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(LeadingNumber::Whole(text), number);
}

void tst_LeadingNumber::decimal_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("withExponent");
    QTest::addColumn<double>("withoutExponent");
    QTest::newRow("whole") << "120" << 120.0 << 120.0;
    QTest::newRow("blanks, sign and fraction") << "  -12.5kg" << -12.5 << -12.5;
    QTest::newRow("fraction without integer part") << ".5" << 0.5 << 0.5;
    QTest::newRow("a second point ends it") << "1.2.3" << 1.2 << 1.2;
    QTest::newRow("point without digits") << "." << 0.0 << 0.0;
    QTest::newRow("sign alone") << "+" << 0.0 << 0.0;
    QTest::newRow("no number") << "*" << 0.0 << 0.0;
    QTest::newRow("exponent") << "2e3" << 2000.0 << 2.0;
    // 25 times ten to the power -1 is 2.5; with the exponent ignored, reading stops at the E and
    // gives 25.
    QTest::newRow("signed exponent") << "25E-1x" << 2.5 << 25.0;
    QTest::newRow("exponent without digits") << "7e+" << 7.0 << 7.0;
    // The value overflows a double to infinity, which is turned into 0. Without the exponent only
    // the 1 is read.
    QTest::newRow("not finite reads as 0") << "1e999" << 0.0 << 1.0;
    QTest::newRow("digits of another script") << QString::fromUtf8("12\u0663") << 12.0 << 12.0;
}

void tst_LeadingNumber::decimal() {
    QFETCH(QString, text);
    QFETCH(double, withExponent);
    QFETCH(double, withoutExponent);
    QCOMPARE(LeadingNumber::Decimal(text), withExponent);
    QCOMPARE(LeadingNumber::Decimal(text, LeadingNumber::Exponent::Ignore), withoutExponent);
}

CORVANE_CORE_TEST_MAIN(tst_LeadingNumber)
#include "tst_LeadingNumber.moc"
