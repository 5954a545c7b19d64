#include "backup/Backup.h"

// Does nothing until backup and restore land.

namespace Globale {
void SubBackup() {}
void SubRestore() {}
bool SubOpenBackupV3(const QString&, bool, const QByteArray&, bool) { return false; }
} // namespace Globale
