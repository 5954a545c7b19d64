// Loaded into the real program with LD_PRELOAD by the end-to-end tests, never linked into
// it: every thread the program (Qt, glib, the C++ library, libproxy) asks for goes through
// pthread_create, and while the file named by CORVANE_REFUSE_THREADS_WHILE exists each of
// them is refused with EAGAIN, as a process limit or a control group's task limit refuses
// it. Each refusal adds a line to the file named by CORVANE_REFUSED_THREADS_LOG (where
// that is set): the shared objects and functions that asked, nearest first, so that a
// test can say which command met one.
//
// It is built without the sanitizers: in the sanitizer build the program's libasan comes
// after it, and the start it hands a thread on to is libasan's, which hands it to glibc.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

Create nextCreate() {
    static Create next = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return next;
}

bool refusing() {
    const char* trigger = std::getenv("CORVANE_REFUSE_THREADS_WHILE");
    return trigger && *trigger && ::access(trigger, F_OK) == 0;
}

// One line: "refused:" and, for each caller, "object!function"; written with one write
// so that lines of threads refused at the same time don't mix.
void noteRefusal() {
    const char* log = std::getenv("CORVANE_REFUSED_THREADS_LOG");
    if (!log || !*log)
        return;
    void* frames[16];
    const int count = ::backtrace(frames, 16);
    Dl_info self{};
    ::dladdr(reinterpret_cast<void*>(&noteRefusal), &self);
    char line[4096];
    std::size_t used = std::snprintf(line, sizeof line, "refused:");
    for (int i = 0, shown = 0; i < count && shown < 10 && used < sizeof line - 2; ++i) {
        Dl_info info{};
        const bool known = ::dladdr(frames[i], &info) != 0;
        // The frames of this library are the same every time.
        if (known && info.dli_fbase == self.dli_fbase)
            continue;
        const char* object = "?";
        const char* function = "?";
        if (known && info.dli_fname) {
            const char* slash = std::strrchr(info.dli_fname, '/');
            object = slash ? slash + 1 : info.dli_fname;
        }
        if (known && info.dli_sname)
            function = info.dli_sname;
        const int wrote = std::snprintf(line + used, sizeof line - used, " %s!%s", object, function);
        if (wrote < 0)
            break;
        used = std::min(sizeof line - 2, used + std::size_t(wrote));
        ++shown;
    }
    line[used++] = '\n';
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, used);
    ::close(fd);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*start)(void*), void* arg) {
    if (refusing()) {
        const int saved = errno;
        noteRefusal();
        errno = saved;
        return EAGAIN;
    }
    const Create next = nextCreate();
    return next ? next(thread, attr, start, arg) : EAGAIN;
}
