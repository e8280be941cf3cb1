// SPDX-License-Identifier: GPL-3.0-or-later
// TPacer on the application's WaitUntil, waking on a grid of display frames.
#include "toolkit/application/pacer.h"

#include "toolkit/application/application.h"

namespace toolkit {

namespace {

using Clock = std::chrono::steady_clock;

// About one frame of a 60 Hz display. Waking up costs more than a step's paint, and a display could not show
// apart the steps that fall due within one frame anyway: the pacer wakes on a grid of frames, then draws those
// steps one after the other and repaints the window once for all of them.
constexpr Clock::duration kFrame = std::chrono::milliseconds(16);

Clock::time_point NextFrame(Clock::time_point moment)
{
    return moment + (kFrame - moment.time_since_epoch() % kFrame) % kFrame;
}

}  // namespace

TPacer::TPacer() : start_(Clock::now()) {}

void TPacer::WaitUntil(std::chrono::duration<double> time)
{
    const Clock::time_point now = Clock::now();
    Clock::time_point due = start_ + held_ + std::chrono::duration_cast<Clock::duration>(time);
    // A step that is not yet due waits for the first frame at or after its time; one that finds itself more than
    // a frame later than that was held up, and the clock stood still meanwhile: it is due now.
    if (now - NextFrame(due) > kFrame) {
        held_ += now - due;
        due = now;
    }
    if (!Application.Pacing())
        return;
    if (due > now) {
        repaints_.Show();
        Application.WaitUntil(NextFrame(due));
    }
    repaints_.Hold();
}

}  // namespace toolkit
