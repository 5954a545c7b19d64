#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>

// Every file that holds secrets (database, backups, settings, CSV) is written through
// here: the whole text goes to a temporary file beside the target, readable by the
// owner only from its creation, and replaces the target only when every byte reached
// the disk; the folder is synced after that, so a power cut can't undo a replacement
// reported as done. A failed write leaves the old file exactly as it was; a write that
// succeeds takes away what earlier writes of the same target left when they were cut
// short. The program's temporary files carry a name of their own, so that clean-up
// never touches a copy the user made beside the target.
namespace SecretFile {

// Writes bytes to the temporary file; false when they could not all be written.
using Sink = std::function<bool(const char* bytes, qsizetype n)>;

bool WriteWhole(const QString& path, const QByteArray& bytes);
// The text is handed to the sink in pieces by fill, which returns false to give up (the
// target then stays as it was); an exception thrown by fill is a write given up too, and
// goes no further. A target that is a link has the file it links to replaced (anything
// else it leads to is refused); a folder, or an existing file this user may not write, is
// refused.
bool WriteWith(const QString& path, const std::function<bool(const Sink& sink)>& fill);
// The file a write of path replaces: path itself, or the file a link there leads to.
QString FileBehindLinks(const QString& path);

// A new, empty temporary file for target, beside it: its name is target's, then
// ".corvane-tmp-" and six random letters or digits (of a name too long for that, as many
// of its first whole characters as keep the whole within 255 bytes). It is made
// exclusively (nothing planted under that name is opened, no link followed) and is the
// owner's alone from its creation. fd is -1 when none could be made; the caller closes it
// and removes the file unless it renamed it.
struct Temporary {
    int fd = -1;
    QString path;
};
Temporary CreateTemporaryFor(const QString& target);

// Copies the file at from beside it under the first of names (in its folder) that is
// free: nothing is ever overwritten, nor followed through a link. The copy is owner-only
// from its creation and is written under a temporary name, synced, and given its name
// only once complete, so a copy cut short never looks like a whole one. Returns the name
// it took, or an empty text when it could not be made whole (or from is no regular file);
// nothing is then left.
QString CopyToNew(const QString& from, const QStringList& names);

// Removes what writes of path cut short (killed, or the power lost) left beside it: its
// temporary files, named as CreateTemporaryFor names them, that are regular files of
// this user readable by the owner only. Returns how many went.
int RemoveLeftovers(const QString& path);

// Syncs the folder of path, so that a file put there under its name by a rename stays
// there after a power cut.
bool SyncFolderOf(const QString& path);

// Tests make the folder sync fail with a check that answers false; an empty one restores
// the real sync.
void setFolderSyncForTests(std::function<bool(const QString& path)> sync);

// What tests put in place of the calls a write or a copy makes on its files (to make them
// fail, interrupt them or see their order) and of the draw of a temporary name's six
// letters or digits; an empty member is the real one.
struct SystemCalls {
    std::function<ssize_t(int fd, const void* bytes, size_t n)> write;
    std::function<ssize_t(int fd, void* bytes, size_t n)> read;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<QString()> randomPart;
};
void setSystemCallsForTests(SystemCalls calls);

} // namespace SecretFile
