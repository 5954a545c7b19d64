/*
 * Checks the answers of a cache of decoded records against a direct QVCrypto::Decode or a known
 * text, however the elements came in: primed in one call, remembered with a given text, handed
 * over in background batches or decoded on demand. Most tests fill a cache of their own, then
 * compare its size and answers; one goes through the list that Globale shares. The last tests
 * repeat the background path while threads are refused or one decode is made to fail, and still
 * expect complete results.
 */
#include "TestMain.h"
#include "core/DecodedRecordCache.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"
#include "support/WorkerFailures.h"

#include <optional>

class tst_DecodedRecordCache : public QObject {
    Q_OBJECT

private slots:
    void parallelPrimeAgreesWithPlainDecode();
    void keepsOnlyListedElements();
    void editedElementDecodesAfterSort();
    void backgroundDecodesAgreeWithPlainDecode();
    void aRememberedRecordOutlastsItsBackgroundDecode();
    void droppedBackgroundDecodesAreForgotten();
    void recordsAgreeWhenThreadsCannotStartOrADecodeFails_data();
    void recordsAgreeWhenThreadsCannotStartOrADecodeFails();
    void recordsAgreeUnderTheSystemsThreadLimit();
};

void tst_DecodedRecordCache::parallelPrimeAgreesWithPlainDecode() {
    QByteArrayList elements;
    for (int i = 0; i < 300; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    elements.append(QByteArray(100, 'Z')); // undecodable
    elements.append(elements.first());     // the same element twice
    DecodedRecordCache cache;
    cache.prime(elements);
    // 300 distinct elements and the undecodable one make 301: the repeated first element shares
    // its entry, and an element that fails to decode still takes one.
    QCOMPARE(cache.size(), 301);
    for (const QByteArray& e : std::as_const(elements))
        QCOMPARE(cache.decoded(e), QVCrypto::Decode(e, {}));
}

void tst_DecodedRecordCache::keepsOnlyListedElements() {
    const QByteArray a = QVCrypto::Encode("a", {}), b = QVCrypto::Encode("b", {});
    DecodedRecordCache cache;
    cache.prime({a, b});
    cache.retainOnly({b});
    QCOMPARE(cache.size(), 1);
    QCOMPARE(cache.decoded(b), QByteArray("b"));
    QCOMPARE(cache.decoded(a), QByteArray("a")); // decoded again on demand
}

void tst_DecodedRecordCache::editedElementDecodesAfterSort() {
    Globale::ListData = {QVCrypto::Encode("x", {}), QVCrypto::Encode("y", {})};
    Globale::SubSortData(false);
    const QByteArray edited = QVCrypto::Encode("x2", {});
    // The first sort put x in front, so this replaces x and leaves y. The second sort then meets
    // an element that the first one never saw.
    Globale::ListData[0] = edited;
    Globale::SubSortData(false);
    QCOMPARE(Globale::DecodedRecord(edited), QByteArray("x2"));
    QVERIFY(Globale::ListData.contains(edited));
}

// Elements handed over in batches while the caller goes on, as a database being read
// hands them: every answer that follows sees them decoded, and nothing twice.
void tst_DecodedRecordCache::backgroundDecodesAgreeWithPlainDecode() {
    QByteArrayList elements;
    for (int i = 0; i < 700; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    elements.append(QByteArray(100, 'Z')); // undecodable
    DecodedRecordCache cache;
    cache.prime(elements.mid(0, 10)); // known before
    cache.decodeInBackground(elements.mid(0, 300));
    cache.decodeInBackground(elements.mid(300, 300));
    cache.decodeInBackground(elements.mid(600));
    cache.decodeInBackground(elements.mid(290, 20)); // handed twice
    // They belong to the list being loaded: a pruning meanwhile keeps them.
    cache.retainOnly(elements.mid(0, 10));
    // The list holds 701 elements, 700 records and the undecodable one. All of them count already,
    // though the pruning named just the first 10 and no record has been asked for yet.
    QCOMPARE(cache.size(), elements.size());
    const std::vector<QByteArray> records = cache.records(elements);
    for (qsizetype i = 0; i < elements.size(); ++i)
        QCOMPARE(records[size_t(i)], QVCrypto::Decode(elements[i], {}));
    QCOMPARE(cache.size(), elements.size());
}

void tst_DecodedRecordCache::aRememberedRecordOutlastsItsBackgroundDecode() {
    const QByteArray element = QVCrypto::Encode("as decoded", {});
    DecodedRecordCache cache;
    // The remembered text differs from what the element decodes to, so the answer shows which of
    // the two was kept.
    cache.remember(element, "as remembered");
    cache.decodeInBackground({element});
    QCOMPARE(cache.decoded(element), QByteArray("as remembered"));
    QCOMPARE(cache.size(), 1);
}

void tst_DecodedRecordCache::droppedBackgroundDecodesAreForgotten() {
    QByteArrayList elements;
    for (int i = 0; i < 200; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    DecodedRecordCache cache;
    cache.decodeInBackground(elements);
    cache.dropBackground();
    // Zero is expected whether or not decodes had finished by the time of the drop; the second
    // round expects the same of clear().
    QCOMPARE(cache.size(), 0);
    cache.decodeInBackground(elements);
    cache.clear();
    QCOMPARE(cache.size(), 0);
    QCOMPARE(cache.decoded(elements.first()), QByteArray("record 0"));
}

void tst_DecodedRecordCache::recordsAgreeWhenThreadsCannotStartOrADecodeFails_data() {
    QTest::addColumn<int>("threadsAllowed");
    QTest::addColumn<bool>("aDecodeFails");
    QTest::newRow("no thread starts") << 0 << false;
    QTest::newRow("only the first thread starts") << 1 << false;
    // -1 stands for no limit, as the test installs the refusal just for values from 0 up. With 0
    // in the last row, no worker can take the failing decode, which leaves it to the calling
    // thread.
    QTest::newRow("a background decode fails") << -1 << true;
    QTest::newRow("a decode fails on the calling thread") << 0 << true;
}

// The batches a database being read hands over, then the records the list asks for.
void tst_DecodedRecordCache::recordsAgreeWhenThreadsCannotStartOrADecodeFails() {
    QFETCH(int, threadsAllowed);
    QFETCH(bool, aDecodeFails);
    QByteArrayList elements;
    for (int i = 0; i < 700; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    // An optional lets a row install a helper conditionally and still keep it to the end of the
    // test. Both are declared before the cache, so they are destroyed after it and remain in force
    // while its destructor runs.
    std::optional<RefusedThreadStarts> refused;
    if (threadsAllowed >= 0)
        refused.emplace(threadsAllowed);
    std::optional<DecodeFailsOnce> failing;
    if (aDecodeFails)
        failing.emplace(elements[450]);
    DecodedRecordCache cache;
    cache.decodeInBackground(elements.mid(0, 300));
    cache.decodeInBackground(elements.mid(300, 300));
    cache.decodeInBackground(elements.mid(600));
    const std::vector<QByteArray> records = cache.records(elements);
    // Read before the plain decodes below, so it reports on the cache's work alone: the failure
    // must have struck in the rows that ask for one and not in the others.
    QCOMPARE(DecodeFailsOnce::failed(), aDecodeFails);
    for (qsizetype i = 0; i < elements.size(); ++i)
        QCOMPARE(records[size_t(i)], QVCrypto::Decode(elements[i], {}));
    QCOMPARE(cache.size(), elements.size());
}

// The same through the system's own refusal: a child process that may start no thread.
void tst_DecodedRecordCache::recordsAgreeUnderTheSystemsThreadLimit() {
    QByteArrayList elements;
    for (int i = 0; i < 700; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    const std::vector<QByteArray> plain = DecodedRecordCache().records(elements);
    enum Outcome { Agreed = 0, Disagreed = 1 };
    const int outcome = runWhereNoThreadStarts([&] {
        DecodedRecordCache cache;
        for (qsizetype at = 0; at < elements.size(); at += 256)
            cache.decodeInBackground(elements.mid(at, 256));
        // The verdict goes back as a number, since QCOMPARE returns without a value on failure and
        // so does not fit in a lambda that returns one.
        return cache.records(elements) == plain ? Agreed : Disagreed;
    });
    if (outcome == kNoThreadLimit)
        QSKIP("this system sets no thread limit for the test (it takes root, to run as a user of its own)");
    QVERIFY2(outcome != kBodyThrew, "the checks threw");
    QCOMPARE(outcome, int(Agreed));
}

CORVANE_CORE_TEST_MAIN(tst_DecodedRecordCache)
#include "tst_DecodedRecordCache.moc"
