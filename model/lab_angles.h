// SPDX-License-Identifier: GPL-3.0-or-later
// The launch angles of the lab, one row each: everything the model and the window know of an angle. A new
// angle is a new row here, with its arrow picture (tools/asset_generator.cpp) and its arrow on the form.
// Standard library only; texts are UTF-8.
#pragma once

#include "model/throw_model.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace model {

struct LabAngle {
    int32_t Degrees;                 // [deg]
    ThrowProfile Profile;            // the flight's constants at this angle
    double LaunchAngle;              // [rad], correctly rounded π × Degrees / 180
    std::string_view ExpectedRange;  // [m] where the ball comes to rest, as read off the ruler, decimal comma
};

// In the order of the angle choice's items. The time steps make the ball cover exactly its range in pixels;
// the scales and baselines are the lab's own calibration of each chart and are kept as they are. The plain
// product Degrees * M_PI / 180 is one bit off the launch angle for 15, 30 and 60.
inline constexpr std::array<LabAngle, 5> kLabAngles{{
    {15, {0.00103, 108, 500, 501}, 0.26179938779914946, "5"},
    {30, {0.001177, 102, 500, 851}, 0.5235987755982989, "8,5"},
    {45, {0.001412, 100, 500, 1001}, 0.7853981633974483, "10"},
    {60, {0.002038, 100, 501, 851}, 1.0471975511965979, "8,5"},
    {75, {0.003864, 100, 502, 501}, 1.3089969389957472, "5"},
}};

// The angle of the angle choice's item itemIndex, or nullptr outside 0 … kLabAngles.size() − 1 (−1: none chosen).
const LabAngle* AngleOfItem(int32_t itemIndex);

// The angle of `degrees` [deg], or nullptr when the lab has no such angle.
const LabAngle* AngleOfDegrees(int32_t degrees);

}  // namespace model
