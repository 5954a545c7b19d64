#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The single enciphered file of the program's version 3: one ignored byte, a masked
// 16-bit seed, then the cipher text of a plain text whose sections are separated by the
// byte 1 (a "|"-separated header, an unused section, then one record per section with
// fields separated by the byte 3). It is read, never written.
namespace Globale {

// The plain text of a version-3 file's bytes after its first byte, under the legacy key
// "*" + password + "#"; as long as data minus its two seed bytes. Meaningless text of that
// length for a wrong key; empty when data or key is shorter than 2 bytes.
QByteArray DecodeDBV3(const QByteArray& data, const QByteArray& key);

} // namespace Globale

namespace LegacyDatabase {

// The seed of the key stream: the masked seed read little-endian, unmasked with the
// first two key bytes read the same way plus 257 (as a 16-bit sum, so a carry out of the
// low byte reaches the high byte).
quint16 SeedOf(uchar m0, uchar m1, const QByteArray& key);

// True when the plain text's header carries the marker "FileCheck:OK" as its third field.
bool HasMarker(const QByteArray& plain);

// The record sections of a plain text that can be taken over: 5 to 7 fields and a
// non-empty designation (field 2), in file order, each split into its fields.
QList<QByteArrayList> UsableRecords(const QByteArray& plain);

// The record text of a version-3 record: a password record ("TP1") whose time of change,
// designation, user name, password, web address and remark are its fields 1 to 6, byte
// for byte; missing trailing fields are empty and a seventh field is dropped.
QByteArray RecordText(const QByteArrayList& fields);

} // namespace LegacyDatabase
