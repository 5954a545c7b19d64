#pragma once

#include "core/RestoreEngine.h"

#include <QByteArrayList>

#include <functional>

namespace Fuzz {

// What a restore is asked to do, from bits 1 and 2 of a flags byte.
enum class RestoreMode { Probe, Merge, Replace };
RestoreMode restoreModeOf(unsigned char flags);

// The vault every restore starts from: three records, their designations "Bank",
// "Mail" and "Visa".
const QByteArrayList& restoreStartList();

// A file of the program's version 3 holding plain under the legacy key, its seed
// bytes drawn from seed. Such files are only read by the program; the cipher's layers
// are their own inverse, so this is how they were written.
QByteArray version3File(const QByteArray& plain, unsigned char seed, const QByteArray& key);

// Runs open(load, replaceAll) for mode over the start vault, with the database in the
// scratch folder, and checks what holds for any file: a probe changes nothing and only
// says whether the file opens; nothing changes unless the file was taken in; a merge
// keeps every record and adds only records of new designations; what was taken in is
// what the saved database holds. Returns the outcome, the list as open left it.
RestoreOutcome restoreAndCheck(RestoreMode mode, const std::function<RestoreOutcome(bool load, bool replaceAll)>& open);

} // namespace Fuzz
