#include "core/DecodedRecordCache.h"

#include "core/ParallelSlices.h"
#include "core/QVCrypto.h"

#include <QSet>

#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {
// Below this many elements the threads cost more than they save.
constexpr size_t kParallelThreshold = 64;

std::atomic<DecodedRecordCache::Decoder> decodeForTests{nullptr};

QByteArray decodeElement(const QByteArray& element) {
    const DecodedRecordCache::Decoder decode = decodeForTests.load(std::memory_order_relaxed);
    return decode ? decode(element) : QVCrypto::Decode(element, {});
}
} // namespace

void DecodedRecordCache::setDecodeForTests(Decoder decode) {
    decodeForTests = decode;
}

DecodedRecordCache::DecodedRecordCache() {
    // OpenSSL cleans up at exit after whatever was made before it was set up: set up
    // first, it is still there while a cache that outlives main() ends its checks.
    OPENSSL_init_crypto(0, nullptr);
}

DecodedRecordCache::~DecodedRecordCache() {
    dropBackground();
}

std::pair<DecodedRecordCache::Entry*, bool> DecodedRecordCache::lookUp(const QByteArray& element) {
    const auto known = m_entryByAddress.constFind(addressOf(element));
    if (known != m_entryByAddress.constEnd())
        return {*known, false};
    const auto [it, made] = m_records.try_emplace(element);
    // Bytes a key doesn't own (raw data, capacity 0) may be freed and their address reused.
    if (made && it->first.capacity() > 0)
        m_entryByAddress.insert(addressOf(it->first), &it->second);
    return {&it->second, made};
}

QByteArray DecodedRecordCache::decoded(const QByteArray& element) {
    settle();
    const auto [entry, made] = lookUp(element);
    if (made)
        entry->record = decodeElement(element);
    return entry->record;
}

void DecodedRecordCache::remember(const QByteArray& element, const QByteArray& record) {
    settle();
    const auto [entry, made] = lookUp(element);
    if (made)
        entry->record = record;
}

std::vector<QByteArray> DecodedRecordCache::keys(const QByteArrayList& elements,
                                                 QByteArray (*keyOf)(const QByteArray& record)) {
    settle();
    if (keyOf != m_keyedBy) {
        for (auto& [element, e] : m_records)
            e.keyed = false;
        m_keyedBy = keyOf;
    }
    // Sorting again: the list holds the very elements already keyed (they share their
    // bytes with the entries), so each entry is found by address, without hashing the
    // element's text.
    std::vector<QByteArray> out(size_t(elements.size()));
    qsizetype known = 0;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const auto it = m_entryByAddress.constFind(addressOf(elements[i]));
        if (it == m_entryByAddress.constEnd() || !(*it)->keyed)
            break;
        out[size_t(i)] = (*it)->key;
        ++known;
    }
    if (known == elements.size())
        return out;

    // Otherwise one look-up per element by text; the first sort after loading decodes
    // what is missing, then makes the keys.
    const std::vector<Entry*> found = entriesOf(elements);
    fillOnce(found, &Entry::keyed, [keyOf](Entry& e) { e.key = keyOf(e.record); });
    for (size_t i = 0; i < found.size(); ++i)
        out[i] = found[i]->key;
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
    // New entries are made empty here and decoded below; an element listed twice gets
    // one entry, decoded once.
    std::vector<std::pair<const QByteArray*, Entry*>> fresh;
    // Most elements of a list are usually known already; room is made for the list only.
    m_records.reserve(std::max(m_records.size(), size_t(elements.size())));
    m_entryByAddress.reserve(std::max(m_entryByAddress.size(), elements.size()));
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const auto [entry, made] = lookUp(elements[i]);
        found[size_t(i)] = entry;
        if (made)
            fresh.emplace_back(&elements[i], entry);
    }
    // Decode is a pure function of its arguments; each slice writes only the entries of
    // its own elements.
    ParallelSlices(fresh.size(), kParallelThreshold, [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            fresh[i].second->record = decodeElement(*fresh[i].first);
    });
    return found;
}

