// SPDX-License-Identifier: GPL-3.0-or-later
// The glibc functions newer than 2.28 that the portable program's code (its own, Qt's and the C++ runtime's)
// calls, and what it calls in their place. The portable link sends every call of pthread_cond_clockwait, log
// and pow to these (ld's --wrap, cmake/Portable.cmake), so that the program runs on glibc 2.28, the oldest a
// school's distribution has (Astra Linux SE 1.7).
#pragma once

#include <pthread.h>
#include <time.h>

extern "C" {

// pthread_cond_clockwait (glibc 2.30) as a timed wait on the condition variable's own clock, the deadline moved
// from `clock` to that one; EINVAL for a clock other than CLOCK_REALTIME or CLOCK_MONOTONIC, as glibc answers.
int __wrap_pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                  const struct timespec* deadline);

// log and pow at their first version: glibc 2.29 gave them new ones that only leave out the old error handling
// through matherr; the results are the same.
double __wrap_log(double x);
double __wrap_pow(double base, double exponent);
}
