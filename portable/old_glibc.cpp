// SPDX-License-Identifier: GPL-3.0-or-later
#include "portable/old_glibc.h"

#include <cerrno>

// The x86-64 base version of libm's functions, which every glibc still has.
extern "C" double log_at_first_version(double x);
extern "C" double pow_at_first_version(double base, double exponent);
__asm__(".symver log_at_first_version, log@GLIBC_2.2.5");
__asm__(".symver pow_at_first_version, pow@GLIBC_2.2.5");

namespace {

// The clock that pthread_cond_timedwait measures a condition variable's deadline by, as pthread_condattr_setclock
// set it. glibc keeps it in bit 1 of the variable's __wrefs word (set = CLOCK_MONOTONIC), as it has since 2.25;
// the tests wait on a variable of each clock, so a glibc that kept it elsewhere would fail them.
clockid_t ClockOf(const pthread_cond_t* condition)
{
    constexpr unsigned kMonotonicClockBit = 2;
    return (condition->__data.__wrefs & kMonotonicClockBit) != 0 ? CLOCK_MONOTONIC : CLOCK_REALTIME;
}

constexpr long kNanosecondsPerSecond = 1'000'000'000;

}  // namespace

extern "C" int __wrap_pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                             const struct timespec* deadline)
{
    if (clock != CLOCK_REALTIME && clock != CLOCK_MONOTONIC) {
        return EINVAL;
    }
    const clockid_t ownClock = ClockOf(condition);
    if (clock == ownClock) {
        return pthread_cond_timedwait(condition, mutex, deadline);
    }
    // The same time left, on the other clock. A step of the wall clock during the wait moves the end of a
    // monotonic deadline by as much; C++'s waits check their clock again when woken, and wait on.
    timespec now{};
    timespec ownNow{};
    clock_gettime(clock, &now);
    clock_gettime(ownClock, &ownNow);
    long long seconds = ownNow.tv_sec + (deadline->tv_sec - now.tv_sec);
    long long nanoseconds = ownNow.tv_nsec + (deadline->tv_nsec - now.tv_nsec);
    seconds += nanoseconds / kNanosecondsPerSecond;
    nanoseconds %= kNanosecondsPerSecond;
    if (nanoseconds < 0) {
        nanoseconds += kNanosecondsPerSecond;
        --seconds;
    }
    const timespec ownDeadline{static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
    return pthread_cond_timedwait(condition, mutex, &ownDeadline);
}

extern "C" double __wrap_log(double x)
{
    return log_at_first_version(x);
}

extern "C" double __wrap_pow(double base, double exponent)
{
    return pow_at_first_version(base, exponent);
}
