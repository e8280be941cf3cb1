// SPDX-License-Identifier: GPL-3.0-or-later
// user32 display backend: a dynamic mode change (flags 0: not stored as the user's setting, not marked
// temporary) whose result is ignored, and the size of the primary display as the system reports it. Such a
// change outlives the process, so the first request starts the watcher that gives the size found then back
// should the lab die, arms it with the mode the switch left, and the restore dismisses it. A restore the system
// refuses is reported on standard error and leaves the watcher on guard, armed with the mode as it is then.
#include "toolkit/platform/user32_display_backend.h"

#include "toolkit/platform/display_backend.h"
#include "toolkit/platform/windows_display_watcher.h"

#include <cstring>
#include <memory>
#include <optional>

namespace toolkit {

// The record's full form, the one whose dmSize says 156.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA must be the 156-byte record");

DEVMODEA BuildDisplayModeRequest(std::uint16_t width, std::uint16_t height)
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    return mode;
}

namespace {

class User32DisplayBackend final : public DisplayBackend {
public:
    DisplaySize PrimarySize() override { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

    void RequestSize(std::uint16_t width, std::uint16_t height) override
    {
        if (!watcher_) {
            const DisplaySize current = PrimarySize();
            saved_ = {static_cast<std::uint16_t>(current.Width), static_cast<std::uint16_t>(current.Height)};
            const windows::DisplayMode found = windows::DisplayMode::Current().value_or(
                windows::DisplayMode{static_cast<std::uint32_t>(saved_.Width), static_cast<std::uint32_t>(saved_.Height)});
            watcher_ = std::make_unique<windows::DisplayWatcher>(found);
        }
        DEVMODEA mode = BuildDisplayModeRequest(width, height);
        ChangeDisplaySettingsA(&mode, 0);
        ArmWatcher();
    }

    void Restore() override
    {
        if (!watcher_) {
            return;
        }
        DEVMODEA mode = BuildDisplayModeRequest(static_cast<std::uint16_t>(saved_.Width),
                                                static_cast<std::uint16_t>(saved_.Height));
        if (ChangeDisplaySettingsA(&mode, 0) != DISP_CHANGE_SUCCESSFUL) {
            windows::ReportOnStandardError(
                "projectile-lab: the display could not be given back as it was; its watcher stays on guard");
            ArmWatcher();
            return;
        }
        watcher_->Dismiss();
        watcher_.reset();
    }

private:
    // The watcher guards the mode as it is now, whatever the last request made of it.
    void ArmWatcher()
    {
        if (const std::optional<windows::DisplayMode> now = windows::DisplayMode::Current()) {
            watcher_->Arm(*now);
        }
    }

    DisplaySize saved_;  // the size found at the first request, cut to the 16 bits a request takes
    std::unique_ptr<windows::DisplayWatcher> watcher_;
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateUser32DisplayBackend()
{
    return std::make_unique<User32DisplayBackend>();
}

}  // namespace toolkit
