#pragma once

#include <cstddef>
#include <functional>
#include <thread>

// Starts a thread running work. A system that has run out of threads or memory (a user's
// process limit, a container's) refuses: the thread returned is then not joinable, and
// the caller does the work itself. After one refusal no thread is asked for again for the
// rest of the run, so that the program never takes the last threads another part of it
// (Qt's painting) then waits for.
std::thread StartWorkerThread(std::function<void()> work);

// Whether count threads can run at once besides those running now: starts them, each
// waiting for the others, and ends them again. A refusal here counts as any other.
bool ThreadsToSpare(std::size_t count);

// For tests: threads are started by start instead (nullptr goes back to the system's),
// and an earlier refusal is forgotten; a start that throws std::system_error is a
// refusal, as the system's is.
using ThreadStart = std::thread (*)(std::function<void()> work);
void SetThreadStartForTests(ThreadStart start);
