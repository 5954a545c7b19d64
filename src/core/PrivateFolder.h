#pragma once

#include <QString>

// Folders only their user can write into: whoever else may write into a folder can move
// what is in it away and put something of theirs in its place.
namespace PrivateFolder {

// Makes path and every missing folder above it with mode 0700, whatever the umask;
// folders that already exist keep their mode. True when path is a folder afterwards.
bool MakePath(const QString& path);

} // namespace PrivateFolder
