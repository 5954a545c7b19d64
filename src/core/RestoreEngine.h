#pragma once

#include <QByteArray>
#include <QString>

// What opening a backup or an older database did. Only Loaded, SaveFailed and
// SaveRefused changed the record list; the last two left it changed in memory but not
// on disk.
enum class RestoreOutcome {
    NotOpened,        // no such file, a folder, unreadable, or the key does not open it
    NotAFile,         // refused unread: a pipe, a device or a socket, which no backup is
    TooLarge,         // refused unread: larger than RestoreEngine::kLargestFile
    Opens,            // probe: the file opens with the key; nothing was read further
    Loaded,           // the records were taken in, sorted and saved
    SaveFailed,       // the records were taken in and sorted, but the database was not written
    SaveRefused,      // as SaveFailed, because another copy of the program changed or holds the database
    CheckSumMismatch, // replace refused: the file's records do not match its check sum
    NoRecordToReplace // replace refused: the file holds no record, the vault would be emptied
};

// Probe, replace and merge of the two file formats a restore reads. Both take the file,
// load (false: only test the key), the key bytes and replaceAll (true: the file's
// records replace the list; false: the records whose designation the list lacks are
// added, by Globale::SameDesignation). A load sorts the list by "InverseSortOrder" and
// saves the database at once. Nothing is changed unless the result is Loaded,
// SaveFailed or SaveRefused.
namespace RestoreEngine {

// A vault of 100,000 records, the most the program is built and measured for, is about
// 103 MB on disk. Two and a half times that leaves room for larger vaults and long notes,
// while a restore, which holds the file, its deciphered text and its records at once,
// stays under a gigabyte of memory. Anything larger is no backup of ours.
inline constexpr qint64 kLargestFile = qint64(256) << 20;

// What a merge could not take from a damaged backup: the sections that hold no
// readable record, and whether the records fail the file's check sum, so that more of
// them may be missing than can be counted. A file that ends inside a record (its last
// section does not read, or its text stops mid-group) may have been cut short: what
// followed can't be counted at all.
struct MergeLosses {
    qsizetype unreadable = 0;
    bool checkSumFails = false;
    bool cutShort = false;
    bool any() const { return unreadable > 0 || checkSumFails || cutShort; }
    // Whether unreadable is a number worth telling: something was counted, and the end
    // of the file does not hide more.
    bool counted() const { return unreadable > 0 && !cutShort; }
};

// A database file (a backup), under the bytes of a key text. A merge tells what it
// could not take in losses.
RestoreOutcome OpenBackup(const QString& path, bool load, const QByteArray& keyText, bool replaceAll,
                          MergeLosses* losses = nullptr);

// A version-3 database, under a legacy key "*" + password + "#". Its records become
// password records.
RestoreOutcome OpenBackupV3(const QString& path, bool load, const QByteArray& legacyKey, bool replaceAll);

// Which format a chosen file opens in, from one read of it: as a backup under keyText
// (tried first) or as a version-3 database under legacyKey. Opens or NotOpened, or the
// refusal of a file that is not read.
struct ProbeResult {
    RestoreOutcome outcome = RestoreOutcome::NotOpened;
    bool version3 = false;
};
ProbeResult Probe(const QString& path, const QByteArray& keyText, const QByteArray& legacyKey);

// Whether the outcome counts as the file having opened (and, for a load, been taken in).
inline bool Succeeded(RestoreOutcome o) {
    return o == RestoreOutcome::Opens || o == RestoreOutcome::Loaded || o == RestoreOutcome::SaveFailed ||
           o == RestoreOutcome::SaveRefused;
}

} // namespace RestoreEngine
