// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing surface of a bitmap: a pen and a brush that keep their colours, and the three operations the
// trace overlay needs. Every change reports the rectangle of pixels it touched.
#pragma once

#include "toolkit/values/colors.h"

#include <QImage>
#include <QPoint>
#include <QRect>

#include <functional>

namespace toolkit {

class TBitmap;

struct TPen {
    QColor Color = clBlack;
};

struct TBrush {
    QColor Color = clWhite;
};

class TCanvas {
public:
    TCanvas(TBitmap& bitmap, std::function<void(const QRect&)> changed);

    TPen Pen;
    TBrush Brush;

    void MoveTo(int x, int y);  // [px]
    // A one-pixel line in the pen colour from the pen position up to, not including, (x, y), clipped to the
    // bitmap; the pen position becomes (x, y).
    void LineTo(int x, int y);  // [px]
    // Fills columns left .. right - 1 and rows top .. bottom - 1 with the brush colour, clipped to the bitmap.
    void FillRect(int left, int top, int right, int bottom);  // [px]

    QPoint PenPos() const { return penPos_; }

private:
    TBitmap& bitmap_;
    std::function<void(const QRect&)> changed_;
    QPoint penPos_;
};

}  // namespace toolkit
