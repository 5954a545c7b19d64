#include "windows/tools/ToolWindows.h"

// Does nothing until the settings, help, about and drag windows land.

namespace ToolWindows {
void ShowSettings(QWidget*) {}
void ShowHelp() {}
void CloseHelp() {}
void ShowAbout() {}
void ShowDrag(const QString&, const QString&, const QString&) {}
void CloseDrag() {}
} // namespace ToolWindows
