// SPDX-License-Identifier: GPL-3.0-or-later
// Throw model of the lab: the constants of each launch angle and the flight of the ball, step by step,
// as integer positions of the ball picture and of the trace segments. Standard library only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace model {

// Constants of one launch angle. One step moves the ball one pixel to the right.
struct ThrowProfile {
    double TimeStep;      // flight time added per step [s]
    int32_t HeightScale;  // pixels per metre applied to the height [px/m]
    int32_t Baseline;     // overlay row to which height 0 is drawn [px]
    int32_t StepCount;    // number of steps of the flight
};

// A point of the trace overlay: column and row [px].
struct TracePoint {
    int32_t X;  // [px]
    int32_t Y;  // [px]

    bool operator==(const TracePoint&) const = default;
};

// Outcome of one step of a flight.
struct ThrowStep {
    int32_t Index;         // step index, 0 … StepCount − 1
    double Time;           // flight time since launch [s]
    int32_t StepHeight;    // height of the ball above the launch point, rounded [px]
    int32_t BallLeft;      // ball picture's Left on the experiment page [px]
    int32_t BallTop;       // ball picture's Top on the experiment page [px]
    TracePoint TraceFrom;  // start of this step's trace segment, overlay frame [px]
    TracePoint TraceTo;    // end of this step's trace segment, overlay frame [px]
};

// The profile of a launch angle [deg] of the lab's (model/lab_angles.h: 15, 30, 45, 60 or 75); any other angle
// throws std::invalid_argument.
ThrowProfile ProfileForAngle(int32_t angle);

// The launch angle [rad] of an angle [deg] of the lab's (15, 30, 45, 60 or 75), the double nearest to
// π × angle / 180; any other angle throws std::invalid_argument.
double ToLaunchAngle(int32_t angle);

// Step i at flight time t [s]; previous is the end of the preceding step's trace segment.
ThrowStep ComputeThrowStep(const ThrowProfile& profile, double launchAngle, int32_t i, double t, TracePoint previous);

// The steps of one throw, in order. Each step is computed only when the iteration reaches it, so the caller
// can move the ball, draw the segment and let the window repaint before the next one exists.
class ThrowFlight {
public:
    struct Sentinel {};

    class Iterator {
    public:
        using iterator_concept = std::input_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = ThrowStep;
        using difference_type = std::ptrdiff_t;
        using reference = const ThrowStep&;
        using pointer = const ThrowStep*;

        Iterator() = default;

        reference operator*() const { return m_step; }
        pointer operator->() const { return &m_step; }
        Iterator& operator++();
        void operator++(int) { ++*this; }

        friend bool operator==(const Iterator& it, Sentinel) { return it.m_step.Index >= it.m_profile.StepCount; }

    private:
        friend class ThrowFlight;
        Iterator(const ThrowProfile& profile, double launchAngle);

        ThrowProfile m_profile{};
        double m_launchAngle = 0.0;  // [rad]
        ThrowStep m_step{};
    };

    explicit ThrowFlight(int32_t angle);

    // Starts a flight at step 0; every call starts afresh and leaves other iterations alone.
    Iterator begin() const { return Iterator(m_profile, m_launchAngle); }
    Sentinel end() const { return {}; }

    const ThrowProfile& Profile() const { return m_profile; }
    double LaunchAngle() const { return m_launchAngle; }  // [rad]

private:
    ThrowProfile m_profile;
    double m_launchAngle;  // [rad]
};

}  // namespace model
