// SPDX-License-Identifier: GPL-3.0-or-later
// TImage paints its picture; a change of pixels repaints only their rectangle.
#include "toolkit/controls/image.h"

#include <QPaintEvent>
#include <QPainter>

namespace toolkit {

TImage::TImage(QWidget* parent, const TImageProps& props)
    : QWidget(parent)
    , autoSize_(props.AutoSize)
    , transparent_(props.Transparent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(props.Bounds.ToQRect());
    setVisible(props.Visible);
    setAccessibleName(props.AccessibleName);
    setAccessibleDescription(props.AccessibleDescription);
    // The hook is set before the load below, so that a change the load reports reaches
    // PictureChanged and can size the control under AutoSize.
    picture_.OnChange = [this](const QRect& changed) { PictureChanged(changed); };
    if (!props.Picture.isEmpty())
        picture_.LoadFromResource(props.Picture);
}

TCanvas& TImage::Canvas()
{
    return picture_.Bitmap(size()).Canvas();
}

void TImage::SetTransparent(bool on)
{
    if (transparent_ == on)
        return;
    transparent_ = on;
    update();
}

// A null rectangle means the whole picture changed, and only then does AutoSize resize. The
// see-through copy is just marked stale here; UpdateSeeThrough does the work at a later paint.
void TImage::PictureChanged(const QRect& changed)
{
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic) {
        seeThrough_ = QImage();
        seeThroughColour_.reset();
        seeThroughStale_ = QRect();
        update();
        return;
    }
    if (changed.isNull() && autoSize_)
        resize(graphic->Width(), graphic->Height());
    const std::optional<QRgb> colour = graphic->TransparentColor();
    // Another see-through colour can alter pixels outside the changed rectangle, so the whole copy
    // goes stale.
    if (changed.isNull() || colour != seeThroughColour_) {
        seeThroughColour_ = colour;
        seeThroughStale_ = QRect(QPoint(0, 0), graphic->Size());
        update();
    } else {
        // United with what is already stale, since several changes may come before one paint.
        seeThroughStale_ |= changed;
        update(changed);
    }
}

// Needs a graphic, which paintEvent checks before the call.
void TImage::UpdateSeeThrough()
{
    if (seeThroughStale_.isEmpty())
        return;
    const QImage& pixels = picture_.Graphic()->Pixels();
    if (seeThrough_.size() != pixels.size()) {
        seeThrough_ = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        // The new image's pixels are uninitialised, so all of them must be written.
        seeThroughStale_ = pixels.rect();
    }
    const QRect bounded = seeThroughStale_ & pixels.rect();
    seeThroughStale_ = QRect();
    for (int row = bounded.top(); row <= bounded.bottom(); ++row) {
        const QRgb* source = reinterpret_cast<const QRgb*>(pixels.constScanLine(row));
        QRgb* target = reinterpret_cast<QRgb*>(seeThrough_.scanLine(row));
        for (int column = bounded.left(); column <= bounded.right(); ++column) {
            const QRgb pixel = source[column] | 0xFF000000u;
            // With alpha forced to opaque on both sides only red, green and blue count: for the
            // colour 0x00FF00FF, the pixel 0xFFFF00FF becomes 0 and 0xFFFF00FE stays. Both results
            // are valid premultiplied values as they are.
            target[column] = seeThroughColour_ && pixel == (*seeThroughColour_ | 0xFF000000u) ? 0u : pixel;
        }
    }
}

void TImage::paintEvent(QPaintEvent* event)
{
    const TGraphic* graphic = picture_.Graphic();
    if (!graphic)
        return;
    QPainter painter(this);
    const QRect area = event->rect();
    // While this branch is not taken, the stale area keeps growing and is caught up at the first
    // transparent paint.
    if (transparent_ && seeThroughColour_) {
        UpdateSeeThrough();
        painter.drawImage(area.topLeft(), seeThrough_, area);
    } else
        painter.drawImage(area.topLeft(), graphic->Pixels(), area);
}

}  // namespace toolkit
