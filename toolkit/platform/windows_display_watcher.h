// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher on Windows: a second process of the lab's own executable that gives the display back when the lab
// cannot (killed, crashed). A mode set with ChangeDisplaySettingsA and flags 0 stays after the process that set it
// has gone, so the lab starts the watcher just before its display switch and tells it the size saved at start
// and the size it is switching to. When the lab says it has restored the display, the watcher ends and touches
// nothing; when the lab's process ends without that word, the watcher requests the saved size, provided the
// display still has the size the lab switched it to (someone who changed it since keeps their change).
//
// The watcher's role is given by the lab alone, never by a command line: an environment entry names two handles
// the lab let the watcher inherit, a pipe and a handle to the lab's own process, and a start whose entry does
// not name a live process of this same executable is an ordinary start of the lab.
#pragma once

#include <cstdint>

namespace toolkit::windows {

// Where the lab started this process as its watcher, watches and ends the process with exit code 0; otherwise
// returns at once. Called before anything else of the program's start.
void RunDisplayWatcherIfStartedAsOne();

class DisplayWatcher {
public:
    // Starts the watcher with the size [px] saved at start and the size [px] the lab is about to switch to; a
    // watcher that could not be started watches nothing, and the lab runs on without it.
    DisplayWatcher(std::uint16_t savedWidth, std::uint16_t savedHeight, std::uint16_t switchedWidth,
                   std::uint16_t switchedHeight);
    // Without a Dismiss first, the watcher takes the end as the lab's failure.
    ~DisplayWatcher();
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

    // The lab has restored the display: the watcher ends without touching it, and is waited for.
    void Dismiss();

private:
    // Windows HANDLEs, kept out of this header so that its users need not see <windows.h>.
    void* pipe_ = nullptr;     // the lab's end, written to
    void* process_ = nullptr;  // the watcher's process
};

}  // namespace toolkit::windows
