// Real-time pacing of a run of steps that one handler shows, such as a flight: each step no earlier than its
// own time after the start, on a clock that stands still while the run is held up (a modal message box opened
// between two steps, a long handler, the process stopped), so that after a hold the remaining steps keep their
// own pace instead of racing to catch up. Every step is still shown, in order.
#pragma once

#include <chrono>

namespace toolkit {

class TPacer {
public:
    // The clock starts at 0 now.
    TPacer();

    // Returns once `time` has passed on the clock, handling events meanwhile without spinning; at once while
    // the application's pacing is off.
    void WaitUntil(std::chrono::duration<double> time);  // [s]

private:
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::duration held_{};  // how long the run has been held up so far
};

}  // namespace toolkit
