// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG picture decoded from memory into opaque RGB pixels; it has no transparent colour.
#pragma once

#include "toolkit/pictures/graphic.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

class TJPEGImage : public TGraphic {
public:
    // Replaces the picture with the JPEG in `data` (colour or grayscale). Data that ends before the image
    // does counts as bad data. On bad data throws PictureError naming `name` with the decoder's reason and
    // leaves the picture as it was.
    void LoadFromData(const QByteArray& data, const QString& name);

    std::unique_ptr<TGraphic> Clone() const override;
};

}  // namespace toolkit
