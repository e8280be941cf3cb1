// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/platform/descriptors.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace toolkit::posix {

void CloseDescriptorsFrom(int first)
{
    if (syscall(__NR_close_range, static_cast<unsigned>(first), ~0U, 0U) == 0) {
        return;
    }
    const long limit = sysconf(_SC_OPEN_MAX);
    // With first 3 and a limit of 1024 this tries 3 through 1023; numbers not open merely fail
    // with EBADF, which is ignored.
    for (long descriptor = first; descriptor < limit; ++descriptor) {
        close(static_cast<int>(descriptor));
    }
}

}  // namespace toolkit::posix
