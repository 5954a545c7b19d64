#include "core/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace CoreDumps {

void limitToNothing() {
    // The hard limit too, so that nothing later in the run can raise it again.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

void forbidDumping() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

} // namespace CoreDumps
