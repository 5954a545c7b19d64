#pragma once

#include <functional>

// The program's start, from its first line to the end of its event loop: what main()
// runs. A benchmark runs it too, so that its figures count what a user's start costs.
namespace Start {

// Secures the process, makes the application, its texts and the threads it keeps, then
// runs the event loop, which opens the data folder and the first windows. beforeEventLoop
// runs once the application is made, just before its loop starts. Returns the
// program's exit code.
int run(int& argc, char** argv, const std::function<void()>& beforeEventLoop = {});

} // namespace Start
