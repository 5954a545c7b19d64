#pragma once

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
// anything is painted.
Kept Keep();

} // namespace PaintingThreads
