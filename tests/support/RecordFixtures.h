#pragma once

#include "core/Globale.h"
#include "core/VaultRecord.h"

#include <QRandomGenerator>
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

// How many pads '=' (0, 1 or 2) end the text of a database of these elements: the length
// of its two seed bytes and content decides, the header and the mark before each element
// included.
inline int padsAtTheEnd(const QByteArrayList& elements) {
    qsizetype n = 2 + 10 + 64;
    for (const QByteArray& e : elements)
        n += 1 + e.size();
    return int((3 - n % 3) % 3);
}

// At least count records of random kinds and texts, appended to list, and as many more
// as it takes for a database of them to end its text in pads '='. Each designation
// starts with its number, so no two are the same.
inline QByteArrayList randomElements(QRandomGenerator& random, int count, int pads, QByteArrayList list = {}) {
    const auto text = [&random](int longest) {
        QString s;
        for (int n = random.bounded(longest + 1); n > 0; --n)
            s += random.bounded(2) ? QChar(0x20 + random.bounded(95)) : QChar(0xA0 + random.bounded(0x2000));
        return s;
    };
    while (list.size() < count || padsAtTheEnd(list) != pads)
        list.append(VaultRecord{VaultRecord::KindCode(1 + random.bounded(4)),
                                QString::number(random.bounded(2000000000)),
                                QString::number(list.size()) + u' ' + text(40), text(30), text(30), text(60), text(300)}
                        .toElement());
    return list;
}

} // namespace RecordFixtures
