// A bitmap with a drawing surface. Drawn transparently, its see-through colour is that of its bottom-left
// pixel at the time of drawing.
#pragma once

#include "toolkit/pictures/canvas.h"
#include "toolkit/pictures/graphic.h"

#include <functional>

namespace toolkit {

class TBitmap : public TGraphic {
public:
    explicit TBitmap(QSize size);  // [px]
    explicit TBitmap(const QImage& pixels);
    // A copy's canvas would draw into the pixels of the original; Clone makes a bitmap of its own.
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    TCanvas& Canvas() { return canvas_; }
    std::optional<QRgb> TransparentColor() const override;
    std::unique_ptr<TGraphic> Clone() const override;

    // Told the rectangle of every change made through the canvas.
    std::function<void(const QRect&)> OnChange;

private:
    TCanvas canvas_;
};

}  // namespace toolkit
