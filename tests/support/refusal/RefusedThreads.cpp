// Loaded into the real program with LD_PRELOAD by the end-to-end tests, never linked into
// it: every thread the program (Qt, glib, the C++ library, libproxy) asks for goes through
// pthread_create, and is refused with EAGAIN, as a process limit or a control group's task
// limit refuses it:
// - every one, while the file named by CORVANE_REFUSE_THREADS_WHILE exists;
// - only the Nth, where CORVANE_REFUSE_NTH_THREAD is N (1 and up): counted from the
//   process's start, or, where CORVANE_COUNT_THREADS_FROM names a file, from the moment
//   that file exists (the starts made before are not counted).
// Each refusal adds a line to the file named by CORVANE_REFUSED_THREADS_LOG (where that
// is set): the shared objects and functions that asked, nearest first, so that a test can
// say which command met one. Each start counted in the second mode adds "counted N" to the
// file named by CORVANE_COUNTED_THREADS_LOG, so that a test knows when no N is left.
//
// It is built without the sanitizers: in the sanitizer build the program's libasan comes
// after it, and the start it hands a thread on to is libasan's, which hands it to glibc.

#include <algorithm>
#include <atomic>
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

bool refusingAll() {
    const char* trigger = std::getenv("CORVANE_REFUSE_THREADS_WHILE");
    return trigger && *trigger && ::access(trigger, F_OK) == 0;
}

// Appends text to the file that the variable named by log names, in one write.
void appendTo(const char* log, const char* text, std::size_t size) {
    if (!log || !*log)
        return;
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, text, size);
    ::close(fd);
}

// Whether this start is the one to refuse in the mode of the Nth start; it counts it.
bool refusingThisOne() {
    static const long nth = [] {
        const char* text = std::getenv("CORVANE_REFUSE_NTH_THREAD");
        return text && *text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    if (nth <= 0)
        return false;
    const char* from = std::getenv("CORVANE_COUNT_THREADS_FROM");
    if (from && *from && ::access(from, F_OK) != 0)
        return false;
    static std::atomic<long> counted{0};
    const long number = ++counted;
    char line[64];
    const int size = std::snprintf(line, sizeof line, "counted %ld\n", number);
    if (size > 0)
        appendTo(std::getenv("CORVANE_COUNTED_THREADS_LOG"), line, std::size_t(size));
    return number == nth;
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
    appendTo(log, line, used);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*start)(void*), void* arg) {
    if (refusingAll() || refusingThisOne()) {
        const int saved = errno;
        noteRefusal();
        errno = saved;
        return EAGAIN;
    }
    const Create next = nextCreate();
    return next ? next(thread, attr, start, arg) : EAGAIN;
}
