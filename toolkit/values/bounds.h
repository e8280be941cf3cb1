// SPDX-License-Identifier: GPL-3.0-or-later
// A control's place in its parent: left, top, width and height in pixels.
#pragma once

#include <QRect>

namespace toolkit {

struct TBounds {
    int Left = 0;    // [px]
    int Top = 0;     // [px]
    int Width = 0;   // [px]
    int Height = 0;  // [px]

    QRect ToQRect() const { return {Left, Top, Width, Height}; }
};

}  // namespace toolkit
