#pragma once

#include <QString>

#include <functional>

class QWidget;

// One running program per data folder. The first program on a folder listens for later
// starts on a local socket named after the folder, in a folder only its user can write
// into, and a later start asks it to bring its window to the front and goes no further.
// Only a program of the same user that answers there, or a live process that holds the
// folder's lock file, made owner-only by this user, counts as running: a lock file that
// no live process holds (left by a kill, garbled, written on another machine sharing the
// folder) or that another user could have opened and locked is taken over, one that is
// not a file (a FIFO, a link) is removed, and one that can't be taken away (a read-only
// folder) is passed by.
// A folder where no lock file can be written (full, read-only) lets no second copy in
// either, since the socket, not the lock file, is what a later start asks. A holder that
// does not answer is looked for again for a moment before a later start gives way: a
// program that is ending stops answering just before it lets go of the folder.
namespace RunningInstance {

enum class Start {
    // The folder belongs to this program until it ends.
    First,
    // Another program has the folder and has brought its window to the front.
    OtherBroughtForward,
    // Another program has the folder and did not answer.
    OtherRunning,
};

// Takes folder's lock, or reaches the program that holds it. frontWindow names the window
// that a later start brings forward.
Start claim(const QString& folder, std::function<QWidget*()> frontWindow);

// For a start that can't go on (the system refused a thread that it needs): asks the
// program that holds folder, if one does, to bring its window to the front, as claim()
// does, and takes nothing itself, neither the lock file nor the address. First when no
// program holds folder. It needs no thread and no event loop.
Start askRunningCopy(const QString& folder);

// True while this program holds the lock file in folder (false when it runs without one,
// because the folder could not take it).
bool holdsLockFile(const QString& folder);

// For a program that claim() let in without folder's lock file: takes the lock file now
// when no live process holds it and the folder can take one, and keeps it for the rest
// of the run. False when another live process holds it.
bool takeLockFileNow(const QString& folder);

// Lets go of the folder, its lock file and its address, as the program's end does: a later
// start is let in at once. Called by the end of the program, which waits for nothing after.
void letGo();

} // namespace RunningInstance
