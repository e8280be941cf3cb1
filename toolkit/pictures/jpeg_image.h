// SPDX-License-Identifier: GPL-3.0-or-later
// A JPEG picture decoded from memory into opaque RGB pixels; it has no transparent colour. The pixels can also be
// decoded on a thread of their own while the program goes on with its start.
#pragma once

#include "toolkit/pictures/graphic.h"

#include <QByteArray>
#include <QString>

#include <future>
#include <memory>

namespace toolkit {

class TJPEGImage : public TGraphic {
public:
    // Replaces the picture with the JPEG in `data` (colour or grayscale). Data that ends before the image
    // does counts as bad data. On bad data throws PictureError naming `name` with the decoder's reason and
    // leaves the picture as it was.
    void LoadFromData(const QByteArray& data, const QString& name);
    // Replaces the picture with the JPEG in `data` as LoadFromData does, but reads only its header now (a bad
    // header throws at once) and decodes the pixels on a thread of their own. They are waited for when first
    // read, or by FinishDecoding, which throws then what LoadFromData would have thrown.
    void StartLoadingFromData(const QByteArray& data, const QString& name);
    void FinishDecoding() const override;

    QSize Size() const override { return size_; }  // [px]
    std::unique_ptr<TGraphic> Clone() const override;

protected:
    void MakePixels() const override { FinishDecoding(); }

private:
    QSize size_;  // [px]
    mutable std::shared_future<QImage> decoding_;
};

}  // namespace toolkit
