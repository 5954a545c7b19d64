/*
 * Holds the callbacks the application registers and runs them on request, so the update code can
 * reach windows without including their classes.
 */
#include "update/UpdateWindows.h"

#include <array>

namespace UpdateWindows {
namespace {

// Indexed by the value of Closing: the size must match its enumerators, and array order is closing
// order.
std::array<std::function<void()>, 3> sClosers;
std::function<QWidget*()> sMainWindow;
std::function<void()> sQuitter;

} // namespace

void setCloser(Closing which, std::function<void()> close) {
    sClosers[static_cast<size_t>(which)] = std::move(close);
}

void setMainWindow(std::function<QWidget*()> main) {
    sMainWindow = std::move(main);
}

void setQuitter(std::function<void()> quit) {
    sQuitter = std::move(quit);
}

QWidget* mainWindow() {
    return sMainWindow ? sMainWindow() : nullptr;
}

void CloseAllAndQuit() {
    for (const std::function<void()>& close : sClosers)
        if (close)
            close();
    if (sQuitter)
        sQuitter();
}

} // namespace UpdateWindows
