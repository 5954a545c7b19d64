/*
 * Turns plain field values into encoded record elements, with shortcuts for what the tests need
 * most.
 */
#pragma once

#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "core/VaultRecord.h"

#include <QByteArray>
#include <QString>

// Record elements for the tab-copy tests, built the way the editor stores them.
namespace TabCopyFixture {

inline QByteArray element(const QString& kind, const QString& designation, const QString& field1, const QString& field2,
                          const QString& field3, const QString& field4 = QString()) {
    // The second member is the same for each record, so equal arguments always describe equal
    // records.
    VaultRecord record{kind, QStringLiteral("1700000000"), designation, field1, field2, field3, field4};
    return QVCrypto::Encode(record.toText(), QByteArray());
}

// Leaves the fourth field empty; the address has a default for tests that don't care about it.
inline QByteArray password(const QString& designation, const QString& user, const QString& pass,
                           const QString& address = QStringLiteral("https://login.example.org")) {
    return element(QStringLiteral("TP1"), designation, user, pass, address);
}

} // namespace TabCopyFixture
