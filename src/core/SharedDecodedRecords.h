#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <vector>

class DecodedRecordCache;

// The one cache of the record list, shared by the record routines of Globale.
DecodedRecordCache& sharedDecodedRecords();

// Decoded records, memoised by element.
namespace Globale {

// QVCrypto::Decode(element, empty key), remembered by element text. Elements never
// change (an edit makes a new element), so a remembered result stays right.
QByteArray DecodedRecord(const QByteArray& element);
// Decodes, in parallel, every element of the list that is not remembered yet.
void PrimeDecodedRecords(const QByteArrayList& elements);
// DecodedRecord of each element, in their order: those not remembered yet are decoded in
// parallel, and each element is looked up once.
std::vector<QByteArray> DecodedRecords(const QByteArrayList& elements);
// Starts decoding the elements on the other cores while the caller goes on (a database
// being read); what they decode to is remembered before any of these functions next
// answers.
void DecodeInBackground(const QByteArrayList& elements);
// Ends the background decoding and forgets what it yielded (a database read again, or
// one that did not load).
void DropBackgroundDecodes();
// Forgets the results of elements that are no longer in ListData.
void PruneDecodedRecords();
// Forgets everything (at logout and quit).
void ClearDecodedRecords();

} // namespace Globale
