#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

// The process-wide state that every window uses. One thread reads and writes it
// directly; nothing here is locked.
namespace Globale {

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
// The unsaved-changes mark of the record list: set when the list changes, cleared by a
// save of the database file (a backup elsewhere leaves it).
inline bool SaveMain = false;
inline bool WinDragOpen = false;
inline bool WinHelpOpen = false;

} // namespace Globale
