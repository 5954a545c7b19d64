#pragma once

#include <QByteArray>
#include <QString>

// The backup and restore commands of the File menu and the two readers a restore uses,
// as the windows call them: the readers show their own messages (the check-sum warning
// of a refused replace, a save that failed) and answer whether the file opened with the
// key and, for a load, was taken in.
namespace Globale {

// Asks for a target file and writes the record list there under the current key text.
void SubBackup();
// Asks for a file, finds out which key opens it and hands it to the restore window.
void SubRestore();

// A database file (a backup) under the bytes of a key text. With load, replaces
// (replaceAll) or extends the record list by its records, sorts and saves.
bool SubOpenBackup(const QString& path, bool load, const QByteArray& key, bool replaceAll);
// The same for a version-3 database under a legacy key "*" + password + "#".
bool SubOpenBackupV3(const QString& path, bool load, const QByteArray& key, bool replaceAll);

// Which reader opens a chosen file under a key text and a legacy key, from one read of
// it. Refused: the file is not one a restore reads, and the user was told why.
enum class BackupOpens { Refused, Current, Version3, Neither };
BackupOpens SubProbeBackup(const QString& path, const QByteArray& key, const QByteArray& legacyKey);

// The restore window's import: loads the file with the version-3 reader when v3, else as
// a backup, and shows what went wrong. Complete: every record of the file was read and
// the vault saved. Incomplete: records were taken in, but some could not be read or the
// vault could not be saved (the unsaved-changes mark is then set).
enum class ImportEnd { NotDone, Complete, Incomplete };
ImportEnd SubImportBackup(const QString& path, bool v3, const QByteArray& key, bool replaceAll);

} // namespace Globale

namespace Backup {

// The notice of a backup that could not be written (table context "Backup").
QString Cons_BackupError();
QString Cons_BackupErrorInfo();
// A restore refused a chosen item that is not a regular file, or a file too large to
// be a backup ("$$": the limit in megabytes).
QString Cons_NotAFile();
QString Cons_NotAFileInfo();
QString Cons_TooLarge();
QString Cons_TooLargeInfo();
// A merge from a damaged backup ("$$": how many records could not be read), or from one
// cut short or failing its check sum, where what is missing can't be counted.
QString Cons_Unreadable();
QString Cons_UnreadableUncounted();
QString Cons_UnreadableInfo();

} // namespace Backup
