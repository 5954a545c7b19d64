#include "VaultRecord.h"

#include "Globale.h"

#include <QDateTime>

QByteArray VaultRecord::toText() const {
    QByteArrayList fields;
    for (const QString* f : {&Kind, &Modified, &Designation, &Field1, &Field2, &Field3, &Field4})
        fields.append(Globale::QVField(*f));
    return fields.join('|');
}

VaultRecord VaultRecord::fromText(const QByteArray& record) {
    return {Globale::QVField(record, 1), Globale::QVField(record, 2), Globale::QVField(record, 3),
            Globale::QVField(record, 4), Globale::QVField(record, 5), Globale::QVField(record, 6),
            Globale::QVField(record, 7)};
}

qint64 VaultRecord::NowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}
