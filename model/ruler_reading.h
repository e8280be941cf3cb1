// SPDX-License-Identifier: GPL-3.0-or-later
// Where the ball lies on the experiment page's range ruler, read the way a pupil reads it off the ruler: the
// tick under the ball's middle, in metres with a decimal comma. Standard library only; texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace model {

// The ruler figure [m] under a ball picture whose Left on the experiment page is ballLeft [px], 95 or more (no
// step puts the ball further left): to the ruler's tenth of a metre (one tick per 10 px), written with a
// decimal comma and without a trailing ",0" ("8,5", "10").
std::string RangeOnRuler(int32_t ballLeft);

}  // namespace model
