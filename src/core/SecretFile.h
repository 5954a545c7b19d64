#pragma once

#include <QByteArray>
#include <QString>

// Every file that holds secrets (database, backups, settings, CSV) is written through
// here: the whole text goes to a temporary file beside the target, readable by the
// owner only, and replaces the target only when every byte reached the disk; the
// folder is synced after that, so a power cut can't undo a replacement reported as
// done. A failed write leaves the old file exactly as it was.
namespace SecretFile {

bool WriteWhole(const QString& path, const QByteArray& bytes);

// Removes what saves of path cut short (killed, or the power lost) left beside it: the
// temporary copies named after it, its name with a dot and six letters or digits, that
// are regular files of this user readable by the owner only. Returns how many went.
int RemoveLeftovers(const QString& path);

} // namespace SecretFile
