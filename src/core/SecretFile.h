#pragma once

#include <QByteArray>
#include <QString>

// Every file that holds secrets (database, backups, settings, CSV) is written through
// here: the whole text goes to a temporary file beside the target, readable by the
// owner only, and replaces the target only when every byte reached the disk. A failed
// write leaves the old file exactly as it was.
namespace SecretFile {

bool WriteWhole(const QString& path, const QByteArray& bytes);

} // namespace SecretFile
