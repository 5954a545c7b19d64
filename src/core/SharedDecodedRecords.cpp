/*
 * Forwards the record routines to one process-wide cache, so what one of them decodes serves the
 * others.
 */
#include "core/SharedDecodedRecords.h"

#include "core/DecodedRecordCache.h"
#include "core/GlobaleState.h"

DecodedRecordCache& sharedDecodedRecords() {
    // Built at the first call, and only once even when several threads make it together.
    static DecodedRecordCache cache;
    return cache;
}

namespace Globale {

QByteArray DecodedRecord(const QByteArray& element) {
    return sharedDecodedRecords().decoded(element);
}

void PrimeDecodedRecords(const QByteArrayList& elements) {
    sharedDecodedRecords().prime(elements);
}

std::vector<QByteArray> DecodedRecords(const QByteArrayList& elements) {
    return sharedDecodedRecords().records(elements);
}

void DecodeInBackground(const QByteArrayList& elements) {
    sharedDecodedRecords().decodeInBackground(elements);
}

void DropBackgroundDecodes() {
    sharedDecodedRecords().dropBackground();
}

void PruneDecodedRecords() {
    // Judged by ListData as it stands now: change the list first, then prune.
    sharedDecodedRecords().retainOnly(ListData);
}

void ClearDecodedRecords() {
    sharedDecodedRecords().clear();
}

} // namespace Globale
