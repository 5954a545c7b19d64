#pragma once

#include <QString>

// The file types of the program's file dialogs: the database format (backups), the
// ".bak" backups and CSV. They are made once at start-up and never change.
namespace CorvaneFileType {

// One file type as the desktop knows it. MacType and MacCreator are the four-character
// codes of systems that still use them; they are kept as data and read by nothing here.
struct FileType {
    QString Name;       // display name, also the word by which a filter text names the type
    QString Extensions; // one extension with its leading point
    QString MacType;
    QString MacCreator;
    QString MimeType;
    QString ConformsTo;
    bool Imported = false; // false only for the program's own document type
};

// What a file dialog needs: its name filters ("QV Corvane Data (*.corvanedata)", one per
// line of a Qt filter list, joined by ";;") and the suffix added to a name typed without
// one (the first type's extension, without its point).
struct DialogFilter {
    QString filters;
    QString defaultSuffix;
};

// Makes the three types; start-up calls it once, before the application object exists.
void _Initialize();

// The stored types; empty until _Initialize has run.
const FileType& QVCorvane();
const FileType& QVBackup();
const FileType& CSV();

// "QV Corvane Data;QV Backup;CSV;": every type name followed by ";".
QString All();

// The dialog filter of a filter text: type names separated by ";" (a single type's Name
// is such a text). Names that are no known type are left out.
DialogFilter DialogFilterOf(const QString& filterText);

} // namespace CorvaneFileType
