// SPDX-License-Identifier: GPL-3.0-or-later
// Tests of the table of the lab's angles: the lookups by item and by degrees, and the angles the choice offers.
#include "model/lab_angles.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using model::AngleOfDegrees;
using model::AngleOfItem;
using model::kLabAngles;

TEST(LabAngles, theChoiceOffersFiveAnglesFifteenDegreesApartInItemOrder)
{
    ASSERT_EQ(kLabAngles.size(), 5u);
    for (int32_t item = 0; item < 5; ++item) {
        const model::LabAngle* const angle = AngleOfItem(item);
        ASSERT_NE(angle, nullptr) << "item " << item;
        EXPECT_EQ(angle, &kLabAngles[static_cast<std::size_t>(item)]);
        EXPECT_EQ(angle->Degrees, 15 * (item + 1)) << "item " << item;
    }
}

TEST(LabAngles, noAngleOutsideTheItems)
{
    for (const int32_t item : {-2, -1, 5, 6})
        EXPECT_EQ(AngleOfItem(item), nullptr) << "item " << item;
}

TEST(LabAngles, eachAngleIsFoundByItsDegreesAndNoOtherIs)
{
    for (const model::LabAngle& angle : kLabAngles)
        EXPECT_EQ(AngleOfDegrees(angle.Degrees), &angle) << angle.Degrees << " degrees";
    for (const int32_t degrees : {0, 14, 16, 90, -15})
        EXPECT_EQ(AngleOfDegrees(degrees), nullptr) << degrees << " degrees";
}

}  // namespace
