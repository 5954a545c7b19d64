#pragma once

#include "core/DatabaseFile.h"

#include <functional>

class QWidget;

// What the backup and restore commands need of the main window, which they may not
// include: the window they stand over, the refill of its list, and the report of an
// import whose records are in memory but could not be saved (it shows the notice of
// how the save ended and sets the unsaved-changes mark). The main window installs it; until then each
// does nothing.
namespace MainWindowLink {

struct Hooks {
    std::function<QWidget*()> window;
    std::function<void()> refillList;
    std::function<void(Globale::SaveResult)> importNotSaved;
};

void Install(Hooks hooks);

QWidget* Window();
void RefillList();
void ImportNotSaved(Globale::SaveResult result);

} // namespace MainWindowLink
