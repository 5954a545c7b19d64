#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

#include "core/BackgroundTasks.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// What decoding a record element yields, remembered by element text. An element is
// immutable (editing a record makes a new element), so an entry never goes stale; it
// only becomes useless when its element leaves the record list, and is then dropped.
class DecodedRecordCache {
public:
    DecodedRecordCache();
    ~DecodedRecordCache();
    DecodedRecordCache(const DecodedRecordCache&) = delete;
    DecodedRecordCache& operator=(const DecodedRecordCache&) = delete;

    QByteArray decoded(const QByteArray& element);
    // Records what element decodes to, for a caller that has just made the element from
    // that record: nothing needs decoding back.
    void remember(const QByteArray& element, const QByteArray& record);
    // A key made from each element's record by keyOf, in the order of elements. Keys are
    // remembered with their records, so sorting again costs no decoding and no key
    // making; elements not yet remembered are decoded first, in parallel.
    std::vector<QByteArray> keys(const QByteArrayList& elements, QByteArray (*keyOf)(const QByteArray& record));
    // The index in elements of the first record whose identity (made by identityOf) is
    // identity, or -1. The identities of a list are gathered in one pass and kept while
    // elements stays the very same list, so the look-ups that follow cost one hash each.
    qsizetype firstWithIdentity(const QByteArrayList& elements, const QString& identity,
                                QString (*identityOf)(const QByteArray& record));
    // Decodes every element not yet remembered, spread over the processor's cores.
    void prime(const QByteArrayList& elements);
    // What the elements decode to, in their order; those not yet remembered are decoded
    // first, in parallel. One look-up per element.
    std::vector<QByteArray> records(const QByteArrayList& elements);
    // Keeps only the entries of the given elements, and those still being decoded in
    // the background (they belong to the list being loaded).
    void retainOnly(const QByteArrayList& elements);
    void clear();
    qsizetype size() {
        settle();
        return qsizetype(m_records.size());
    }

    // Starts decoding elements on other cores while the caller goes on with its work (a
    // database being read); what they yield joins the cache before it next answers.
    void decodeInBackground(const QByteArrayList& elements);
    // Ends the background decoding and forgets what it yielded.
    void dropBackground();

    // For tests: every cache decodes with decode instead of QVCrypto::Decode (nullptr
    // goes back to it), so that a decode can be made to fail as one out of memory does.
    using Decoder = QByteArray (*)(const QByteArray& element);
    static void setDecodeForTests(Decoder decode);

private:
    using Address = std::pair<const char*, qsizetype>;
    static Address addressOf(const QByteArray& element) { return {element.constData(), element.size()}; }
    void forgetIdentities();

    struct Entry {
        QByteArray record;
        QByteArray key;
        bool keyed = false;
        QString identity;
        bool identified = false;
    };
    // Not noexcept on purpose: the standard library then keeps each element's hash in
    // its node, so growing the map and comparing entries never hash a kilobyte again.
    struct ElementHash {
        size_t operator()(const QByteArray& element) const { return size_t(qHash(element)); }
    };
    // The entries of elements, in their order, found in one look-up each; elements not
    // yet remembered are decoded, in parallel.
    std::vector<Entry*> entriesOf(const QByteArrayList& elements);
    // The entry of element, made empty (and true) when there was none.
    std::pair<Entry*, bool> lookUp(const QByteArray& element);
    // Runs fill once on every entry of found whose flag done is not set yet, and sets it;
    // spread over the cores, each fill writing only its own entry.
    template <typename Fill> static void fillOnce(const std::vector<Entry*>& found, bool Entry::*done, Fill fill);
    using Records = std::unordered_map<QByteArray, Entry, ElementHash>;
    // Waits for the background decoding and takes in what it yielded.
    void settle();

    // A node of this map never moves, so an entry's address stays valid while the
    // entries that follow it are added.
    Records m_records;
    // The background decoding: each batch of elements is decoded into a map of its own,
    // whose nodes are moved into m_records when it settles.
    std::unique_ptr<BackgroundTasks> m_background;
    std::vector<std::unique_ptr<Records>> m_batches;
    // Each entry by the address of its key's bytes. An element that shares its bytes with
    // a key (every element of a loaded list does) is found without hashing its text; the
    // key holds those bytes, so no other text can have their address while it lives.
    QHash<Address, Entry*> m_entryByAddress;
    // What made the keys of the entries marked keyed.
    QByteArray (*m_keyedBy)(const QByteArray&) = nullptr;
    // The list of the last firstWithIdentity() call, held so that its buffer can't be
    // reused by another list, and the first index of each identity in it.
    QString (*m_identityOf)(const QByteArray&) = nullptr;
    QByteArrayList m_identifiedElements;
    QHash<QString, qsizetype> m_firstByIdentity;
};
