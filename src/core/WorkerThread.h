#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>
#include <thread>

// Starts a thread running work. A system that has run out of threads or memory (a user's
// process limit, a container's) refuses: the thread returned is then not joinable, and
// the caller does the work itself. After one refusal no thread is asked for again for the
// rest of the run, so that the program never takes the last threads another part of it
// (Qt's painting) then waits for.
std::thread StartWorkerThread(std::function<void()> work);

// How many threads, up to upTo, can run at once besides those running now: starts them,
// each waiting for the others, and ends them again; it returns once the system counts
// them as gone, so that the room it found is there for the next start. A refusal here
// counts as any other; where memory runs out meanwhile, no room is known, and it answers 0.
std::size_t ThreadsThatCanStart(std::size_t upTo);

// Whether count threads can run at once besides those running now, asked of the system
// itself and counting as no refusal: a part of the program that lets a library start
// threads of its own asks first, and a refusal here leaves the worker threads free to try
// theirs later, when the user's other programs may have let some go. Returns once the
// system counts the threads as gone.
bool SystemThreadsCanStart(std::size_t count);

// The threads this process runs now, as the system lists them; 0 where it can't tell.
int ThreadsOfThisProcess();

// Whether at least count threads of this process have the name they gave themselves as
// they started (the system keeps the first 15 bytes): Qt's threads name themselves after
// their class or object, and some of a kind share a name. A thread just started may not
// have named itself yet, so this looks again for up to wait. True where the system's list
// of threads can't be read: nothing then says they don't run.
bool ThreadNamedRuns(std::string_view name, std::chrono::milliseconds wait = std::chrono::milliseconds(0),
                     int count = 1);

// Returns once the process runs no more threads than before did (a count from
// ThreadsOfThisProcess), or after a second. A joined thread still counts against the
// user's limit for a moment: the kernel lets its place go just before the thread leaves
// the process's list of tasks.
void WaitUntilThreadsGone(int before);

// For tests: threads are started by start instead (nullptr goes back to the system's),
// and an earlier refusal is forgotten; a start that throws std::system_error is a
// refusal, as the system's is.
using ThreadStart = std::thread (*)(std::function<void()> work);
void SetThreadStartForTests(ThreadStart start);
