// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the throw model: the five profiles, every step of every flight against an extended-precision
// computation, the telling steps of each flight, the flight as a lazy sequence, and refused angles.
#include "model/answer_check.h"
#include "model/throw_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <ranges>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {

// The flights are checked against values that do not come from the model: constants repeated in
// kProfiles, heights worked out in long double, and hand-listed steps in kEdges and kCloseCalls.
// WholeFlight runs a ThrowFlight to its end and gives the steps as a vector, which the tests index
// by step number. Further tests call ComputeThrowStep directly for exact halves, stop or
// interleave iterations to show that each keeps its own state, and try angles that the lab does
// not have. A changed constant in the lab's table therefore needs its rows here changed as well.
void PrintTo(const TracePoint& point, std::ostream* os)
{
    *os << "(" << point.X << ", " << point.Y << ")";
}

}  // namespace model

namespace {

using model::ComputeThrowStep;
using model::ProfileForAngle;
using model::ThrowFlight;
using model::ThrowProfile;
using model::ThrowStep;
using model::ToLaunchAngle;
using model::TracePoint;

// Holds only while the iterator keeps its nested types, its default constructor and both
// increments; a postfix increment that returns void is enough for an input iterator.
static_assert(std::input_iterator<ThrowFlight::Iterator>);
static_assert(std::sentinel_for<ThrowFlight::Sentinel, ThrowFlight::Iterator>);
static_assert(std::ranges::input_range<ThrowFlight>);
// Needs begin() and end() to be const. The tests below keep their flights const and iterate over
// them.
static_assert(std::ranges::input_range<const ThrowFlight>);

// The L suffix matters: without it the literal would be rounded to double first, and the reference
// would be no more precise than the model.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

struct ProfileRow {
    int32_t Angle;        // [deg]
    double TimeStep;      // [s]
    int32_t HeightScale;  // [px/m]
    int32_t Baseline;     // [px]
    // Step 0 counts too: 501 steps end at index 500, which is 5 m at 100 px per metre.
    int32_t StepCount;
    double LaunchAngle;  // [rad]
};

void PrintTo(const ProfileRow& row, std::ostream* os)
{
    *os << row.Angle << " degrees";
}

// These repeat the values of kLabAngles instead of reading them, so a constant changed in only one
// of the two places makes a test fail.
const ProfileRow kProfiles[] = {
    {15, 0.00103, 108, 500, 501, 0.26179938779914946},  {30, 0.001177, 102, 500, 851, 0.5235987755982989},
    {45, 0.001412, 100, 500, 1001, 0.7853981633974483}, {60, 0.002038, 100, 501, 851, 1.0471975511965979},
    {75, 0.003864, 100, 502, 501, 1.3089969389957472},
};

// HeightScale × h of step i, worked out apart from the model: extended precision, the time multiplied out
// instead of accumulated, and the launch angle taken from π in extended precision [px].
long double ReferenceScaledHeight(const ProfileRow& row, int32_t i)
{
    // TimeStep is widened from its double, not written again as a long double literal, so the
    // model and the reference use exactly the same step length.
    const long double t = static_cast<long double>(i) * static_cast<long double>(row.TimeStep);
    const long double angle = kPi * row.Angle / 180.0L;
    return row.HeightScale * (10.0L * std::sin(angle) * t - 5.0L * t * t);
}

int32_t RoundHalfToEven(long double x)
{
    const long double below = std::floor(x);
    const long double fraction = x - below;
    // fmod keeps the sign of its first argument, so an odd negative floor gives −1. The test is
    // therefore against 0 and not for 1.
    const bool up = fraction > 0.5L || (fraction == 0.5L && std::fmod(below, 2.0L) != 0.0L);
    return static_cast<int32_t>(up ? below + 1.0L : below);
}

std::vector<ThrowStep> WholeFlight(int32_t angle)
{
    // The steps are copied because the iterator hands out a reference to its one stored step,
    // which the next increment overwrites.
    std::vector<ThrowStep> steps;
    for (const ThrowStep& step : ThrowFlight(angle))
        steps.push_back(step);
    return steps;
}

// The chart reading of an overlay column: 100 px per metre, decimal comma, no trailing zeros [m].
std::string MetresText(int32_t column)
{
    // One column is a hundredth of a metre: 1000 gives "10", 850 gives "8,5" and 805 would give
    // "8,05", its tenths digit written even when it is 0. The column must not be negative.
    std::string text = std::to_string(column / 100);
    int32_t hundredths = column % 100;
    if (hundredths != 0) {
        text += ',';
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------------------

class ProfileTest : public testing::TestWithParam<ProfileRow> {};

TEST_P(ProfileTest, ProfileAndLaunchAngleAreTheTableValues)
{
    const ProfileRow& row = GetParam();
    const ThrowProfile profile = ProfileForAngle(row.Angle);
    // The doubles are compared exactly, here and below, because they are handed through from the
    // table and not computed.
    EXPECT_EQ(profile.TimeStep, row.TimeStep);
    EXPECT_EQ(profile.HeightScale, row.HeightScale);
    EXPECT_EQ(profile.Baseline, row.Baseline);
    EXPECT_EQ(profile.StepCount, row.StepCount);

    EXPECT_EQ(ToLaunchAngle(row.Angle), row.LaunchAngle);
    // This needs a long double wider than double. The product is then rounded to double only at
    // the end, which gives the nearest double.
    EXPECT_EQ(ToLaunchAngle(row.Angle), static_cast<double>(kPi * row.Angle / 180.0L))
        << "not the double nearest to pi * angle / 180";

    const ThrowFlight flight(row.Angle);
    EXPECT_EQ(flight.Profile().TimeStep, row.TimeStep);
    EXPECT_EQ(flight.Profile().HeightScale, row.HeightScale);
    EXPECT_EQ(flight.Profile().Baseline, row.Baseline);
    EXPECT_EQ(flight.Profile().StepCount, row.StepCount);
    EXPECT_EQ(flight.LaunchAngle(), row.LaunchAngle);
}

TEST_P(ProfileTest, EveryStepAgreesWithExtendedPrecision)
{
    const ProfileRow& row = GetParam();
    const std::vector<ThrowStep> steps = WholeFlight(row.Angle);
    // An assertion and not an expectation, since the loop below indexes the vector up to StepCount
    // − 1.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(row.StepCount));

    double accumulated = 0.0;  // [s]
    TracePoint previous{0, row.Baseline};
    for (int32_t i = 0; i < row.StepCount; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        const ThrowStep& step = steps[static_cast<std::size_t>(i)];
        // The closest of the listed cases is step 834 at 60 degrees, 27.5000032, which lies 3.2e-6
        // from the half and so just clears the limit of 3e-6. New constants can bring a step
        // nearer and stop the test here.
        const long double scaled = ReferenceScaledHeight(row, i);
        // Far enough from a half that any precision of double or better gives the same rounding.
        ASSERT_GE(std::fabs(scaled - std::floor(scaled) - 0.5L), 3e-6L);
        const int32_t height = RoundHalfToEven(scaled);

        EXPECT_EQ(step.Index, i);
        // Equal to the last bit, because accumulated is summed in double just as the iterator does
        // it. The next check bounds how far that sum drifts from the plain product i × TimeStep.
        EXPECT_EQ(step.Time, accumulated);
        EXPECT_NEAR(step.Time, static_cast<double>(i * static_cast<long double>(row.TimeStep)), 1e-12);
        EXPECT_EQ(step.StepHeight, height);
        EXPECT_GE(step.StepHeight, 0);
        EXPECT_EQ(step.BallLeft, i + 95);
        EXPECT_EQ(step.BallTop, 575 - height);
        // Each segment has to start where the one before ended, or the trace would have gaps. Step
        // 0 starts and ends at (0, Baseline), a segment without length.
        EXPECT_EQ(step.TraceFrom, previous);
        EXPECT_EQ(step.TraceTo, (TracePoint{i, row.Baseline - height}));

        previous = step.TraceTo;
        // Added after the checks, so that step i is compared with a time that holds i additions.
        accumulated += row.TimeStep;
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, ProfileTest, testing::ValuesIn(kProfiles));

// ---------------------------------------------------------------------------------------------------------

struct FlightEdges {
    int32_t Angle;          // [deg]
    int32_t Step1Height;    // [px]
    // TracePoint serves here only as a pair of numbers in the page's frame; it is no point of the
    // overlay.
    TracePoint Step1Ball;   // Left, Top [px]
    TracePoint Step1Trace;  // [px]
    int32_t Step2Height;    // [px]
    int32_t Step10Height;   // [px]
    int32_t Step100Height;  // [px]
    int32_t PeakHeight;     // [px]
    // Rounding to whole pixels makes the top a run of steps: 218 to 285 at 15 degrees, but the
    // single step 250 at 75.
    int32_t PeakFirstStep;
    int32_t PeakLastStep;
    int32_t PeakBallTop;   // [px]
    int32_t PeakTraceRow;  // [px]
    int32_t LastStep;
    // The last step need not be at 0. At 45 degrees the time is 1.412 s and the height about
    // 0.0156 m, which at 100 px per metre is 1.56 and is drawn as 2.
    int32_t LastHeight;    // [px]
    TracePoint LastBall;   // Left, Top [px]
    TracePoint LastTrace;  // [px]
    double FlightTime;     // [s]
};

void PrintTo(const FlightEdges& row, std::ostream* os)
{
    *os << row.Angle << " degrees";
}

// The columns depend on each other: PeakBallTop is 575 − PeakHeight, PeakTraceRow is Baseline −
// PeakHeight and FlightTime is LastStep × TimeStep. For 15 degrees that is 575 − 36 = 539, 500 −
// 36 = 464 and 500 × 0.00103 = 0.515.
const FlightEdges kEdges[] = {
    {15, 0, {96, 575}, {1, 500}, 1, 3, 23, 36, 218, 285, 539, 464, 500, 1, {595, 574}, {500, 499}, 0.515},
    {30, 1, {96, 574}, {1, 499}, 1, 6, 53, 127, 388, 462, 448, 373, 850, 0, {945, 575}, {850, 500}, 1.00045},
    {45, 1, {96, 574}, {1, 499}, 2, 10, 90, 250, 479, 523, 325, 250, 1000, 2, {1095, 573}, {1000, 498}, 1.412},
    {60, 2, {96, 573}, {1, 499}, 4, 17, 156, 375, 410, 440, 200, 126, 850, 0, {945, 575}, {850, 501}, 1.7323},
    {75, 4, {96, 571}, {1, 498}, 7, 37, 299, 467, 250, 250, 108, 35, 500, 0, {595, 575}, {500, 502}, 1.932},
};

class FlightEdgesTest : public testing::TestWithParam<FlightEdges> {};

TEST_P(FlightEdgesTest, LaunchAndEarlySteps)
{
    const FlightEdges& row = GetParam();
    const std::vector<ThrowStep> steps = WholeFlight(row.Angle);
    // Step 100 is read below, so the vector has to hold at least 101 steps.
    ASSERT_GT(steps.size(), 100u);
    const int32_t baseline = ProfileForAngle(row.Angle).Baseline;

    const ThrowStep& first = steps[0];
    EXPECT_EQ(first.Time, 0.0);
    EXPECT_EQ(first.StepHeight, 0);
    EXPECT_EQ((TracePoint{first.BallLeft, first.BallTop}), (TracePoint{95, 575}));
    EXPECT_EQ(first.TraceFrom, (TracePoint{0, baseline}));
    EXPECT_EQ(first.TraceTo, (TracePoint{0, baseline}));

    EXPECT_EQ(steps[1].StepHeight, row.Step1Height);
    EXPECT_EQ((TracePoint{steps[1].BallLeft, steps[1].BallTop}), row.Step1Ball);
    EXPECT_EQ(steps[1].TraceTo, row.Step1Trace);
    EXPECT_EQ(steps[2].StepHeight, row.Step2Height);
    EXPECT_EQ(steps[10].StepHeight, row.Step10Height);
    EXPECT_EQ(steps[100].StepHeight, row.Step100Height);
}

TEST_P(FlightEdgesTest, HighestPointIsOneRunOfSteps)
{
    const FlightEdges& row = GetParam();
    const std::vector<ThrowStep> steps = WholeFlight(row.Angle);
    for (const ThrowStep& step : steps) {
        SCOPED_TRACE("step " + std::to_string(step.Index));
        EXPECT_GE(step.StepHeight, 0);
        if (step.Index >= row.PeakFirstStep && step.Index <= row.PeakLastStep) {
            EXPECT_EQ(step.StepHeight, row.PeakHeight);
            EXPECT_EQ(step.BallTop, row.PeakBallTop);
            EXPECT_EQ(step.TraceTo.Y, row.PeakTraceRow);
        } else {
            // Strictly lower outside the run, so both its first and its last step are pinned and
            // no second peak can go unnoticed.
            EXPECT_LT(step.StepHeight, row.PeakHeight);
        }
    }
}

TEST_P(FlightEdgesTest, BallComesToRestAtTheExpectedRange)
{
    const FlightEdges& row = GetParam();
    const std::vector<ThrowStep> steps = WholeFlight(row.Angle);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(row.LastStep + 1));

    const ThrowStep& last = steps.back();
    EXPECT_EQ(last.Index, row.LastStep);
    EXPECT_EQ(last.StepHeight, row.LastHeight);
    EXPECT_EQ((TracePoint{last.BallLeft, last.BallTop}), row.LastBall);
    EXPECT_EQ(last.TraceTo, row.LastTrace);
    EXPECT_NEAR(last.Time, row.FlightTime, 1e-9);
    // The pupil reads the ball's middle off the ruler, and that reading is what the check accepts.
    EXPECT_EQ(MetresText(last.TraceTo.X), model::ExpectedRange(row.Angle / 15 - 1));
}

INSTANTIATE_TEST_SUITE_P(Angles, FlightEdgesTest, testing::ValuesIn(kEdges));

// ---------------------------------------------------------------------------------------------------------

struct CloseCall {
    int32_t Angle;  // [deg]
    int32_t Step;
    double ScaledHeight;  // HeightScale × h [px]
    // Follows the number of decimals that ScaledHeight is given with.
    double Tolerance;     // [px]
    int32_t StepHeight;   // [px]
};

void PrintTo(const CloseCall& row, std::ostream* os)
{
    *os << row.Angle << " degrees, step " << row.Step;
}

// The first three rows lie within 3e-5 of a half, on either side of it: 127.4999742 goes down to
// 127 and 27.5000032 up to 28. The rows at steps 850 and 500 of the other flights end slightly
// below the launch height and must still give 0, not −1.
const CloseCall kCloseCalls[] = {
    {15, 475, 7.4999915, 1e-6, 7},   {30, 425, 127.4999742, 1e-6, 127}, {60, 834, 27.5000032, 1e-6, 28},
    {45, 500, 249.99939, 5e-6, 250}, {30, 850, -0.2296, 5e-5, 0},       {60, 850, -0.2158, 5e-5, 0},
    {75, 500, -0.1433, 5e-5, 0},
};

class CloseCallTest : public testing::TestWithParam<CloseCall> {};

TEST_P(CloseCallTest, RoundsToTheNearestPixel)
{
    const CloseCall& row = GetParam();
    const ThrowFlight flight(row.Angle);
    const ThrowProfile& profile = flight.Profile();
    auto it = flight.begin();
    // The iterator is stepped from the start so that the time is the accumulated one the flight
    // really uses.
    for (int32_t i = 0; i < row.Step; ++i)
        ++it;
    ASSERT_NE(it, flight.end());
    ASSERT_EQ(it->Index, row.Step);

    const double t = it->Time;
    // The same operations in the same order as in ComputeThrowStep, which shows the value before
    // rounding.
    const double scaled = profile.HeightScale * (std::sin(flight.LaunchAngle()) * (10.0 * t) - (5.0 * t) * t);
    EXPECT_NEAR(scaled, row.ScaledHeight, row.Tolerance);
    EXPECT_EQ(it->StepHeight, row.StepHeight);
    EXPECT_EQ(ComputeThrowStep(profile, flight.LaunchAngle(), row.Step, t, it->TraceFrom).StepHeight, row.StepHeight);
}

INSTANTIATE_TEST_SUITE_P(Steps, CloseCallTest, testing::ValuesIn(kCloseCalls));

// ---------------------------------------------------------------------------------------------------------

// Exact halves, which no step of the five flights comes within 1e-9 of: a made-up profile at t = 0.5 s, where
// level (0 rad) and vertical (π/2 rad, whose sine is exactly 1) launches give heights of exactly −1.25 m and
// 3.75 m. Halves go to the even neighbour, not away from zero.
struct ExactHalf {
    const char* Name;
    double LaunchAngle;   // [rad]
    int32_t HeightScale;  // [px/m]
    double ScaledHeight;  // HeightScale × h [px]
    int32_t StepHeight;   // [px]
};

void PrintTo(const ExactHalf& row, std::ostream* os)
{
    *os << row.Name;
}

// Rounding halves away from zero would give −3, −13 and 23 in the first, third and last row. The
// second row gives −8 under that rule too, but tells apart rounding halves upwards, which would
// give −7.
const ExactHalf kExactHalves[] = {
    {"-2.5 to -2", 0.0, 2, -2.5, -2},
    {"-7.5 to -8", 0.0, 6, -7.5, -8},
    {"-12.5 to -12", 0.0, 10, -12.5, -12},
    {"22.5 to 22", 1.5707963267948966, 6, 22.5, 22},
};

class ExactHalfTest : public testing::TestWithParam<ExactHalf> {};

TEST_P(ExactHalfTest, RoundsToTheEvenNeighbour)
{
    const ExactHalf& row = GetParam();
    constexpr double kTime = 0.5;  // [s]
    // ComputeThrowStep reads only HeightScale and Baseline of the profile; the other two just fill
    // it.
    const ThrowProfile profile{.TimeStep = kTime, .HeightScale = row.HeightScale, .Baseline = 500, .StepCount = 2};
    // Makes sure that the value is an exact half in double. If it were slightly off, the rounding
    // below would pass without trying a tie.
    ASSERT_EQ(row.HeightScale * (std::sin(row.LaunchAngle) * (10.0 * kTime) - (5.0 * kTime) * kTime), row.ScaledHeight);
    const ThrowStep step = ComputeThrowStep(profile, row.LaunchAngle, 1, kTime, TracePoint{0, 500});
    EXPECT_EQ(step.StepHeight, row.StepHeight);
    EXPECT_EQ(step.BallTop, 575 - row.StepHeight);
    EXPECT_EQ(step.TraceTo, (TracePoint{1, 500 - row.StepHeight}));
}

INSTANTIATE_TEST_SUITE_P(Steps, ExactHalfTest, testing::ValuesIn(kExactHalves));

// ---------------------------------------------------------------------------------------------------------

class LazyFlightTest : public testing::TestWithParam<ProfileRow> {};

TEST_P(LazyFlightTest, StoppingEarlyYieldsExactlyTheFirstSteps)
{
    const ProfileRow& row = GetParam();
    const ThrowFlight flight(row.Angle);
    std::vector<ThrowStep> seen;
    for (const ThrowStep& step : flight) {
        seen.push_back(step);
        if (seen.size() == 3)
            break;
    }
    ASSERT_EQ(seen.size(), 3u);

    const ThrowProfile& profile = flight.Profile();
    TracePoint previous{0, row.Baseline};
    double t = 0.0;  // [s]
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        // The expected steps are built by hand from the end of the previous segment and the summed
        // time, the same two things that the iterator carries from step to step.
        const ThrowStep expected = ComputeThrowStep(profile, row.LaunchAngle, i, t, previous);
        const ThrowStep& step = seen[static_cast<std::size_t>(i)];
        EXPECT_EQ(step.Index, expected.Index);
        EXPECT_EQ(step.Time, expected.Time);
        EXPECT_EQ(step.StepHeight, expected.StepHeight);
        EXPECT_EQ(step.BallLeft, expected.BallLeft);
        EXPECT_EQ(step.BallTop, expected.BallTop);
        EXPECT_EQ(step.TraceFrom, previous);
        EXPECT_EQ(step.TraceTo, expected.TraceTo);
        previous = step.TraceTo;
        t += row.TimeStep;
    }

    // The flight also has to work as the source of a range adaptor. EXPECT_EQ evaluates taken++
    // once, so the counter ends at the number of steps seen.
    int32_t taken = 0;
    for (const ThrowStep& step : flight | std::views::take(3))
        EXPECT_EQ(step.Index, taken++);
    EXPECT_EQ(taken, 3);
}

TEST_P(LazyFlightTest, IterationsDoNotShareState)
{
    const ProfileRow& row = GetParam();
    const std::vector<ThrowStep> alone = WholeFlight(row.Angle);
    const ThrowFlight flight(row.Angle);
    // Always a different angle from the row's, and one of the two shortest flights with 501 steps,
    // so that it can finish while the flight under test is still running.
    const int32_t otherAngle = row.Angle == 75 ? 15 : 75;
    const ThrowFlight other(otherAngle);
    const std::vector<ThrowStep> otherAlone = WholeFlight(otherAngle);

    // Two passes over the same flight and one over another flight, advanced in turn.
    auto fast = flight.begin();
    auto slow = flight.begin();
    auto foreign = other.begin();
    std::size_t slowSteps = 0;
    std::size_t foreignSteps = 0;
    for (std::size_t i = 0; fast != flight.end(); ++fast, ++i) {
        EXPECT_EQ(fast->Index, alone[i].Index);
        EXPECT_EQ(fast->StepHeight, alone[i].StepHeight);
        EXPECT_EQ(fast->TraceFrom, alone[i].TraceFrom);
        // The slow pass moves on every second turn: 501 turns have 250 odd values of i, which is
        // the 501 / 2 expected after the loop.
        if (i % 2 == 1) {
            ASSERT_NE(slow, flight.end());
            EXPECT_EQ(slow->Index, alone[slowSteps].Index);
            EXPECT_EQ(slow->TraceFrom, alone[slowSteps].TraceFrom);
            EXPECT_EQ(slow->TraceTo, alone[slowSteps].TraceTo);
            ++slow;
            ++slowSteps;
        }
        if (foreign != other.end()) {
            EXPECT_EQ(foreign->StepHeight, otherAlone[foreignSteps].StepHeight);
            EXPECT_EQ(foreign->TraceTo, otherAlone[foreignSteps].TraceTo);
            ++foreign;
            ++foreignSteps;
        }
    }
    EXPECT_EQ(slowSteps, alone.size() / 2);
    EXPECT_EQ(foreignSteps, otherAlone.size());
    EXPECT_EQ(flight.begin()->Index, 0) << "a new pass starts again at step 0";
}

INSTANTIATE_TEST_SUITE_P(Angles, LazyFlightTest, testing::ValuesIn(kProfiles));

// ---------------------------------------------------------------------------------------------------------

class RefusedAngleTest : public testing::TestWithParam<int32_t> {};

TEST_P(RefusedAngleTest, ThrowsNamingTheAngle)
{
    const int32_t angle = GetParam();
    const std::string named = std::to_string(angle) + " degrees";
    const std::function<void()> calls[] = {
        [&] { ProfileForAngle(angle); },
        [&] { ToLaunchAngle(angle); },
        [&] { ThrowFlight flight(angle); },
    };
    // ADD_FAILURE is reached only when a call returns. An exception of another type is not caught
    // here and fails the test in googletest.
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "accepted " << named;
        } catch (const std::invalid_argument& error) {
            // Only the angle's own wording is fixed, because the text before it differs between
            // the profile and the launch angle.
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
}

// 14, 16 and 76 are direct neighbours of lab angles, and 375 is 15 plus a full turn, so neither
// rounding to the nearest angle nor reducing by 360 may creep in.
INSTANTIATE_TEST_SUITE_P(Angles, RefusedAngleTest, testing::Values(0, 20, -15, 90, 14, 16, 76, 375));

}  // namespace
