#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One record as its record text: seven fields joined by "|", each the Base64 text of
// its UTF-8 value: kind code, time of the last change, designation and the kind's
// four fields.
struct VaultRecord {
    QString Kind;     // "TP1" password, "TP2" credit card, "TP3" licence, "TP4" note
    QString Modified; // whole seconds since 1970-01-01 UTC, decimal digits
    QString Designation;
    QString Field1;
    QString Field2;
    QString Field3;
    QString Field4;

    QByteArray toText() const;
    static VaultRecord fromText(const QByteArray& record);

    // The record element: the record text scrambled under a fresh random key, so two
    // elements of equal records never compare equal.
    QByteArray toElement() const;
    // The record of an element; every field empty when the element does not decode.
    static VaultRecord fromElement(const QByteArray& element);

    // The kind number 1 to 4 as each reader takes it from the kind code, or 0 when that
    // reader finds no kind. The three agree on "TP1" to "TP4" and differ on damaged codes.
    // The record editor reads the last character as a digit.
    int KindByLastDigit() const;
    // The detail panel reads the third character as a digit.
    int KindByThirdDigit() const;
    // The record list's kind filter and counts compare the whole code.
    int KindByCode() const;
    // "TP" followed by the kind number.
    static QString KindCode(int kind);
    // Whether field 1 to 4 of a record of kind 1 to 4 holds a secret that must not linger
    // in clipboard histories: the password, the card number, security code and PIN, the
    // licence number and the text of a secure note.
    static bool IsSecretField(int kind, int field);

    // The stamp of the Modified field: seconds since 1970-01-01 UTC by the program's
    // clock, shown to the user in local time.
    static qint64 NowSeconds();
    // Modified as a local date and time; a field that starts with no digit reads as 0.
    QDateTime ModifiedTime() const;
};
