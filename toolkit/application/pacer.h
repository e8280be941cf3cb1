// SPDX-License-Identifier: GPL-3.0-or-later
// Real-time pacing of a run of steps that one handler shows, such as a flight: each step no earlier than its
// own time after the start, on a clock that stands still while the run is held up (a modal message box opened
// between two steps, a long handler, the process stopped), so that after a hold the remaining steps keep their
// own pace instead of racing to catch up. Every step is still drawn, in order; the steps that fall due within
// one display frame are put on the screen together, with one repaint.
#pragma once

#include "toolkit/application/repaint_hold.h"

#include <chrono>

namespace toolkit {

class TPacer {
public:
    // The clock starts at 0 now.
    TPacer();

    // Returns once `time` has passed on the clock, handling events meanwhile without spinning; at once while
    // the application's pacing is off. What the steps before drew is on the screen before the wait; from the
    // return until the next wait, or the pacer's end, the message pump handles events but holds back repaints.
    void WaitUntil(std::chrono::duration<double> time);  // [s]

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration held_{};  // how long the run has been held up so far
    TRepaintHold repaints_;                       // of the steps due in the frame under way; shown when the pacer ends
};

}  // namespace toolkit
