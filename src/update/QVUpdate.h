#pragma once

#include <QString>

// The update checker. Entry points the rest of the program calls; the checker itself
// comes with its own window.
namespace QVUpdate {

// Prepares the checker once at start-up with the program's bundle identifier.
void Init(const QString& bundleId);
// Starts a check; userAsked says the user chose it (and is told when nothing newer fits).
void CheckUpdate(bool userAsked);

} // namespace QVUpdate
