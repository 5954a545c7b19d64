/*
 * Forwards each call to the hook the main window installed, if there is one.
 */
#include "backup/MainWindowLink.h"

namespace MainWindowLink {

namespace {
Hooks& hooks() {
    // Made at first use, whatever the order of start-up.
    static Hooks h;
    return h;
}
} // namespace

void Install(Hooks h) {
    hooks() = std::move(h);
}

QWidget* Window() {
    return hooks().window ? hooks().window() : nullptr;
}

void RefillList() {
    if (hooks().refillList)
        hooks().refillList();
}

void ImportNotSaved(Globale::SaveResult result) {
    if (hooks().importNotSaved)
        hooks().importNotSaved(result);
}

} // namespace MainWindowLink
