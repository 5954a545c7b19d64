#pragma once

#include <QByteArray>
#include <QString>

// One record as its record text: seven fields joined by "|", each the Base64 text of
// its UTF-8 value: kind code, time of the last change, designation and the kind's
// four fields.
struct VaultRecord {
    QString Kind;       // "TP1" password, "TP2" credit card, "TP3" licence, "TP4" note
    QString Modified;   // whole seconds since 1970-01-01 UTC, decimal digits
    QString Designation;
    QString Field1;
    QString Field2;
    QString Field3;
    QString Field4;

    QByteArray toText() const;
    static VaultRecord fromText(const QByteArray& record);

    // The one clock of the Modified field: seconds since 1970-01-01 UTC, shown to the
    // user in local time.
    static qint64 NowSeconds();
};
