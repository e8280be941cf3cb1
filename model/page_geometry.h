// SPDX-License-Identifier: GPL-3.0-or-later
// Where the parts of the experiment page lie, in the page's frame [px]: the facts that the window's definition,
// its handlers and the model's pixel arithmetic share. Standard library only.
#pragma once

#include <cstdint>

namespace model {

inline constexpr int32_t kPageWidth = 1385;  // [px] of a shown page
inline constexpr int32_t kPageHeight = 850;  // [px]

// The trace overlay over the chart; its bottom-left corner is the chart's origin.
inline constexpr int32_t kOverlayLeft = 100;               // [px]
inline constexpr int32_t kOverlayTop = 80;                 // [px]
inline constexpr int32_t kOverlayWidth = 1000;             // [px]
inline constexpr int32_t kOverlayHeight = 500;             // [px]
inline constexpr int32_t kChartOriginLeft = kOverlayLeft;  // [px] column of the range ruler's 0 m tick

// The ball picture (10 × 10 px) before a throw, and at the first step of a flight, its middle on the trace.
inline constexpr int32_t kBallRestLeft = 96;             // [px]
inline constexpr int32_t kBallRestTop = 575;             // [px]
inline constexpr int32_t kLaunchBallLeft = 95;           // [px]
inline constexpr int32_t kLaunchBallTop = kBallRestTop;  // [px] at height 0

}  // namespace model
