// SPDX-License-Identifier: GPL-3.0-or-later
// TBitmap: pixels, made on first use, plus the canvas that draws on them.
#include "toolkit/pictures/bitmap.h"

namespace toolkit {

// Holds a single colour until pixels are needed, and switches to a real image on the first read or
// partial drawing. A null pixels_ marks the first state, in which colour_ counts; once pixels
// exist, colour_ is no longer consulted. The canvas reports changes through a lambda that looks up
// OnChange at each call, so it may be set later.
TBitmap::TBitmap(QSize size)
    : size_(size)
    , colour_(QColor(clWhite).rgb())
    , canvas_(*this, [this](const QRect& changed) {
        if (OnChange)
            OnChange(changed);
    })
{}

TBitmap::TBitmap(const QImage& pixels) : TBitmap(pixels.size())
{
    pixels_ = pixels.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::MakePixels() const
{
    if (!pixels_.isNull() || size_.isEmpty())
        return;
    pixels_ = QImage(size_, QImage::Format_RGB32);
    pixels_.fill(colour_);
}

QImage& TBitmap::Surface()
{
    MakePixels();
    return pixels_;
}

void TBitmap::Fill(QRgb colour)
{
    if (pixels_.isNull())
        colour_ = colour;
    else
        pixels_.fill(colour);
}

std::optional<QRgb> TBitmap::TransparentColor() const
{
    if (size_.isEmpty())
        return std::nullopt;
    if (pixels_.isNull())
        return colour_;
    return pixels_.pixel(0, size_.height() - 1);
}

std::unique_ptr<TGraphic> TBitmap::Clone() const
{
    // Building from the size gives the clone a canvas bound to itself; OnChange is not carried
    // over.
    auto clone = std::make_unique<TBitmap>(size_);
    clone->pixels_ = pixels_;
    clone->colour_ = colour_;
    return clone;
}

}  // namespace toolkit
