// TCanvas draws straight into the bitmap's pixels. Lines use Bresenham's stepping so that consecutive
// segments of a trace meet without a gap and without a doubled pixel.
#include "toolkit/pictures/canvas.h"

#include <cstdlib>

namespace toolkit {

TCanvas::TCanvas(QImage& pixels, std::function<void(const QRect&)> changed)
    : pixels_(pixels), changed_(std::move(changed))
{
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = penPos_;
    penPos_ = {x, y};
    const QRgb colour = Pen.Color.rgb();
    const QRect bitmap = pixels_.rect();
    const int dx = std::abs(x - from.x());
    const int dy = -std::abs(y - from.y());
    const int stepX = from.x() < x ? 1 : -1;
    const int stepY = from.y() < y ? 1 : -1;
    int error = dx + dy;
    QRect touched;
    for (QPoint point = from; point != penPos_;) {
        if (bitmap.contains(point)) {
            reinterpret_cast<QRgb*>(pixels_.scanLine(point.y()))[point.x()] = colour;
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
    const QRect area = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) & pixels_.rect();
    if (area.isEmpty())
        return;
    const QRgb colour = Brush.Color.rgb();
    for (int row = area.top(); row <= area.bottom(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(pixels_.scanLine(row));
        std::fill(line + area.left(), line + area.right() + 1, colour);
    }
    changed_(area);
}

}  // namespace toolkit
