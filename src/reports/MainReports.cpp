#include "windows/main/Main.h"

// The export and print commands; they do nothing until their windows land.

void Main::SubExport() {}
void Main::SubPrintList() {}
