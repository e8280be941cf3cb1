// Throw model of the lab: profiles, launch angles and the step arithmetic of a flight.
#include "model/throw_model.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace model {

namespace {

// Initial speed of 10 m/s and gravity of 10 m/s²: 10 × sin(angle) is the upward speed [m/s],
// 5 is half the gravity [m/s²].
constexpr double kLaunchSpeed = 10.0;   // [m/s]
constexpr double kHalfGravity = 5.0;    // [m/s²]

// The ball picture is 10 × 10 px; its middle lies on the trace point, 5 px right of and below its corner.
constexpr int32_t kBallLeftOffset = 95;   // [px] page column of the ball's Left at step 0
constexpr int32_t kLaunchBallTop = 575;   // [px] page row of the ball's Top at height 0

std::string DegreesText(int32_t angle)
{
    return std::to_string(angle) + " degrees";
}

}  // namespace

ThrowProfile ProfileForAngle(int32_t angle)
{
    // The time steps make the ball cover exactly its range in pixels; the scales and baselines are the
    // lab's own calibration of each chart and are kept as they are.
    switch (angle) {
    case 15: return {0.00103, 108, 500, 501};
    case 30: return {0.001177, 102, 500, 851};
    case 45: return {0.001412, 100, 500, 1001};
    case 60: return {0.002038, 100, 501, 851};
    case 75: return {0.003864, 100, 502, 501};
    default: throw std::invalid_argument("no throw profile for " + DegreesText(angle));
    }
}

double ToLaunchAngle(int32_t angle)
{
    // Correctly rounded π × angle / 180; the plain product angle * M_PI / 180 is one bit off for 15, 30, 60.
    switch (angle) {
    case 15: return 0.26179938779914946;
    case 30: return 0.5235987755982989;
    case 45: return 0.7853981633974483;
    case 60: return 1.0471975511965979;
    case 75: return 1.3089969389957472;
    default: throw std::invalid_argument("no launch angle for " + DegreesText(angle));
    }
}

ThrowStep ComputeThrowStep(const ThrowProfile& profile, double launchAngle, int32_t i, double t,
                           TracePoint previous)
{
    const double height = std::sin(launchAngle) * (kLaunchSpeed * t) - (kHalfGravity * t) * t;  // [m]
    // Default rounding mode: nearest, an exact half to the even neighbour.
    const auto stepHeight = static_cast<int32_t>(std::nearbyint(profile.HeightScale * height));  // [px]
    return ThrowStep{
        .Index = i,
        .Time = t,
        .StepHeight = stepHeight,
        .BallLeft = i + kBallLeftOffset,
        .BallTop = kLaunchBallTop - stepHeight,
        .TraceFrom = previous,
        .TraceTo = TracePoint{i, profile.Baseline - stepHeight},
    };
}

ThrowFlight::ThrowFlight(int32_t angle)
    : m_profile(ProfileForAngle(angle))
    , m_launchAngle(ToLaunchAngle(angle))
{
}

ThrowFlight::Iterator::Iterator(const ThrowProfile& profile, double launchAngle)
    : m_profile(profile)
    , m_launchAngle(launchAngle)
    , m_step(ComputeThrowStep(profile, launchAngle, 0, 0.0, TracePoint{0, profile.Baseline}))
{
}

ThrowFlight::Iterator& ThrowFlight::Iterator::operator++()
{
    const int32_t next = m_step.Index + 1;
    if (next >= m_profile.StepCount) {
        m_step.Index = next;  // past the last step: equal to the sentinel
        return *this;
    }
    // The flight time is accumulated, not multiplied out, so each step adds exactly one TimeStep.
    m_step = ComputeThrowStep(m_profile, m_launchAngle, next, m_step.Time + m_profile.TimeStep, m_step.TraceTo);
    return *this;
}

}  // namespace model
