// SPDX-License-Identifier: GPL-3.0-or-later
// The generator of the program's desktop icon under packaging/icons/: a launch arrow, the parabola the ball
// leaves and the ball itself over a gridded chart, drawn from fixed geometry without any font, so the same Qt
// build always writes the same bytes. Each size is drawn at its own resolution, not scaled from another.
// Each size is also written as a PNG entry of projectile-lab.ico, the Windows program's icon, with the two small
// sizes that Windows' title bars and lists take.
// Usage: icon-generator OUTDIR
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// The icon is laid out on a 256 x 256 design grid and scaled to each output size.
constexpr double kDesign = 256.0;  // [design px]

constexpr QRgb kPaper = 0xffffffff;
constexpr QRgb kFrame = 0xff808080;     // clGray
constexpr QRgb kGrid = 0xffc0c0c0;      // clSilver
constexpr QRgb kAxis = 0xff000000;      // clBlack
constexpr QRgb kTrace = 0xff0000ff;     // clBlue
constexpr QRgb kArrow = 0xff008000;     // clGreen
constexpr QRgb kBall = 0xffff0000;      // clRed
constexpr QRgb kBallEdge = 0xff800000;  // clMaroon

// The flight on the design grid: thrown from the origin of the axes at kLaunchSlope, landing kRange further on.
constexpr double kOriginX = 36.0;      // [design px]
constexpr double kGroundY = 212.0;     // [design px]
constexpr double kRange = 184.0;       // [design px]
constexpr double kLaunchSlope = 2.0;   // rise over run at the launch; the apex is kRange * slope / 4 high
constexpr double kBallX = 176.0;       // [design px] where the ball is shown, on the way down
constexpr double kBallRadius = 17.0;   // [design px]
constexpr double kArrowLength = 86.0;  // [design px]

constexpr std::array<int, 4> kSizes = {48, 64, 128, 256};                     // [px]
constexpr std::array<int, 6> kWindowsIconSizes = {16, 32, 48, 64, 128, 256};  // [px]

double TraceY(double x)
{  // [design px]
    const double run = x - kOriginX;
    return kGroundY - kLaunchSlope * run * (1.0 - run / kRange);
}

void DrawChart(QPainter& painter)
{
    const QRectF sheet(8.0, 8.0, kDesign - 16.0, kDesign - 16.0);
    painter.setPen(QPen(QColor(kFrame), 4.0));
    painter.setBrush(QColor(kPaper));
    painter.drawRoundedRect(sheet, 28.0, 28.0);

    painter.setPen(QPen(QColor(kGrid), 2.0));
    for (double x = kOriginX + 46.0; x < sheet.right() - 12.0; x += 46.0) {
        painter.drawLine(QPointF(x, 24.0), QPointF(x, kGroundY));
    }
    for (double y = kGroundY - 46.0; y > sheet.top() + 12.0; y -= 46.0) {
        painter.drawLine(QPointF(kOriginX, y), QPointF(sheet.right() - 16.0, y));
    }

    painter.setPen(QPen(QColor(kAxis), 5.0, Qt::SolidLine, Qt::SquareCap));
    painter.drawLine(QPointF(kOriginX, kGroundY), QPointF(sheet.right() - 14.0, kGroundY));
    painter.drawLine(QPointF(kOriginX, kGroundY), QPointF(kOriginX, 24.0));
}

