// TBitmap: pixels plus the canvas that draws on them.
#include "toolkit/pictures/bitmap.h"

namespace toolkit {

TBitmap::TBitmap(QSize size) : TBitmap([size] {
    QImage pixels(size, QImage::Format_RGB32);
    pixels.fill(clWhite);
    return pixels;
}())
{
}

TBitmap::TBitmap(const QImage& pixels)
    : canvas_(pixels_, [this](const QRect& changed) {
          if (OnChange)
              OnChange(changed);
      })
{
    pixels_ = pixels.convertToFormat(QImage::Format_RGB32);
}

std::optional<QRgb> TBitmap::TransparentColor() const
{
    if (pixels_.isNull())
        return std::nullopt;
    return pixels_.pixel(0, pixels_.height() - 1);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(pixels_); }

}  // namespace toolkit
