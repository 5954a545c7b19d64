#include "windows/main/Main.h"

// Placeholder body until the main window's own code lands.

namespace {
Main* sInstance = nullptr;
}

Main* Main::instance() {
    if (!sInstance)
        sInstance = new Main;
    return sInstance;
}

Main* Main::existing() {
    return sInstance;
}

Main::Main(QWidget* parent) : QVWin(parent) {}

void Main::setNeedToSave(bool value) {
    mneedToSave = value;
}
void Main::SubSearch() {}
int Main::SubCheckItem(const QString&) const {
    return -1;
}
void Main::SubEdit() {}
void Main::SubDuplicate() {}
void Main::SubResize() {}
