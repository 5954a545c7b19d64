#include "update/QVUpdate.h"

// Does nothing until the update checker lands.

namespace QVUpdate {
void Init(const QString&) {}
void CheckUpdate(bool) {}
} // namespace QVUpdate
