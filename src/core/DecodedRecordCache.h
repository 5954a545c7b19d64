#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>

// What decoding a record element yields, remembered by element text. An element is
// immutable (editing a record makes a new element), so an entry never goes stale; it
// only becomes useless when its element leaves the record list, and is then dropped.
class DecodedRecordCache {
public:
    QByteArray decoded(const QByteArray& element);
    // Decodes every element not yet remembered, spread over the processor's cores.
    void prime(const QByteArrayList& elements);
    // Keeps only the entries of the given elements.
    void retainOnly(const QByteArrayList& elements);
    void clear();
    qsizetype size() const { return m_records.size(); }

private:
    QHash<QByteArray, QByteArray> m_records;
};
