// SPDX-License-Identifier: GPL-3.0-or-later
// The screen object: the primary display's size, read live from the display backend, and the display-mode
// request and restore behind the window's display switch.
#pragma once

#include "toolkit/platform/display_backend.h"

#include <cstdint>
#include <memory>

namespace toolkit {

class TScreen {
public:
    int Width();   // [px]
    int Height();  // [px]
    // Width and height at one read of the display, which costs a few round trips to the X server.
    DisplaySize Size();

    // Asks the display for a mode of this size; the outcome is ignored. The first request saves the display as
    // it is.
    void RequestDisplayMode(std::uint16_t width, std::uint16_t height);
    // Gives the display back as the first request found it, the outputs beside the primary one included.
    void RestoreDisplayMode();

    // Replaces the backend picked for the platform (tests put a recording one here).
    void SetBackend(std::unique_ptr<DisplayBackend> backend);
    // Drops the backend, so the next use picks one for the platform again.
    void ResetBackend();

private:
    DisplayBackend& Backend();

    std::unique_ptr<DisplayBackend> backend_;
};

extern TScreen Screen;

}  // namespace toolkit
