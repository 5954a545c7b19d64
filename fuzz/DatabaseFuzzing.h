#pragma once

#include <QByteArray>

namespace Fuzz {

// Opens stored as the database file (under the seed key text) with Globale::SubOpen and
// checks what must hold for any file: a refused file leaves the record list alone; a
// taken one holds no blank record, and saving it and opening the copy gives the same
// list without the check-sum notice. Returns whether the file was taken.
bool openDatabaseAndCheck(const QByteArray& stored);

} // namespace Fuzz
