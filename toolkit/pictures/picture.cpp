// SPDX-License-Identifier: GPL-3.0-or-later
// TPicture: the graphic classes by file type, and change notification for the owning control.
#include "toolkit/pictures/picture.h"

#include "toolkit/pictures/gif_image.h"
#include "toolkit/pictures/jpeg_image.h"

#include <QFile>

namespace toolkit {

// Every change of graphic goes through Replace, which takes ownership, hooks a bitmap's change
// reports to this picture and then reports the whole picture as changed. Loading builds the new
// graphic first, so a file that cannot be opened leaves the old one in place.
void TPicture::LoadFromResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PictureError(QStringLiteral("picture %1 is missing").arg(path).toStdString());
    const QByteArray data = file.readAll();
    if (path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive)) {
        auto gif = std::make_unique<TGIFImage>();
        gif->LoadFromData(data, path);
        Replace(std::move(gif));
    } else {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->StartLoadingFromData(data, path);
        Replace(std::move(jpeg));
    }
}

void TPicture::FinishLoading() const
{
    if (graphic_)
        graphic_->FinishDecoding();
}

void TPicture::Assign(const TPicture& source)
{
    // The clone exists before Replace drops the old graphic, so a picture can be assigned to
    // itself.
    Replace(source.graphic_ ? source.graphic_->Clone() : nullptr);
}

void TPicture::Clear()
{
    Replace(nullptr);
}

TBitmap& TPicture::Bitmap(QSize size)
{
    // A bitmap already held keeps its own size; `size` is ignored.
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get()))
        return *bitmap;
    Replace(std::make_unique<TBitmap>(size));
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::Replace(std::unique_ptr<TGraphic> graphic)
{
    graphic_ = std::move(graphic);
    if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_.get())) {
        // The lambda holds `this`, so the picture must not move while it owns the bitmap.
        bitmap->OnChange = [this](const QRect& changed) {
            if (OnChange)
                OnChange(changed);
        };
    }
    if (OnChange)
        OnChange(QRect());
}

}  // namespace toolkit
