#pragma once

#include <QString>

// Qt paints large fills, and converts and scales large images, in pieces on its global
// thread pool, and waits for every piece. A piece handed to a pool thread that the system
// refuses to start (a user's process limit, a container's) never runs, and the window
// waits for ever; and the pool lets its idle threads go after half a minute, to start
// them again at the next large paint, when the system may refuse. So the pool gets its
// threads once, at start-up, and keeps them for the whole run: painting never starts one.
namespace PaintingThreads {

enum class Kept {
    // Qt's pool holds its threads for the rest of the run.
    Enough,
    // No thread can start for painting: the program can say so in a notice, and must go
    // no further.
    TooFew,
};

// Gives Qt's global pool its threads. Called once, after the session bus's thread has
// started (the bus's thread is the program's own business, never the pool's) and before
// anything is painted. The control groups' files are read under controlGroupFiles,
// which is "/" but for tests.
Kept Keep(const QString& controlGroupFiles = QStringLiteral("/"));

// The limit that leaves the program too few threads, as far as it can tell, so that the
// user is told what to close or to raise.
enum class LimitMet {
    // The user's process limit, which counts every thread of the user's programs.
    ProcessLimit,
    // A control group's limit on tasks, which counts every thread in the group.
    ControlGroup,
    // Neither is known to be met: the system itself refuses (its memory, its own count of
    // threads), or a limit out of the program's sight does.
    Unknown,
};

// Which limit leaves less room now than the threads the start asks for: the tighter of the
// two where both do.
LimitMet WhichLimitMet(const QString& controlGroupFiles = QStringLiteral("/"));

} // namespace PaintingThreads
