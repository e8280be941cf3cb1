// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap with a drawing surface. Drawn transparently, its see-through colour is that of its bottom-left
// pixel at the time of drawing. A bitmap made of a size is one colour until something is drawn on it other than
// a fill of the whole bitmap: its pixels are made only when first read or drawn on, so a bitmap that is never
// shown takes no memory for them.
#pragma once

#include "toolkit/pictures/canvas.h"
#include "toolkit/pictures/graphic.h"

#include <functional>

namespace toolkit {

class TBitmap : public TGraphic {
public:
    explicit TBitmap(QSize size);  // [px]; white
    explicit TBitmap(const QImage& pixels);
    // A copy's canvas would draw into the pixels of the original; Clone makes a bitmap of its own.
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TCanvas& Canvas() { return canvas_; }
    QSize Size() const override { return size_; }
    std::optional<QRgb> TransparentColor() const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // The pixels to draw on, made first if need be.
    QImage& Surface();
    // Gives every pixel `colour`; pixels not made yet stay unmade.
    void Fill(QRgb colour);

    // Told the rectangle of every change made through the canvas.
    std::function<void(const QRect&)> OnChange;

protected:
    void MakePixels() const override;

private:
    QSize size_;   // [px]
    QRgb colour_;  // of every pixel while the pixels are not made
    TCanvas canvas_;
};

}  // namespace toolkit
