// SPDX-License-Identifier: GPL-3.0-or-later
// fontconfig made ready for the lab before Qt's first font lookup, off the start-up's critical path.
//
// Qt lists every face fontconfig knows at its first text, and sorts them all again for every font whose family no
// face carries ("Arial", "Times New Roman"): with a few thousand faces installed that costs the start tens of
// milliseconds. The lab draws with three faces only, so it gives fontconfig a configuration of its own that holds
// just those: compiled into the program where the build bundles them (LAB_BUNDLE_FONTS), whatever the machine
// has installed; otherwise the machine's own Liberation files, as its fontconfig resolves them. Where neither is
// there, the machine's configuration stays, and its faces draw.
#pragma once

#include <thread>

namespace toolkit {

// Makes fontconfig's current configuration the lab's own; the first call does it, later ones wait for it and
// change nothing. Call it before Qt's first font lookup: a switch after it would leave Qt listing the machine's
// faces.
void UseLabFaces();

// UseLabFaces on a thread of its own, made before Qt's application object, while Qt connects to the display.
class FontconfigWarmUp {
public:
    FontconfigWarmUp();
    ~FontconfigWarmUp();
    FontconfigWarmUp(const FontconfigWarmUp&) = delete;
    FontconfigWarmUp& operator=(const FontconfigWarmUp&) = delete;

    // Waits for the configuration to be made. Call it before Qt's first font lookup.
    void Finish();

private:
    std::thread thread_;
};

}  // namespace toolkit
