// SPDX-License-Identifier: GPL-3.0-or-later
// The launch angles of the lab: lookups in the table.
#include "model/lab_angles.h"

#include <algorithm>

namespace model {

const LabAngle* AngleOfItem(int32_t itemIndex)
{
    if (itemIndex < 0 || itemIndex >= static_cast<int32_t>(kLabAngles.size()))
        return nullptr;
    return &kLabAngles[static_cast<std::size_t>(itemIndex)];
}

const LabAngle* AngleOfDegrees(int32_t degrees)
{
    const auto found = std::find_if(kLabAngles.begin(), kLabAngles.end(),
                                    [degrees](const LabAngle& angle) { return angle.Degrees == degrees; });
    return found == kLabAngles.end() ? nullptr : &*found;
}

}  // namespace model
