// SPDX-License-Identifier: GPL-3.0-or-later
// The display-mode backends behind Screen and the display switch: the primary display's live size, a request
// for another size whose outcome is ignored, and the display given back as the first request found it.
#pragma once

#include <cstdint>
#include <memory>

namespace toolkit {

struct DisplaySize {
    int Width = 0;   // [px]
    int Height = 0;  // [px]
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    // The primary display's size as it is now, read afresh on every call.
    virtual DisplaySize PrimarySize() = 0;
    // Asks for a mode of this size; a failure is ignored and leaves the display as it was. The first request
    // saves the display as it finds it.
    virtual void RequestSize(std::uint16_t width, std::uint16_t height) = 0;
    // Gives the display back as the first request found it; nothing when there was no request since the last
    // restore.
    virtual void Restore() = 0;
};

// Size from Qt's primary screen; requests and restores nothing. For platforms without mode switching (offscreen, Wayland).
std::unique_ptr<DisplayBackend> CreateQtDisplayBackend();

#if defined(_WIN32)
// user32: GetSystemMetrics and ChangeDisplaySettingsA.
std::unique_ptr<DisplayBackend> CreateUser32DisplayBackend();
#else
// XRandR on the toolkit's shared connection to the X server Qt uses; nullptr when that server cannot be opened.
std::unique_ptr<DisplayBackend> CreateX11DisplayBackend();
#endif

}  // namespace toolkit
