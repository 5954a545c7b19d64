#include "windows/record/WinAdd.h"

// Placeholder body until the record editor's own code lands.

WinAdd::WinAdd(QWidget* parent) : QWidget(parent) {}

void WinAdd::Add(int) {}
void WinAdd::Edit(int) {}
void WinAdd::Copy(int) {}
