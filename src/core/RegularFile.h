#pragma once

#include <QString>

class QFile;

// Opens the program's own files by their names without waiting on what else may stand
// there: a pipe would hold the open until some writer came, and a device or a socket is
// no file of ours. A link to a regular file is followed, as for any file, and a regular
// file that a file server or a sync tool holds under a lease is waited for, as any open
// of it waits.
namespace RegularFile {

// What a name stands for, through links.
enum class Entry { Missing, File, Other };
Entry At(const QString& path);

// A descriptor open for reading on the regular file at path, or -1 (nothing there, or
// something else: that is never opened). The caller closes it.
int OpenForReading(const QString& path);
// The same, into file (which then closes it); false when path holds no regular file.
bool OpenForReading(QFile& file, const QString& path);

} // namespace RegularFile
