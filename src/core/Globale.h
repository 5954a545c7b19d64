#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The process-wide state and the record and file routines that every window uses.
// One thread reads and writes this state directly; nothing here is locked.
namespace Globale {

// ---- Module state -------------------------------------------------------------

// The record list: one record element per record, in display order (the order of
// SubSortData). List rows refer to records by their index here.
inline QByteArrayList ListData;
// The database file; empty until start-up has found the data folder.
inline QString DataPath;
// The key text derived from the master password; its bytes key the database cipher.
inline QByteArray UserPass;
inline bool LoginOK = false;
// Wrong master passwords typed in this run.
inline int TotalError = 0;
inline bool AppActive = false;
inline bool AppQuit = false;
inline bool AppQuit1 = false;
// True only while every window repaints after an appearance change.
inline bool AppRefresh = false;
inline bool SaveMain = false;
inline bool WinDragOpen = false;
inline bool WinHelpOpen = false;

// ---- Record fields, input cleaner and record order ----------------------------

// The encoded form of one field value: Base64 of its UTF-8 bytes, no line breaks.
QByteArray QVField(const QString& s);
// Field n (from 1) of a record text, decoded; empty when the record has fewer fields.
QString QVField(const QByteArray& record, int n);
// The Base64 text of field n (from 1) of a record text; empty when the record has no such field.
QByteArrayView FieldSlice(const QByteArray& record, int n);

// Removes codes 1, 2 and 3; for one-line texts also tabs, and turns line breaks into
// spaces; then trims white space at both ends.
QString SubClearString(const QString& s, bool singleLine);

// The one rule of designation identity (duplicate check, designation lookup, restore
// merge): two designations are the same when their cleaned one-line forms are equal
// regardless of letter case.
bool SameDesignation(const QString& a, const QString& b);
// What SameDesignation compares: two designations are the same exactly when their
// identities are equal, so designations can be looked up by identity.
QString DesignationIdentity(const QString& designation);
// The index of the first record in ListData whose designation is the same as name, or
// -1. The identities of the list are gathered once per change of the list; a look-up
// costs one hash.
int FirstSameDesignation(const QString& name);

// Reorders ListData by lower-cased designation, ascending or (inverse) descending.
void SubSortData(bool inverse);

// ---- Decoded records, memoised by element --------------------------------------

// QVCrypto::Decode(element, empty key), remembered by element text. Elements never
// change (an edit makes a new element), so a remembered result stays right.
QByteArray DecodedRecord(const QByteArray& element);
// Decodes, in parallel, every element of the list that is not remembered yet.
void PrimeDecodedRecords(const QByteArrayList& elements);
// DecodedRecord of each element, in their order: those not remembered yet are decoded in
// parallel, and each element is looked up once.
std::vector<QByteArray> DecodedRecords(const QByteArrayList& elements);
// Forgets the results of elements that are no longer in ListData.
void PruneDecodedRecords();
// Forgets everything (at logout and quit).
void ClearDecodedRecords();

// ---- Database file cipher ------------------------------------------------------

QByteArray EncodeDB(const QByteArray& plain, const QByteArray& key);
// Garbage, not an error, for a wrong key; the caller checks the header. Takes the
// buffer by value and works in it.
QByteArray DecodeDB(QByteArray data, const QByteArray& key);
// The middle piece of the cipher's outer key.
QByteArray SubPicture(const QByteArray& s);

// ---- Database file -------------------------------------------------------------

// Writes ListData to path (DataPath when path is empty), replacing the old file only
// once the new one is complete. False when nothing was written.
bool SubSave(const QString& path = QString());
// Loads DataPath into ListData under the key text UserPass. False for a missing file,
// a folder, an unreadable file or a wrong key; ListData is then left as it was.
bool SubOpen();
// True when DataPath is set, exists and holds more than 10 bytes.
bool SubCheckDB();
// Replaces ListData by the two sample records and saves it to DataPath.
bool SubCreateNewDB();

// The notice shown when a database opens with a wrong check sum. The message-dialog
// code installs it; until then nothing is shown.
void SetCheckErrorNotice(std::function<void()> notice);

// ---- Key text -------------------------------------------------------------------

// The key text of a master password, exactly as typed (letter case counts): the
// password wrapped in "*" and "#", scrambled under the program's fixed key text. The
// same password always gives the same key text; its bytes key the database file.
QByteArray KeyTextOf(const QString& masterPassword);
// The key of the older database format, "*" + password + "#", taken back from a key
// text; empty for a text that is not a key text.
QByteArray LegacyKeyOf(const QByteArray& keyText);
// The constant key of KeyTextOf (113 characters).
QByteArray FixedKeyText();

// ---- Data folder ----------------------------------------------------------------

// "QuilorSoftware/Corvane" in the user's application-data folder, created where
// missing; no value when it can't be had.
std::optional<QString> SubDataFolder();

} // namespace Globale
