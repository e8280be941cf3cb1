// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of one picture and the colour that a transparent picture control leaves out.
// The GIF, JPEG and bitmap picture classes derive from it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace toolkit {

// The decoders refuse larger pictures before anything is allocated for them: no picture of the program comes
// near. [px]
inline constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;

// Raised when picture data cannot be decoded; the message names the picture.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // Every pixel opaque, QImage::Format_RGB32.
    const QImage& Pixels() const
    {
        MakePixels();
        return pixels_;
    }
    virtual QSize Size() const { return pixels_.size(); }  // [px]
    int Width() const { return Size().width(); }           // [px]
    int Height() const { return Size().height(); }         // [px]

    // The colour whose pixels are left out when the picture is drawn transparently; none if it has no such colour.
    virtual std::optional<QRgb> TransparentColor() const { return transparentColor_; }

    virtual std::unique_ptr<TGraphic> Clone() const = 0;

    // Waits for pixels still being decoded elsewhere; throws PictureError when they cannot be decoded.
    virtual void FinishDecoding() const {}

protected:
    // For a graphic that makes its pixels only when they are first read or drawn on.
    virtual void MakePixels() const {}

    mutable QImage pixels_;
    std::optional<QRgb> transparentColor_;
};

}  // namespace toolkit
