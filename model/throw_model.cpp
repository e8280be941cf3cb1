// SPDX-License-Identifier: GPL-3.0-or-later
// Throw model of the lab: the step arithmetic of a flight; the profiles and launch angles come from the table of
// the lab's angles.
#include "model/throw_model.h"

#include "model/lab_angles.h"
#include "model/page_geometry.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace model {

namespace {

// Initial speed of 10 m/s and gravity of 10 m/s²: 10 × sin(angle) is the upward speed [m/s],
// 5 is half the gravity [m/s²].
constexpr double kLaunchSpeed = 10.0;  // [m/s]
constexpr double kHalfGravity = 5.0;   // [m/s²]

std::string DegreesText(int32_t angle)
{
    return std::to_string(angle) + " degrees";
}

}  // namespace

ThrowProfile ProfileForAngle(int32_t angle)
{
    const LabAngle* const found = AngleOfDegrees(angle);
    if (found == nullptr)
        throw std::invalid_argument("no throw profile for " + DegreesText(angle));
    return found->Profile;
}

double ToLaunchAngle(int32_t angle)
{
    const LabAngle* const found = AngleOfDegrees(angle);
    if (found == nullptr)
        throw std::invalid_argument("no launch angle for " + DegreesText(angle));
    return found->LaunchAngle;
}

ThrowStep ComputeThrowStep(const ThrowProfile& profile, double launchAngle, int32_t i, double t, TracePoint previous)
{
    const double height = std::sin(launchAngle) * (kLaunchSpeed * t) - (kHalfGravity * t) * t;  // [m]
    // Default rounding mode: nearest, an exact half to the even neighbour.
    const auto stepHeight = static_cast<int32_t>(std::nearbyint(profile.HeightScale * height));  // [px]
    return ThrowStep{
        .Index = i,
        .Time = t,
        .StepHeight = stepHeight,
        .BallLeft = i + kLaunchBallLeft,
        .BallTop = kLaunchBallTop - stepHeight,
        .TraceFrom = previous,
        .TraceTo = TracePoint{i, profile.Baseline - stepHeight},
    };
}

ThrowFlight::ThrowFlight(int32_t angle) : m_profile(ProfileForAngle(angle)), m_launchAngle(ToLaunchAngle(angle)) {}

ThrowFlight::Iterator::Iterator(const ThrowProfile& profile, double launchAngle)
    : m_profile(profile)
    , m_launchAngle(launchAngle)
    , m_step(ComputeThrowStep(profile, launchAngle, 0, 0.0, TracePoint{0, profile.Baseline}))
{}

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
