// SPDX-License-Identifier: GPL-3.0-or-later
// The watcher on Windows: a second process of the lab's own executable that gives the display back when the lab
// cannot (killed, crashed). A mode set with ChangeDisplaySettingsA and flags 0 stays after the process that set it
// has gone, so the lab starts the watcher just before its display switch with the mode saved at start, and sends
// it the mode its switch left, read back from the system. When the lab says it has restored the display, the
// watcher ends and touches nothing; when the lab's process ends without that word, the watcher requests the
// saved size, provided the display is still in the mode the lab left (someone who changed it since keeps their
// change).
//
// The watcher's role is given by the lab alone, never by a command line: an environment entry names two handles
// the lab let the watcher inherit, a pipe and a handle to the lab's own process, and a start whose entry does
// not name a pipe and a process of this same executable (live, or ended while the watcher was starting) is an
// ordinary start of the lab.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit::windows {

// The primary display's mode as the watcher compares it: size, colour depth and refresh rate.
struct DisplayMode {
    std::uint32_t Width = 0;      // [px]
    std::uint32_t Height = 0;     // [px]
    std::uint32_t BitsPerPel = 0;
    std::uint32_t Frequency = 0;  // [Hz]

    // The mode now, from EnumDisplaySettingsA; nothing when the system does not say.
    static std::optional<DisplayMode> Current();

    std::string ToRecord() const;
    static std::optional<DisplayMode> FromRecord(std::string_view record);

    bool operator==(const DisplayMode&) const = default;
};

// Writes the line on the process's standard error, where it has one.
void ReportOnStandardError(std::string_view line);

class DisplayWatcher {
public:
    // Starts the watcher with the mode to give back; a watcher that could not be started watches nothing, and
    // the lab runs on without it. Only an executable that answers the watcher's role at its start
    // (RunDisplayWatcherIfStartedAsOne) starts one.
    explicit DisplayWatcher(const DisplayMode& saved);
    // Without a Dismiss first, the watcher takes the end as the lab's failure.
    ~DisplayWatcher();
    DisplayWatcher(const DisplayWatcher&) = delete;
    DisplayWatcher& operator=(const DisplayWatcher&) = delete;

    // The mode the lab has left the display in, read back from the system: what the watcher guards from now on.
    void Arm(const DisplayMode& switched);
    // The lab has restored the display: the watcher ends without touching it, and is waited for.
    void Dismiss();

private:
    void Send(const std::string& message);

    // Windows HANDLEs, kept out of this header so that its users need not see <windows.h>.
    void* pipe_ = nullptr;     // the lab's end, written to
    void* process_ = nullptr;  // the watcher's process
};

}  // namespace toolkit::windows