void DrawTrace(QPainter& painter)
{
    QPainterPath trace(QPointF(kOriginX, kGroundY));
    for (double x = kOriginX + 2.0; x <= kBallX; x += 2.0) {
        trace.lineTo(x, TraceY(x));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(kTrace), 7.0, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(trace);
}

void DrawLaunchArrow(QPainter& painter)
{
    const double norm = std::hypot(1.0, kLaunchSlope);
    const QPointF along(1.0 / norm, -kLaunchSlope / norm);  // unit vector of the launch direction
    const QPointF across(-along.y(), along.x());
    const QPointF origin(kOriginX, kGroundY);
    const QPointF tip = origin + along * kArrowLength;
    const QPointF neck = tip - along * 28.0;

    painter.setPen(QPen(QColor(kArrow), 9.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(origin, neck);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kArrow));
    painter.drawPolygon(QPolygonF({tip, neck + across * 15.0, neck - across * 15.0}));
}

void DrawBall(QPainter& painter)
{
    const QPointF centre(kBallX, TraceY(kBallX));
    QRadialGradient shading(centre - QPointF(6.0, 6.0), kBallRadius * 1.4);
    shading.setColorAt(0.0, QColor(0xff, 0xc0, 0xc0));
    shading.setColorAt(0.45, QColor(kBall));
    shading.setColorAt(1.0, QColor(kBallEdge));
    painter.setPen(QPen(QColor(kBallEdge), 3.0));
    painter.setBrush(shading);
    painter.drawEllipse(centre, kBallRadius, kBallRadius);
}

QImage DrawIcon(int size)
{  // [px]
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kDesign, size / kDesign);
    DrawChart(painter);
    DrawTrace(painter);
    DrawLaunchArrow(painter);
    DrawBall(painter);
    painter.end();
    return icon.convertToFormat(QImage::Format_ARGB32);
}

void AppendLittleEndian(QByteArray& bytes, quint32 value, int width)
{  // width [bytes]
    for (int i = 0; i < width; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xff));
}

// An icon resource file whose entries are PNG images, which Windows reads since Vista: a 6-byte header, a
// 16-byte directory entry per image, then the images. A size of 256 is written as 0.
QByteArray WindowsIcon()
{
    std::array<QByteArray, kWindowsIconSizes.size()> images;
    for (std::size_t i = 0; i < images.size(); ++i) {
        QBuffer buffer(&images[i]);
        buffer.open(QIODevice::WriteOnly);
        DrawIcon(kWindowsIconSizes[i]).save(&buffer, "PNG");
    }
    QByteArray icon;
    AppendLittleEndian(icon, 0, 2);  // reserved
    AppendLittleEndian(icon, 1, 2);  // an icon, not a cursor
    AppendLittleEndian(icon, images.size(), 2);
    quint32 offset = 6 + 16 * images.size();
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = kWindowsIconSizes[i];
        AppendLittleEndian(icon, size % 256, 1);  // width
        AppendLittleEndian(icon, size % 256, 1);  // height
        AppendLittleEndian(icon, 0, 1);           // no palette
        AppendLittleEndian(icon, 0, 1);           // reserved
        AppendLittleEndian(icon, 1, 2);           // colour planes
        AppendLittleEndian(icon, 32, 2);          // bits per pixel
        AppendLittleEndian(icon, images[i].size(), 4);
        AppendLittleEndian(icon, offset, 4);
        offset += images[i].size();
    }
    for (const QByteArray& image : images)
        icon.append(image);
    return icon;
}

}  // namespace

int main(int argc, char** argv)
{
    // The icon must not depend on a display: always render off screen, at unscaled pixels.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: icon-generator OUTDIR\n");
        return 2;
    }
    const QDir dir(args[1]);
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "icon-generator: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }
    for (const int size : kSizes) {
        const QString name = QStringLiteral("projectile-lab-%1.png").arg(size);
        if (!DrawIcon(size).save(dir.filePath(name), "PNG")) {
            std::fprintf(stderr, "icon-generator: cannot write %s\n", qPrintable(dir.filePath(name)));
            return 1;
        }
    }
    QFile icon(dir.filePath(QStringLiteral("projectile-lab.ico")));
    if (!icon.open(QIODevice::WriteOnly) || icon.write(WindowsIcon()) < 0) {
        std::fprintf(stderr, "icon-generator: cannot write %s\n", qPrintable(icon.fileName()));
        return 1;
    }
    return 0;
}
