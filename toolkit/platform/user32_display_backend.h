// SPDX-License-Identifier: GPL-3.0-or-later
// Display backend for Windows: the primary display's size from GetSystemMetrics, and a mode request through
// ChangeDisplaySettingsA with a record that names only width and height.
#pragma once

#include <windows.h>

#include <cstdint>

namespace toolkit {

// The full-size DEVMODEA, zeroed, with dmSize, dmFields = DM_PELSWIDTH | DM_PELSHEIGHT and the two pixel counts
// [px] zero-extended; colour depth, refresh rate and every other part of the mode stay unrequested.
DEVMODEA BuildDisplayModeRequest(std::uint16_t width, std::uint16_t height);

}  // namespace toolkit
