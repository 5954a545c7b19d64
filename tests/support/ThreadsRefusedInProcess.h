#pragma once

// Lets a test refuse, within its own process, every thread that the test or Qt asks for,
// as a process limit or a control group's task limit does once another program has taken
// the last ones. Include it in one source file of a test executable only: it defines the
// process's pthread_create, which hands every start on to the system's while
// gThreadsRefused is false.

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>

// While set, every thread start of this process is refused with EAGAIN.
inline std::atomic<bool> gThreadsRefused{false};

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    if (gThreadsRefused.load() || !next)
        return EAGAIN;
    return next(thread, attr, start, arg);
}
