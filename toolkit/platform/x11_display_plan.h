// SPDX-License-Identifier: GPL-3.0-or-later
// What the X11 display backend and its watcher do, computed from captured configurations alone: the way a
// switch goes (CRTCs, or RandR 1.1's screen size where the CRTCs cannot, or after the server refused them),
// the way the display is given back, and whether the watcher gives it back once the lab has died.
#pragma once

#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/x11_display_configuration.h"

#include <optional>

namespace toolkit::x11 {

struct DisplayPlan {
    // Tried first: the CRTCs set to this configuration.
    std::optional<DisplayConfiguration> Crtcs;
    // RandR 1.1's size switch, which turns every output but the primary one off: where there is no CRTC plan,
    // or the server refused it. Nothing when the server's size list is known to lack this size.
    std::optional<DisplaySize> ScreenSize;
};

// The lab's switch to width × height from the display as captured before it.
DisplayPlan PlanSwitch(const DisplayConfiguration& captured, int width, int height);

// The saved display given back, from the display as it is now: outputs unplugged since are left out, so that
// the rest can still come back.
DisplayPlan PlanGiveBack(const DisplayConfiguration& saved, const DisplayConfiguration& current);

// Whether `current` is the display the lab left (`left`), outputs unplugged since aside: a CRTC that shows
// only such outputs, lit or dark, and the screen's size that follows from them do not count.
bool StillAsLeft(const DisplayConfiguration& current, const DisplayConfiguration& left);

// The watcher's decision once the pipe broke without the word "restored", from the records it was sent and
// the display as it reads it now: the plan to give the saved display back, or nothing to leave it alone.
std::optional<DisplayPlan> PlanAfterBreak(const std::optional<DisplayConfiguration>& saved,
                                          const std::optional<DisplayConfiguration>& switched,
                                          const DisplayConfiguration& current);

// Carries the plan out on the server, from `current`, the configuration captured a moment ago: the CRTCs, and
// where the server refused them the size switch, after the CRTCs were set back to `current` where
// `undoRefused`. Waits for the server to have done it. On the server, unlike the rest of this file.
void CarryOut(_XDisplay* display, const DisplayPlan& plan, const DisplayConfiguration& current, bool undoRefused);

}  // namespace toolkit::x11
