#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Every file that holds secrets (database, backups, settings, CSV) is written through
// here: the whole text goes to a temporary file beside the target, readable by the
// owner only, and replaces the target only when every byte reached the disk; the
// folder is synced after that, so a power cut can't undo a replacement reported as
// done. A failed write leaves the old file exactly as it was; a write that succeeds
// takes away what earlier writes of the same target left when they were cut short.
namespace SecretFile {

// Writes bytes to the temporary file; false when they could not all be written.
using Sink = std::function<bool(const char* bytes, qsizetype n)>;

bool WriteWhole(const QString& path, const QByteArray& bytes);
// The text is handed to the sink in pieces by fill, which returns false to give up (the
// target then stays as it was).
bool WriteWith(const QString& path, const std::function<bool(const Sink& sink)>& fill);

// Copies the file at from to to, a file that must not exist yet (nothing is ever
// overwritten, nor followed through a link), owner-only from its creation and synced
// before it counts as kept. False when it could not be made whole; nothing is then left
// at to.
bool CopyToNew(const QString& from, const QString& to);

// Removes what saves of path cut short (killed, or the power lost) left beside it: the
// temporary copies named after it, its name with a dot and six letters or digits, that
// are regular files of this user readable by the owner only. Returns how many went.
int RemoveLeftovers(const QString& path);

// Syncs the folder of path, so that a file put there under its name by a rename stays
// there after a power cut.
bool SyncFolderOf(const QString& path);

} // namespace SecretFile
