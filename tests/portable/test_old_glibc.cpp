// SPDX-License-Identifier: GPL-3.0-or-later
// What the portable program calls in place of glibc's newer functions: the timed wait on condition variables of
// either clock, for deadlines on either clock, and log and pow at their first version.
#include "portable/old_glibc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <tuple>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

timespec Deadline(clockid_t clock, milliseconds ahead)
{
    timespec now{};
    clock_gettime(clock, &now);
    const long long nanoseconds = now.tv_nsec + ahead.count() * 1'000'000LL;
    return {static_cast<time_t>(now.tv_sec + nanoseconds / 1'000'000'000),
            static_cast<long>(nanoseconds % 1'000'000'000)};
}

// A condition variable measuring its deadlines by the given clock, and its mutex.
class Condition {
public:
    explicit Condition(clockid_t clock)
    {
        pthread_condattr_t attributes;
        pthread_condattr_init(&attributes);
        pthread_condattr_setclock(&attributes, clock);
        pthread_cond_init(&condition_, &attributes);
        pthread_condattr_destroy(&attributes);
    }
    ~Condition() { pthread_cond_destroy(&condition_); }

    // Waits until the deadline on `clock`, or until Signal; the wait's result and how long it took.
    std::pair<int, milliseconds> Wait(clockid_t clock, milliseconds ahead)
    {
        pthread_mutex_lock(&mutex_);
        const timespec deadline = Deadline(clock, ahead);
        const auto started = steady_clock::now();
        int result = 0;
        while (!signalled_ && result == 0) {
            result = __wrap_pthread_cond_clockwait(&condition_, &mutex_, clock, &deadline);
        }
        const auto took = std::chrono::duration_cast<milliseconds>(steady_clock::now() - started);
        pthread_mutex_unlock(&mutex_);
        return {result, took};
    }

    void Signal()
    {
        pthread_mutex_lock(&mutex_);
        signalled_ = true;
        pthread_cond_signal(&condition_);
        pthread_mutex_unlock(&mutex_);
    }

private:
    pthread_cond_t condition_;
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    bool signalled_ = false;
};

// (the condition variable's clock, the deadline's clock)
class TimedWait : public testing::TestWithParam<std::tuple<clockid_t, clockid_t>> {};

// A wait with no signal ends at its deadline: not before it, and not long after (a deadline taken on the wrong
// clock would end it at once, or some 50 years late).
TEST_P(TimedWait, EndsAtItsDeadline)
{
    const auto [conditionClock, deadlineClock] = GetParam();
    Condition condition(conditionClock);
    const auto [result, took] = condition.Wait(deadlineClock, milliseconds(200));
    EXPECT_EQ(result, ETIMEDOUT);
    EXPECT_GE(took, milliseconds(195));
    EXPECT_LT(took, milliseconds(2000));
}

TEST_P(TimedWait, EndsWhenSignalled)
{
    const auto [conditionClock, deadlineClock] = GetParam();
    Condition condition(conditionClock);
    std::thread signaller([&condition] {
        std::this_thread::sleep_for(milliseconds(100));
        condition.Signal();
    });
    const auto [result, took] = condition.Wait(deadlineClock, milliseconds(20'000));
    signaller.join();
    EXPECT_EQ(result, 0);
    EXPECT_GE(took, milliseconds(95));
    EXPECT_LT(took, milliseconds(5000));
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimedWait,
                         testing::Combine(testing::Values(CLOCK_REALTIME, CLOCK_MONOTONIC),
                                          testing::Values(CLOCK_REALTIME, CLOCK_MONOTONIC)));

TEST(TimedWait, RefusesOtherClocksAsGlibcDoes)
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&mutex);
    const timespec deadline = Deadline(CLOCK_PROCESS_CPUTIME_ID, milliseconds(10));
    pthread_cond_t variable = PTHREAD_COND_INITIALIZER;
    EXPECT_EQ(__wrap_pthread_cond_clockwait(&variable, &mutex, CLOCK_PROCESS_CPUTIME_ID, &deadline), EINVAL);
    pthread_mutex_unlock(&mutex);
}

bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first versions give the very results of the current ones, the special values' included.
TEST(FirstVersions, GiveTheCurrentResults)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double x : {1.0, 2.0, 0.5, 10.0, 1e-300, 1e300, 3.141592653589793, 0.0, -0.0, -1.0, infinity, nan}) {
        SCOPED_TRACE(x);
        const double expected = std::log(x);
        EXPECT_TRUE(SameBits(__wrap_log(x), expected) || (std::isnan(expected) && std::isnan(__wrap_log(x))));
    }
    const std::pair<double, double> powers[] = {{2.0, 10.0}, {10.0, -2.0}, {0.5, 0.5}, {-2.0, 3.0},      {-2.0, 0.5},
                                                {0.0, -1.0}, {1.0, nan},   {nan, 0.0}, {infinity, -1.0}, {9.81, 1.5}};
    for (const auto& [base, exponent] : powers) {
        SCOPED_TRACE(testing::Message() << base << " ^ " << exponent);
        const double expected = std::pow(base, exponent);
        const double got = __wrap_pow(base, exponent);
        EXPECT_TRUE(SameBits(got, expected) || (std::isnan(expected) && std::isnan(got)));
    }
}

}  // namespace
