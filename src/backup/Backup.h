#pragma once

#include <QByteArray>
#include <QString>

// Backup, restore and the import of older databases: the entry points the main window
// calls. The commands themselves come with the backup and restore windows.
namespace Globale {

// Asks for a target file and writes the database there.
void SubBackup();
// Asks for a backup file and restores from it.
void SubRestore();
// Opens an older-format database with key: false when its header check fails; with
// load, replaces (replaceAll) or extends ListData by its records, sorts and saves.
bool SubOpenBackupV3(const QString& path, bool load, const QByteArray& key, bool replaceAll);

} // namespace Globale
