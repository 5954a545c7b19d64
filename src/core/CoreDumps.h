#pragma once

// The program's memory holds the key text and every decoded record; a core file or a
// debugger attached by another process of the user would hand them out.
namespace CoreDumps {

// Turns core files off for the rest of the run, whatever core limit the user set.
// Called first in main(), before anything can hold a secret.
void limitToNothing();

// Makes the process one that can't be dumped or attached to. Called before anything
// can hold a secret, but after the desktop portal was first asked for the appearance:
// the portal refuses every call from a process it may not inspect.
void forbidDumping();

} // namespace CoreDumps
