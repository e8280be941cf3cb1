// SPDX-License-Identifier: GPL-3.0-or-later
// The whole RandR configuration of an X screen: the screen's size in pixels and millimetres, the primary output,
// and every CRTC's mode, position, rotation and outputs; on a server with RandR 1.1 alone, the screen's size
// and rotation. The lab captures it before its display switch and applies it again at the end, so that a
// projector cloned or extended beside the primary output comes back as it was; the switch itself is computed
// as another configuration. Everything but Capture and Apply is plain computation, which the watcher's record
// and the tests use without a server.
// Xlib's headers stay out of this file (see x11_session.h); its ids are unsigned long here.
#pragma once

#include "toolkit/platform/display_backend.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace toolkit::x11 {

struct DisplayConfiguration {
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
    struct Mode {
        unsigned long Id = 0;
        unsigned Width = 0;   // [px]
        unsigned Height = 0;  // [px]
    };
    struct Output {
        unsigned long Id = 0;
        bool Connected = true;  // false once unplugged; a connection the server cannot tell counts as one
        std::vector<unsigned long> Modes;
    };

    // RandR 1.3: the CRTCs and outputs below; otherwise the screen's size, rotation and size list alone.
    bool HasCrtcs = false;
    int Width = 0;                     // [px]
    int Height = 0;                    // [px]
    int WidthMm = 0;                   // [mm]
    int HeightMm = 0;                  // [mm]
    unsigned short Rotation = 1;       // of the whole screen, RandR 1.1 alone
    unsigned long PrimaryOutput = 0;   // as the server marks it; 0 when none is marked
    unsigned long ShownPrimary = 0;    // the output taken as primary: the marked one, or the first lit one
    std::vector<Crtc> Crtcs;

    // What the server offers, captured with the configuration; no part of its record or of its comparison.
    std::vector<Output> Outputs;            // in the server's order
    std::vector<Mode> Modes;
    std::vector<DisplaySize> ScreenSizes;  // RandR 1.1's size list, RandR 1.1 alone

    // The configuration as the server has it now; nothing when the server lacks RandR or fails a request.
    static std::optional<DisplayConfiguration> Capture(_XDisplay* display);
    // The screen as RandR 1.1 sees it, on any server with RandR: its size, rotation and size list alone.
    static std::optional<DisplayConfiguration> CaptureScreenSize(_XDisplay* display);

    // The size the primary output shows: the size of its CRTC (zero when no output is lit), or the screen's
    // with RandR 1.1 alone.
    DisplaySize PrimarySize() const;

    // This configuration with the primary output at a mode of width × height; a CRTC cloning it (same position)
    // takes the same size where all its outputs have such a mode and stays as it is otherwise, extended CRTCs
    // stay as they are, and the screen becomes the smallest that holds every lit CRTC, at the same dots per inch.
    // Nothing when the primary output has no such mode, or the server has no CRTCs.
    std::optional<DisplayConfiguration> WithPrimaryMode(int width, int height) const;

    // This configuration with these outputs taken off their CRTCs; a CRTC left with none is off.
    DisplayConfiguration WithoutOutputs(const std::vector<unsigned long>& outputs) const;

    // The outputs of this configuration's CRTCs and of `other`'s that this configuration has as unplugged.
    std::vector<unsigned long> UnpluggedOf(const DisplayConfiguration& other) const;

    // Makes the server's configuration this one, touching only what differs. False when the server refused a
    // step; what was set up to then stays. Needs CRTCs on both sides.
    bool Apply(_XDisplay* display) const;
    // The same from `current`, the configuration the server was captured with a moment ago, which spares
    // capturing it again.
    bool Apply(_XDisplay* display, const DisplayConfiguration& current) const;

    // The record the watcher is sent, and the configuration read back from one (without what the server
    // offers); nothing when the text is no record.
    std::string ToRecord() const;
    static std::optional<DisplayConfiguration> FromRecord(std::string_view record);

    // The same display: everything a record holds is equal.
    bool operator==(const DisplayConfiguration& other) const;
};

}  // namespace toolkit::x11
