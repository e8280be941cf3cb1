// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/platform/x11_display_plan.h"

#include "toolkit/platform/display_watch_protocol.h"

#include <algorithm>

namespace toolkit::x11 {

// With CRTCs the size goes into the plan unchecked: where WithPrimaryMode finds no such mode,
// Crtcs is empty and ScreenSize still holds the request. Without CRTCs, a size missing from the
// captured list leaves both members empty.
DisplayPlan PlanSwitch(const DisplayConfiguration& captured, int width, int height)
{
    if (!captured.HasCrtcs) {
        const bool listed = std::any_of(captured.ScreenSizes.begin(), captured.ScreenSizes.end(),
                                        [&](const DisplaySize& size) { return size.Width == width && size.Height == height; });
        return {std::nullopt, listed ? std::optional<DisplaySize>(DisplaySize{width, height}) : std::nullopt};
    }
    // RandR 1.3 servers list the primary output's modes as the screen's sizes; the size switch looks its size
    // up itself.
    return {captured.WithPrimaryMode(width, height), DisplaySize{width, height}};
}

DisplayPlan PlanGiveBack(const DisplayConfiguration& saved, const DisplayConfiguration& current)
{
    if (!saved.HasCrtcs) {
        return {std::nullopt, DisplaySize{saved.Width, saved.Height}};
    }
    // What is unplugged is judged by the current capture, not the saved one: if the saved CRTCs
    // showed outputs 65 and 66 and 66 is now unplugged, only 66 is taken off. The fallback size is
    // read from the saved display before that removal.
    return {saved.WithoutOutputs(current.UnpluggedOf(saved)), saved.PrimarySize()};
}

bool StillAsLeft(const DisplayConfiguration& current, const DisplayConfiguration& left)
{
    const std::vector<unsigned long> unplugged = current.UnpluggedOf(left);
    if (unplugged.empty() || !current.HasCrtcs || !left.HasCrtcs) {
        return current == left;
    }
    // Both sides are stripped alike, since an unplugged output may still sit on its CRTC in one
    // configuration and be gone from the other.
    const DisplayConfiguration now = current.WithoutOutputs(unplugged);
    const DisplayConfiguration then = left.WithoutOutputs(unplugged);
    return now.PrimaryOutput == then.PrimaryOutput && now.Crtcs == then.Crtcs;
}

std::optional<DisplayPlan> PlanAfterBreak(const std::optional<DisplayConfiguration>& saved,
                                          const std::optional<DisplayConfiguration>& switched,
                                          const DisplayConfiguration& current)
{
    if (!watch::GiveBackAfterBreak(saved, switched, current, StillAsLeft)) {
        return std::nullopt;
    }
    // Dereferencing saved relies on GiveBackAfterBreak having refused an empty one.
    return PlanGiveBack(*saved, current);
}

}  // namespace toolkit::x11
