/*
 * Converts a record between its fields, its text and its scrambled element. toElement encodes what
 * toText joins; fromElement goes the other way through the shared cache of decoded records, so an
 * element still remembered there is not decoded again.
 */
#include "core/VaultRecord.h"

#include "core/Clock.h"
#include "core/GlobaleRecords.h"
#include "core/LeadingNumber.h"
#include "core/QVCrypto.h"
#include "core/SharedDecodedRecords.h"

namespace {

// A kind digit 1 to 4, else 0 (other digits, letters and missing characters alike).
int kindDigit(const QString& code, qsizetype position) {
    // An empty Kind makes KindByLastDigit ask for position -1.
    if (position < 0 || position >= code.size())
        return 0;
    const QChar c = code.at(position);
    return c >= QLatin1Char('1') && c <= QLatin1Char('4') ? c.unicode() - '0' : 0;
}

} // namespace

QByteArray VaultRecord::toText() const {
    QByteArrayList fields;
    // This order is the format: fromText reads the same fields back by their numbers 1 to 7, so
    // both must change together.
    for (const QString* f : {&Kind, &Modified, &Designation, &Field1, &Field2, &Field3, &Field4})
        fields.append(Globale::QVField(*f));
    // Base64 has no "|" among its characters, so a value that contains one can't split its field.
    return fields.join('|');
}

VaultRecord VaultRecord::fromText(const QByteArray& record) {
    return {Globale::QVField(record, 1), Globale::QVField(record, 2), Globale::QVField(record, 3),
            Globale::QVField(record, 4), Globale::QVField(record, 5), Globale::QVField(record, 6),
            Globale::QVField(record, 7)};
}

QByteArray VaultRecord::toElement() const {
    return QVCrypto::Encode(toText(), {});
}

VaultRecord VaultRecord::fromElement(const QByteArray& element) {
    return fromText(Globale::DecodedRecord(element));
}

int VaultRecord::KindByLastDigit() const {
    return kindDigit(Kind, Kind.size() - 1);
}

int VaultRecord::KindByThirdDigit() const {
    return kindDigit(Kind, 2);
}

int VaultRecord::KindByCode() const {
    for (int kind = 1; kind <= 4; ++kind) {
        // The whole code must match: "TP12" gives 0 here, while the last digit gives 2 and the
        // third character 1.
        if (Kind == KindCode(kind))
            return kind;
    }
    return 0;
}

QString VaultRecord::KindCode(int kind) {
    return QStringLiteral("TP") + QString::number(kind);
}

// Fields count from 1. A kind of 0, which the readers give for a damaged code, has no secret field
// here.
bool VaultRecord::IsSecretField(int kind, int field) {
    switch (kind) {
    case 1:
    case 3:
        return field == 2;
    case 2:
        return field >= 1 && field <= 3;
    case 4:
        return field == 4;
    default:
        return false;
    }
}

qint64 VaultRecord::NowSeconds() {
    return Clock::NowSeconds();
}

QDateTime VaultRecord::ModifiedTime() const {
    // Eighteen digits at most: a damaged stamp must not grow past any date.
    const qint64 seconds = LeadingNumber::Whole(QStringView(Modified).left(18));
    return QDateTime::fromSecsSinceEpoch(seconds).toLocalTime();
}
