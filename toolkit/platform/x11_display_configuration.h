// SPDX-License-Identifier: GPL-3.0-or-later
// The whole RandR configuration of an X screen: the screen's size in pixels and millimetres, the primary output,
// and every CRTC's mode, position, rotation and outputs. The lab captures it before its display switch and
// applies it again at the end, so that a projector cloned or extended beside the primary output comes back as
// it was; the switch itself is computed as another configuration. Needs RandR 1.3 on the server.
// Xlib's headers stay out of this file (see x11_session.h); its ids are unsigned long here.
#pragma once

#include "toolkit/platform/display_backend.h"

#include <optional>
#include <vector>

struct _XDisplay;

namespace toolkit::x11 {

class DisplayConfiguration {
public:
    struct Crtc {
        unsigned long Id = 0;
        unsigned long Mode = 0;  // 0 while the CRTC is off
        int X = 0;               // [px] on the screen
        int Y = 0;               // [px] on the screen
        unsigned Width = 0;      // [px] of the screen it covers, rotation applied
        unsigned Height = 0;     // [px] of the screen it covers, rotation applied
        unsigned short Rotation = 1;
        std::vector<unsigned long> Outputs;

        bool operator==(const Crtc&) const = default;
    };

    // The configuration as the server has it now; nothing when the server lacks RandR 1.3 or fails a request.
    static std::optional<DisplayConfiguration> Capture(_XDisplay* display);

    // The size of the CRTC that shows the primary output (or the first lit output when none is primary), zero
    // when no output is lit.
    DisplaySize PrimarySize() const;

    // This configuration with the primary output at a mode of width × height; a CRTC cloning it (same position)
    // takes the same size where all its outputs have such a mode and stays as it is otherwise, extended CRTCs
    // stay as they are, and the screen becomes the smallest that holds every lit CRTC, at the same dots per inch.
    // Nothing when the primary output has no such mode.
    std::optional<DisplayConfiguration> WithPrimaryMode(_XDisplay* display, int width, int height) const;

    // Makes the server's configuration this one, touching only what differs. False when the server refused a
    // step; what was set up to then stays.
    bool Apply(_XDisplay* display) const;
    // The same from `current`, the configuration the server was captured with a moment ago, which spares
    // capturing it again.
    bool Apply(_XDisplay* display, const DisplayConfiguration& current) const;

    bool operator==(const DisplayConfiguration&) const = default;

private:
    const Crtc* PrimaryCrtc() const;

    int width_ = 0;                    // [px]
    int height_ = 0;                   // [px]
    int widthMm_ = 0;                  // [mm]
    int heightMm_ = 0;                 // [mm]
    unsigned long primaryOutput_ = 0;  // as the server marks it; 0 when none is marked
    unsigned long shownPrimary_ = 0;   // the output taken as primary: the marked one, or the first lit one
    std::vector<Crtc> crtcs_;
};

}  // namespace toolkit::x11
