#include "core/DecodedRecordCache.h"

#include "core/ParallelSlices.h"
#include "core/QVCrypto.h"

#include <QSet>

#include <vector>

namespace {
// Below this many elements the threads cost more than they save.
constexpr size_t kParallelThreshold = 64;
} // namespace

QByteArray DecodedRecordCache::decoded(const QByteArray& element) {
    const auto it = m_records.constFind(element);
    if (it != m_records.constEnd())
        return it->record;
    QByteArray record = QVCrypto::Decode(element, {});
    m_records.insert(element, Entry{record, {}, false, {}, false});
    return record;
}

void DecodedRecordCache::remember(const QByteArray& element, const QByteArray& record) {
    if (!m_records.contains(element))
        m_records.insert(element, Entry{record, {}, false, {}, false});
}

std::vector<QByteArray> DecodedRecordCache::keys(const QByteArrayList& elements,
                                                 QByteArray (*keyOf)(const QByteArray& record)) {
    if (keyOf != m_keyedBy) {
        forgetKeyedElements();
        m_keyedBy = keyOf;
    }
    // Sorting again: the list holds the very elements of the last call (they share their
    // bytes), so their keys are found by address, without hashing the elements' text.
    // m_keyedElements keeps those bytes alive, so no other element can have their address.
    std::vector<QByteArray> out(size_t(elements.size()));
    qsizetype known = 0;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const auto it = m_keyByAddress.constFind(addressOf(elements[i]));
        if (it == m_keyByAddress.constEnd())
            break;
        out[size_t(i)] = *it;
        ++known;
    }
    if (known == elements.size())
        return out;

    // Otherwise one look-up per element by text; the first sort after loading decodes
    // what is missing, then looks up once more.
    const std::vector<Entry*> found = entriesOf(elements);
    fillOnce(found, &Entry::keyed, [keyOf](Entry& e) { e.key = keyOf(e.record); });
    m_keyByAddress.clear();
    m_keyByAddress.reserve(elements.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const Entry* e = found[i];
        out[i] = e->key;
        m_keyByAddress.insert(addressOf(elements[qsizetype(i)]), e->key);
    }
    m_keyedElements = elements;
    return out;
}

template <typename Fill>
void DecodedRecordCache::fillOnce(const std::vector<Entry*>& found, bool Entry::*done, Fill fill) {
    std::vector<Entry*> todo; // each entry once, even for an element listed twice
    for (Entry* e : found) {
        if (!(e->*done)) {
            e->*done = true;
            todo.push_back(e);
        }
    }
    // Each slice writes only its own entries; the records are only read.
    ParallelSlices(todo.size(), kParallelThreshold, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            fill(*todo[i]);
    });
}

std::vector<DecodedRecordCache::Entry*> DecodedRecordCache::entriesOf(const QByteArrayList& elements) {
    std::vector<Entry*> found(size_t(elements.size()), nullptr);
    bool missing = false;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const auto it = m_records.find(elements[i]);
        if (it == m_records.end())
            missing = true;
        else
            found[size_t(i)] = &it.value();
    }
    if (missing) {
        prime(elements);
        for (qsizetype i = 0; i < elements.size(); ++i)
            found[size_t(i)] = &m_records.find(elements[i]).value();
    }
    return found;
}

qsizetype DecodedRecordCache::firstWithIdentity(const QByteArrayList& elements, const QString& identity,
                                                QString (*identityOf)(const QByteArray& record)) {
    // A list that holds a reference to our copy's buffer can't change without leaving it.
    const bool same = identityOf == m_identityOf && elements.constData() == m_identifiedElements.constData() &&
                      elements.size() == m_identifiedElements.size();
    if (!same) {
        forgetIdentities();
        if (identityOf != m_identityOf) {
            for (Entry& e : m_records)
                e.identified = false;
        }
        const std::vector<Entry*> found = entriesOf(elements);
        fillOnce(found, &Entry::identified, [identityOf](Entry& e) { e.identity = identityOf(e.record); });
        m_identityOf = identityOf;
        m_firstByIdentity.reserve(elements.size());
        for (size_t i = found.size(); i-- > 0;)
            m_firstByIdentity.insert(found[i]->identity, qsizetype(i)); // the first index wins
        m_identifiedElements = elements;
    }
    return m_firstByIdentity.value(identity, -1);
}

void DecodedRecordCache::forgetIdentities() {
    m_firstByIdentity.clear();
    m_firstByIdentity.squeeze();
    m_identifiedElements.clear();
}

void DecodedRecordCache::forgetKeyedElements() {
    m_keyByAddress.clear();
    m_keyByAddress.squeeze();
    m_keyedElements.clear();
}

void DecodedRecordCache::prime(const QByteArrayList& elements) {
    std::vector<QByteArray> todo;
    QSet<QByteArray> queued;
    for (const QByteArray& e : elements) {
        if (!m_records.contains(e) && !queued.contains(e)) {
            queued.insert(e);
            todo.push_back(e);
        }
    }
    if (todo.empty())
        return;
    // Decode is a pure function of its arguments; each slice writes only its own slots
    // of results, and the hash is filled afterwards on this thread.
    std::vector<QByteArray> results(todo.size());
    ParallelSlices(todo.size(), kParallelThreshold, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            results[i] = QVCrypto::Decode(todo[i], {});
    });
    m_records.reserve(m_records.size() + qsizetype(todo.size()));
    for (size_t i = 0; i < todo.size(); ++i)
        m_records.insert(todo[i], Entry{results[i], {}, false, {}, false});
}

void DecodedRecordCache::retainOnly(const QByteArrayList& elements) {
    // After a prime every listed element is remembered, so no more entries than
    // elements means nothing is left to drop (bar the odd identical element).
    if (m_records.size() <= elements.size())
        return;
    forgetKeyedElements();
    forgetIdentities();
    QSet<QByteArray> keep(elements.cbegin(), elements.cend());
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (keep.contains(it.key()))
            ++it;
        else
            it = m_records.erase(it);
    }
}

void DecodedRecordCache::clear() {
    forgetKeyedElements();
    forgetIdentities();
    m_records.clear();
    m_records.squeeze();
}
