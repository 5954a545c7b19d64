#include "windows/main/Main.h"

// Placeholder bodies until the tab-copy workflow and the timers land.

void Main::SubOpenURL() {}
void Main::AutoQuitReset() {}
void Main::TimerScan_Action() {}
void Main::TimerClearPass_Action() {}
void Main::TimerQuit_Action() {}
void Main::TimerCheckUpdate_Action() {}
