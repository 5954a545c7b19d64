#include "windows/record/ContInfo.h"

// Placeholder body until the detail panel's own code lands.

ContInfo::ContInfo(QWidget* parent) : QWidget(parent) {}

void ContInfo::ShowItem(int) {}
