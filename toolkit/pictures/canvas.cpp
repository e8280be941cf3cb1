// SPDX-License-Identifier: GPL-3.0-or-later
// TCanvas draws straight into the bitmap's pixels; a fill of the whole bitmap hands the bitmap its colour, so
// that a bitmap only ever filled needs no pixels yet. Lines use Bresenham's stepping so that consecutive
// segments of a trace meet without a gap and without a doubled pixel.
#include "toolkit/pictures/canvas.h"

#include "toolkit/pictures/bitmap.h"

#include <cstdlib>

namespace toolkit {

TCanvas::TCanvas(TBitmap& bitmap, std::function<void(const QRect&)> changed)
    : bitmap_(bitmap)
    , changed_(std::move(changed))
{}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = penPos_;
    penPos_ = {x, y};
    const QRgb colour = Pen.Color.rgb();
    QImage& pixels = bitmap_.Surface();
    const QRect bitmap = pixels.rect();
    const int dx = std::abs(x - from.x());
    const int dy = -std::abs(y - from.y());
    const int stepX = from.x() < x ? 1 : -1;
    const int stepY = from.y() < y ? 1 : -1;
    int error = dx + dy;
    QRect touched;
    for (QPoint point = from; point != penPos_;) {
        if (bitmap.contains(point)) {
            reinterpret_cast<QRgb*>(pixels.scanLine(point.y()))[point.x()] = colour;
            touched |= QRect(point, QSize(1, 1));
        }
        const int doubled = 2 * error;
        if (doubled >= dy) {
            error += dy;
            point.rx() += stepX;
        }
        if (doubled <= dx) {
            error += dx;
            point.ry() += stepY;
        }
    }
    if (!touched.isEmpty())
        changed_(touched);
}

void TCanvas::FillRect(int left, int top, int right, int bottom)
{
    const QRect whole(QPoint(0, 0), bitmap_.Size());
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & whole;
    if (area.isEmpty())
        return;
    const QRgb colour = Brush.Color.rgb();
    if (area == whole) {
        bitmap_.Fill(colour);
    } else {
        QImage& pixels = bitmap_.Surface();
        for (int row = area.top(); row <= area.bottom(); ++row) {
            QRgb* line = reinterpret_cast<QRgb*>(pixels.scanLine(row));
            std::fill(line + area.left(), line + area.right() + 1, colour);
        }
    }
    changed_(area);
}

}  // namespace toolkit
