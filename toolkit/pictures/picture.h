// SPDX-License-Identifier: GPL-3.0-or-later
// The picture object of a picture control: empty, or one graphic (a GIF, a JPEG or a bitmap). It can be loaded
// from the program's resources, copied from another picture or emptied, and tells its owner what changed.
#pragma once

#include "toolkit/pictures/bitmap.h"
#include "toolkit/pictures/graphic.h"

#include <functional>
#include <memory>

namespace toolkit {

class TPicture {
public:
    const TGraphic* Graphic() const { return graphic_.get(); }
    bool Empty() const { return !graphic_; }

    // A Qt resource path ending in .gif or .jpg; throws PictureError naming the picture when it cannot be read.
    // A JPEG's pixels are decoded on a thread of their own, which FinishLoading waits for.
    void LoadFromResource(const QString& path);
    // Throws PictureError, naming the picture, when the pixels of the last picture loaded cannot be decoded.
    void FinishLoading() const;
    // Becomes a copy of `source`'s graphic; an empty source empties this picture.
    void Assign(const TPicture& source);
    void Clear();

    // The bitmap of this picture, made of `size` when the picture holds no bitmap yet.
    TBitmap& Bitmap(QSize size);  // [px]

    // Told the rectangle of pixels that changed; a null rectangle means the whole picture.
    std::function<void(const QRect&)> OnChange;

private:
    void Replace(std::unique_ptr<TGraphic> graphic);

    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace toolkit
