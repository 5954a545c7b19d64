/*
 * Reads the number at the start of a text without ever failing. Whole adds up digits by hand,
 * while Decimal first measures how far a valid number reaches and then has Qt convert just that
 * part.
 */
#include "core/LeadingNumber.h"

#include <cmath>
#include <limits>

namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

qsizetype skipDigits(QStringView t, qsizetype i) {
    while (i < t.size() && isAsciiDigit(t[i]))
        ++i;
    return i;
}

} // namespace

namespace LeadingNumber {

qint64 Whole(QStringView text) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 n = 0;
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            break;
        const int digit = c.unicode() - u'0';
        // Tested before multiplying, so the sum can't overflow; once at the largest value, n stays
        // there for all further digits.
        n = n > (largest - digit) / 10 ? largest : n * 10 + digit;
    }
    return n;
}

double Decimal(QStringView text, Exponent exponent) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype integerStart = i;
    i = skipDigits(t, i);
    qsizetype mantissaDigits = i - integerStart;
    if (i < t.size() && t[i] == u'.') {
        const qsizetype fractionStart = i + 1;
        i = skipDigits(t, fractionStart);
        mantissaDigits += i - fractionStart;
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, while "-" and "." read as
    // 0.
    if (mantissaDigits == 0)
        return 0;
    qsizetype end = i;
    if (exponent == Exponent::Read && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        const qsizetype powerEnd = skipDigits(t, j);
        // The exponent counts only if it has a digit, so "2e+" is cut to "2".
        if (powerEnd > j)
            end = powerEnd;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

} // namespace LeadingNumber
