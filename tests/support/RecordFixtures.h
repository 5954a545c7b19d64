#pragma once

#include "core/Globale.h"
#include "core/VaultRecord.h"

#include <QStringList>

// Records made from their fields and read back from Globale::ListData, for the tests of
// the windows that show and change them.
namespace RecordFixtures {

inline QByteArray element(const QString& kind, const QString& name, const QString& f1 = {}, const QString& f2 = {},
                          const QString& f3 = {}, const QString& f4 = {}, const QString& modified = "1765540000") {
    return VaultRecord{kind, modified, name, f1, f2, f3, f4}.toElement();
}

inline VaultRecord at(int index) {
    return VaultRecord::fromElement(Globale::ListData.at(index));
}

inline QStringList designations() {
    QStringList out;
    for (const QByteArray& e : std::as_const(Globale::ListData))
        out << VaultRecord::fromElement(e).Designation;
    return out;
}

} // namespace RecordFixtures
