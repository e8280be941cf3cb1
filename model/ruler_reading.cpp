// SPDX-License-Identifier: GPL-3.0-or-later
// The range ruler's reading under the ball.
#include "model/ruler_reading.h"

#include "model/page_geometry.h"

namespace model {

namespace {

constexpr int32_t kBallMiddleOffset = 5;  // [px] from the ball picture's Left to its middle column
constexpr int32_t kPixelsPerTick = 10;    // [px]: one tick is a tenth of a metre
constexpr int32_t kTicksPerMetre = 10;

}  // namespace

std::string RangeOnRuler(int32_t ballLeft)
{
    const int32_t fromOrigin = ballLeft + kBallMiddleOffset - kChartOriginLeft;  // [px]
    // The nearest tick; a middle exactly between two ticks reads as the one farther from the origin.
    const int32_t ticks = (fromOrigin + kPixelsPerTick / 2) / kPixelsPerTick;
    std::string text = std::to_string(ticks / kTicksPerMetre);
    if (ticks % kTicksPerMetre != 0) {
        text += ',';
        text += std::to_string(ticks % kTicksPerMetre);
    }
    return text;
}

}  // namespace model