qsizetype DecodedRecordCache::firstWithIdentity(const QByteArrayList& elements, const QString& identity,
                                                QString (*identityOf)(const QByteArray& record)) {
    settle();
    // A list that holds a reference to our copy's buffer can't change without leaving it.
    const bool same = identityOf == m_identityOf && elements.constData() == m_identifiedElements.constData() &&
                      elements.size() == m_identifiedElements.size();
    if (!same) {
        forgetIdentities();
        if (identityOf != m_identityOf) {
            for (auto& [element, e] : m_records)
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

void DecodedRecordCache::prime(const QByteArrayList& elements) {
    settle();
    entriesOf(elements);
}

std::vector<QByteArray> DecodedRecordCache::records(const QByteArrayList& elements) {
    settle();
    const std::vector<Entry*> found = entriesOf(elements);
    std::vector<QByteArray> out;
    out.reserve(found.size());
    for (const Entry* e : found)
        out.push_back(e->record);
    return out;
}

void DecodedRecordCache::retainOnly(const QByteArrayList& elements) {
    // After a prime every listed element is remembered, so no more entries than
    // elements means nothing is left to drop (bar the odd identical element).
    if (m_records.size() <= size_t(elements.size()))
        return;
    forgetIdentities();
    QSet<QByteArray> keep(elements.cbegin(), elements.cend());
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (keep.contains(it->first)) {
            ++it;
        } else {
            m_entryByAddress.remove(addressOf(it->first));
            it = m_records.erase(it);
        }
    }
}

void DecodedRecordCache::clear() {
    dropBackground();
    forgetIdentities();
    m_entryByAddress.clear();
    m_entryByAddress.squeeze();
    m_records = {};
}

void DecodedRecordCache::decodeInBackground(const QByteArrayList& elements) {
    if (elements.isEmpty())
        return;
    if (!m_background) {
        // The calling thread has its own work meanwhile; it joins in when it settles.
        const unsigned cores = std::thread::hardware_concurrency();
        m_background = std::make_unique<BackgroundTasks>(std::clamp<unsigned>(cores, 2, 16) - 1);
    }
    m_batches.push_back(std::make_unique<Records>());
    Records* batch = m_batches.back().get();
    // Decode is a pure function of its arguments; the task writes only its own batch, and
    // only once every element is decoded: a task that fails (out of memory) leaves it
    // empty, and its records are decoded when first asked for, as any not yet remembered.
    m_background->post([batch, elements] {
        Records decoded;
        decoded.reserve(size_t(elements.size()));
        for (const QByteArray& element : elements) {
            const auto [it, made] = decoded.try_emplace(element);
            if (made)
                it->second.record = decodeElement(element);
        }
        batch->swap(decoded);
    });
}

void DecodedRecordCache::dropBackground() {
    if (m_background)
        m_background->cancel();
    m_background.reset();
    m_batches.clear();
}

void DecodedRecordCache::settle() {
    if (!m_background)
        return;
    m_background->finish();
    m_background.reset();
    size_t count = m_records.size();
    for (const auto& batch : m_batches)
        count += batch->size();
    m_records.reserve(count);
    m_entryByAddress.reserve(qsizetype(count));
    // The nodes move over whole, with their records and the hash of their element; an
    // element already known keeps its entry, and its node stays behind in the batch.
    std::vector<std::pair<Address, Entry*>> moving;
    for (const auto& batch : m_batches) {
        moving.clear();
        for (auto& [element, e] : *batch) {
            if (element.capacity() > 0)
                moving.emplace_back(addressOf(element), &e);
        }
        m_records.merge(*batch);
        QSet<const Entry*> stayed;
        for (const auto& [element, e] : *batch)
            stayed.insert(&e);
        for (const auto& [address, e] : moving) {
            if (!stayed.contains(e))
                m_entryByAddress.insert(address, e);
        }
    }
    m_batches.clear();
}
