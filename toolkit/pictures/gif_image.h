// SPDX-License-Identifier: GPL-3.0-or-later
// A GIF picture decoded from memory: the first frame laid on its logical screen, with the colour of the
// transparent index kept so the picture can be drawn either with that colour left out or opaque.
#pragma once

#include "toolkit/pictures/graphic.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace toolkit {

class TGIFImage : public TGraphic {
public:
    // Replaces the picture with the first frame of the GIF in `data`. The screen outside the frame gets the
    // global colour map's background colour (black without a global map); the transparent index is drawn with
    // its palette colour, which becomes TransparentColor(). On bad data throws PictureError naming `name`
    // and leaves the picture as it was.
    void LoadFromData(const QByteArray& data, const QString& name);

    std::unique_ptr<TGraphic> Clone() const override;
};

}  // namespace toolkit
