#pragma once

#include <functional>

// The program's run, from its first line to its end: what main() runs. A benchmark runs
// it too, so that its figures count what a user's start costs.
namespace Start {

// Secures the process, makes the application, its texts and the threads it keeps, then
// runs the event loop, which opens the data folder and the first windows. beforeEventLoop
// runs once the application is made, just before its loop starts. Ends the process with
// the program's exit code once the loop is over (or the start went no further), and lets
// go of the data folder first; it waits for no thread then: a thread that the system
// refused is counted by Qt's pools as busy for ever, and their end would wait for it.
[[noreturn]] void run(int& argc, char** argv, const std::function<void()>& beforeEventLoop = {});

} // namespace Start
