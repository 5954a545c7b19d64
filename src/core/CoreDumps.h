#pragma once

// The program's memory holds the key text and every decoded record; a core file or a
// debugger attached by another process of the user would hand them out.
namespace CoreDumps {

// Turns core files off for the rest of the run, whatever core limit the user set, and
// makes the process one that can't be dumped or attached to. Called first in main(),
// before anything can hold a secret. The system refuses neither change.
void switchOff();

} // namespace CoreDumps
