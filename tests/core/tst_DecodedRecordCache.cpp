#include "TestMain.h"
#include "core/DecodedRecordCache.h"
#include "core/Globale.h"
#include "core/QVCrypto.h"

class tst_DecodedRecordCache : public QObject {
    Q_OBJECT

private slots:
    void parallelPrimeAgreesWithPlainDecode();
    void keepsOnlyListedElements();
    void editedElementDecodesAfterSort();
};

void tst_DecodedRecordCache::parallelPrimeAgreesWithPlainDecode() {
    QByteArrayList elements;
    for (int i = 0; i < 300; ++i)
        elements.append(QVCrypto::Encode("record " + QByteArray::number(i), {}));
    elements.append(QByteArray(100, 'Z')); // undecodable
    elements.append(elements.first());     // the same element twice
    DecodedRecordCache cache;
    cache.prime(elements);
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
    Globale::ListData[0] = edited;
    Globale::SubSortData(false);
    QCOMPARE(Globale::DecodedRecord(edited), QByteArray("x2"));
    QVERIFY(Globale::ListData.contains(edited));
}

CORVANE_CORE_TEST_MAIN(tst_DecodedRecordCache)
#include "tst_DecodedRecordCache.moc"
