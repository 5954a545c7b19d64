#pragma once

#include <QFile>
#include <QLockFile>

// Takes lock as a running program of this user's holds its data folder's lock file:
// Qt's lock, on a file only its user may open. A lock on a file that others could have
// opened is no sign of a program.
inline bool lockAsAProgramDoes(QLockFile& lock) {
    return lock.tryLock(0) && QFile::setPermissions(lock.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
