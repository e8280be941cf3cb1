// SPDX-License-Identifier: GPL-3.0-or-later
// user32 display backend: a dynamic mode change (flags 0: not stored as the user's setting, not marked
// temporary) whose result is ignored, and the size of the primary display as the system reports it.
#include "toolkit/platform/user32_display_backend.h"

#include "toolkit/platform/display_backend.h"

#include <cstring>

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
        DEVMODEA mode = BuildDisplayModeRequest(width, height);
        ChangeDisplaySettingsA(&mode, 0);
    }
};

}  // namespace

std::unique_ptr<DisplayBackend> CreateUser32DisplayBackend()
{
    return std::make_unique<User32DisplayBackend>();
}

}  // namespace toolkit
