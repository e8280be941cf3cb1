// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher's closing of the lab's descriptors, in a forked child as in the watcher: through close_range, and
// where the kernel lacks the call (refused here with ENOSYS by a seccomp filter, as a kernel before 5.9 answers).
#include "toolkit/platform/descriptors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kFirstClosed = 5;
constexpr int kHighDescriptor = 200;  // far above the others, as a lab's X connections may be

// Makes close_range fail with ENOSYS in this process from now on.
bool RefuseCloseRange()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool IsOpen(int descriptor)
{
    return fcntl(descriptor, F_GETFD) != -1;
}

// In a child: opens descriptors below and above kFirstClosed, closes from there, and tells by its exit code what
// it found: 0 all as expected, 2 the refusal could not be set up or did not take, 3 one below left closed,
// 4 one from kFirstClosed up left open.
int ChildCloses(bool refused)
{
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        for (int descriptor = 3; descriptor < kFirstClosed + 10; ++descriptor) {
            dup2(null, descriptor);
        }
        dup2(null, kHighDescriptor);
        if (refused && (!RefuseCloseRange() || syscall(__NR_close_range, 1000U, 1000U, 0U) != -1 || errno != ENOSYS)) {
            _exit(2);
        }
        toolkit::posix::CloseDescriptorsFrom(kFirstClosed);
        for (int descriptor = 0; descriptor < kFirstClosed; ++descriptor) {
            if (!IsOpen(descriptor)) {
                _exit(3);
            }
        }
        for (int descriptor = kFirstClosed; descriptor <= kHighDescriptor; ++descriptor) {
            if (IsOpen(descriptor)) {
                _exit(4);
            }
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class CloseDescriptors : public testing::TestWithParam<bool> {};

TEST_P(CloseDescriptors, ClosesFromTheFirstUpAndKeepsTheRest)
{
    EXPECT_EQ(ChildCloses(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(CloseRange, CloseDescriptors, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "KernelWithoutCloseRange" : "KernelWithCloseRange";
                         });

}  // namespace
