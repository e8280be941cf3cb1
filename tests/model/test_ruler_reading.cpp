// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the range ruler's reading under the ball: where each of the five flights leaves the ball reads as
// the range the check accepts, and positions between ticks read as the nearest tick.
#include "model/answer_check.h"
#include "model/lab_angles.h"
#include "model/ruler_reading.h"
#include "model/throw_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using model::RangeOnRuler;

TEST(RangeOnRuler, whereEachFlightEndsReadsAsTheAcceptedRange)
{
    for (int32_t index = 0; index < static_cast<int32_t>(model::kLabAngles.size()); ++index) {
        const int32_t degrees = model::AngleOfItem(index)->Degrees;
        int32_t lastLeft = 0;  // [px]
        for (const model::ThrowStep& step : model::ThrowFlight(degrees))
            lastLeft = step.BallLeft;
        EXPECT_EQ(RangeOnRuler(lastLeft), std::string(model::ExpectedRange(index))) << degrees << " degrees";
    }
}

TEST(RangeOnRuler, readsTheTickNearestTheBallsMiddle)
{
    const struct {
        int32_t BallLeft;  // [px]
        const char* Reading;
    } rows[] = {
        {96, "0"},                                  // at rest: the middle one pixel right of the origin
        {95, "0"},                                  // step 0: the middle on the origin
        {195, "1"},                                 // a whole metre
        {945, "8,5"},  {1095, "10"}, {944, "8,5"},  // 4 px short of the tick
        {949, "8,5"},                               // 4 px past it
        {950, "8,6"},                               // exactly between two ticks: the farther one
        {1040, "9,5"}, {105, "0,1"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RangeOnRuler(row.BallLeft), row.Reading) << "ball Left " << row.BallLeft;
}

}  // namespace
