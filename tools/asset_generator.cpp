// SPDX-License-Identifier: GPL-3.0-or-later
// The generator of the window's pictures under assets/: draws every GIF and the results-table JPEG from
// fixed geometry and the Liberation fonts, so the same fonts and libraries always give the same bytes.
// Usage: asset-generator OUTDIR
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "gif_writer.h"
#include "jpeg_writer.h"

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;
constexpr QRgb kArrowRed = 0xffc00000;       // RGB 192, 0, 0
constexpr QRgb kFormulaBorder = 0xff7f7f7f;  // RGB 127, 127, 127
constexpr QRgb kMarkerInside = 0xffc0c0c0;   // clSilver
constexpr QRgb kMarkerEdge = 0xff808080;     // clGray
// The lettering's background key: a colour no blue, white or grey of the lettering comes near.
constexpr QRgb kLetteringKey = 0xffff00ff;

constexpr int kJpegQuality = 92;

// A picture under construction is ARGB32 with every pixel either opaque (its colour) or fully transparent
// (alpha 0, left out when the program draws the picture transparently).
QImage BlankArt(int width, int height)
{  // [px]
    QImage art(width, height, QImage::Format_ARGB32);
    art.fill(Qt::transparent);
    return art;
}

// Turns art into the GIF's palette picture: index 0 is `key`, the transparent colour, followed by the opaque
// colours in ascending RGB order. Fails when an opaque pixel uses the key or there are too many colours.
bool ToIndexed(const QImage& art, QRgb key, QImage& indexed, QString& error)
{
    std::set<QRgb> colours;
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            const QRgb pixel = art.pixel(x, y);
            if (qAlpha(pixel) == 255) {
                colours.insert(pixel);
            }
        }
    }
    if (colours.count(key | 0xff000000u) != 0 || colours.size() > 255) {
        error = QStringLiteral("palette clash or more than 255 colours (%1)").arg(colours.size());
        return false;
    }
    QList<QRgb> table{key | 0xff000000u};
    table.append(QList<QRgb>(colours.begin(), colours.end()));
    indexed = QImage(art.size(), QImage::Format_Indexed8);
    indexed.setColorTable(table);
    for (int y = 0; y < art.height(); ++y) {
        uchar* row = indexed.scanLine(y);
        for (int x = 0; x < art.width(); ++x) {
            const QRgb pixel = art.pixel(x, y);
            row[x] = qAlpha(pixel) == 255 ? static_cast<uchar>(table.indexOf(pixel)) : 0;
        }
    }
    return true;
}

// A font of the given Liberation family; a missing face would silently change every picture, so it is
// checked against what fontconfig actually resolved.
QFont LibFont(const QString& family, int pixelSize, bool bold, bool italic, QString& error)
{  // [px]
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    const QFontInfo info(font);
    if (info.family() != family || info.bold() != bold || info.italic() != italic) {
        error = QStringLiteral("font %1 %2%3 resolves to %4")
                    .arg(family, bold ? "bold " : "", italic ? "italic" : "", info.family());
    }
    return font;
}

// Coverage of a filled path, thresholded at one half: the GIF pictures have no partial transparency and
// only a few colours, so glyph edges are hard.
std::vector<bool> HardMask(const QSize& size, const QPainterPath& path)
{
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(path, QColor(Qt::black));
    }
    std::vector<bool> mask(static_cast<size_t>(size.width() * size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            mask[static_cast<size_t>(y * size.width() + x)] = qAlpha(canvas.pixel(x, y)) >= 128;
        }
    }
    return mask;
}

void PaintMask(QImage& art, const std::vector<bool>& mask, QRgb colour)
{
    for (int y = 0; y < art.height(); ++y) {
        for (int x = 0; x < art.width(); ++x) {
            if (mask[static_cast<size_t>(y * art.width() + x)]) {
                art.setPixel(x, y, colour);
            }
        }
    }
}

QRect MaskBounds(const QSize& size, const std::vector<bool>& mask)
{
    QRect bounds;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (mask[static_cast<size_t>(y * size.width() + x)]) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Paints `path` in `colour`, stretched so that its hard pixels span exactly the pixel rectangle `target`.
// The outline is first mapped onto the target's pixel edges; each side then moves in tenths of a pixel until
// the thresholded glyph touches the target's edge rows and columns and no further.
bool FitPath(QImage& art, const QPainterPath& path, const QRect& target, QRgb colour, QString& error)
{
    const QRectF source = path.boundingRect();
    double left = target.left();  // [px]
    double top = target.top();
    double right = target.right() + 1.0;
    double bottom = target.bottom() + 1.0;
    constexpr double kNudge = 0.1;  // [px]
    for (int attempt = 0; attempt < 60; ++attempt) {
        QTransform transform;
        transform.translate(left, top);
        transform.scale((right - left) / source.width(), (bottom - top) / source.height());
        transform.translate(-source.left(), -source.top());
        const std::vector<bool> mask = HardMask(art.size(), transform.map(path));
        const QRect got = MaskBounds(art.size(), mask);
        if (got == target) {
            PaintMask(art, mask, colour);
            return true;
        }
        left += got.left() > target.left() ? -kNudge : got.left() < target.left() ? kNudge : 0.0;
        top += got.top() > target.top() ? -kNudge : got.top() < target.top() ? kNudge : 0.0;
        right += got.right() < target.right() ? kNudge : got.right() > target.right() ? -kNudge : 0.0;
        bottom += got.bottom() < target.bottom() ? kNudge : got.bottom() > target.bottom() ? -kNudge : 0.0;
    }
    error = QStringLiteral("glyph does not settle into %1,%2 %3x%4")
                .arg(target.left())
                .arg(target.top())
                .arg(target.width())
                .arg(target.height());
    return false;
}

// The page marker: a triangle pointing left from mid-height (row 12, column 0) to the full-height right edge.
QImage DrawMarker()
{
    constexpr int kWidth = 9, kHeight = 25, kMiddle = 12;  // [px]
    QImage art = BlankArt(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
        for (int y = 0; y < kHeight; ++y) {
            // The slanting sides climb 12 rows over 8 columns: row offset within 3/2 of the column.
            if (2 * std::abs(y - kMiddle) <= 3 * x) {
                art.setPixel(x, y, x == kWidth - 1 ? kMarkerEdge : kMarkerInside);
            }
        }
    }
    return art;
}

// The x axis ruler: ticks hang from the top row every 10 px (0.1 m), longer every 50 px (0.5 m).
QImage DrawHorizontalRuler()
{
    QImage art = BlankArt(1001, 15);
    for (int x = 0; x <= 1000; x += 10) {
        const int length = x % 50 == 0 ? 15 : 10;  // [px]
        for (int y = 0; y < length; ++y) {
            art.setPixel(x, y, kBlack);
        }
    }
    return art;
}

// The height axis ruler: ticks every 10 px reach in from the chart side (right), full width every 50 px.
QImage DrawVerticalRuler()
{
    QImage art = BlankArt(15, 501);
    for (int y = 0; y <= 500; y += 10) {
        for (int x = y % 50 == 0 ? 0 : 5; x < 15; ++x) {
            art.setPixel(x, y, kBlack);
        }
    }
    return art;
}

// The ball: diffuse shading of a sphere lit from the upper right and the front, in eight greys, on a
// 10 x 10 square with its corners cut.
QImage DrawBall()
{
    constexpr int kSize = 10;  // [px]
    QImage art = BlankArt(kSize, kSize);
    const double light[3] = {1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0), 1.0 / std::sqrt(3.0)};
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const int cornerCut = (y == 0 || y == kSize - 1) ? 2 : (y == 1 || y == kSize - 2) ? 1 : 0;
            if (x < cornerCut || x >= kSize - cornerCut) {
                continue;
            }
            double nx = (x + 0.5 - kSize / 2.0) / (kSize / 2.0);
            double ny = (kSize / 2.0 - (y + 0.5)) / (kSize / 2.0);
            const double radius = std::hypot(nx, ny);
            if (radius > 1.0) {
                nx /= radius;
                ny /= radius;
            }
            const double nz = std::sqrt(std::max(0.0, 1.0 - nx * nx - ny * ny));
            const double diffuse = std::max(0.0, nx * light[0] + ny * light[1] + nz * light[2]);
            const int level = static_cast<int>(std::lround(diffuse * 7.0));  // 0 ... 7
            const int grey = 72 + 25 * level;                                // 72 ... 247
            art.setPixel(x, y, qRgb(grey, grey, grey));
        }
    }
    return art;
}

// A launch arrow from the picture's lower-left corner pixel to its upper-right corner pixel, with a filled
// head at the upper right; pixels within 0.95 px of the shaft's centre line make it about 2 px thick.
QImage DrawArrow(int width, int height)
{  // [px]
    QImage art = BlankArt(width, height);
    const double x0 = 0.0, y0 = height - 1.0;  // tail pixel [px]
    const double x1 = width - 1.0, y1 = 0.0;   // tip pixel [px]
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double dx = (x1 - x0) / length, dy = (y1 - y0) / length;
    constexpr double kHalfThickness = 0.95;  // [px]
    constexpr double kHeadLength = 10.0;     // [px]
    constexpr double kHeadHalfWidth = 4.5;   // [px]
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double along = (x - x0) * dx + (y - y0) * dy;    // [px] from the tail
            const double across = -(x - x0) * dy + (y - y0) * dx;  // [px] from the centre line
            const double fromTip = length - along;                 // [px]
            const bool onShaft = along >= -0.5 && along <= length + 0.5 && std::abs(across) <= kHalfThickness;
            const bool inHead = fromTip >= -0.5 && fromTip <= kHeadLength &&
                std::abs(across) <= kHeadHalfWidth * fromTip / kHeadLength + 0.5;
            if (onShaft || inHead) {
                art.setPixel(x, y, kArrowRed);
            }
        }
    }
    return art;
}

// "v0 = 10 м/с" with the 0 as the v's subscript, centred in the picture.
QImage DrawInitialSpeed(QString& error)
{
    const QFont main = LibFont(QStringLiteral("Liberation Serif"), 38, false, true, error);
    const QFont sub = LibFont(QStringLiteral("Liberation Serif"), 25, false, true, error);
    const QFontMetricsF mainMetrics(main);
    const QFontMetricsF subMetrics(sub);
    QPainterPath path;
    path.addText(QPointF(0, 0), main, QStringLiteral("v"));
    double x = mainMetrics.horizontalAdvance(QStringLiteral("v"));  // [px]
    path.addText(QPointF(x, 8.0), sub, QStringLiteral("0"));
    x += subMetrics.horizontalAdvance(QStringLiteral("0"));
    path.addText(QPointF(x, 0), main, QStringLiteral(" = 10 м/с"));

    QImage art = BlankArt(212, 54);
    const QRectF bounds = path.boundingRect();
    const QPointF shift(std::round((art.width() - bounds.width()) / 2.0 - bounds.left()),
                        std::round((art.height() - bounds.height()) / 2.0 - bounds.top()));
    PaintMask(art, HardMask(art.size(), path.translated(shift)), kBlack);
    return art;
}

// The template of the results table, for the pupil to copy: heading row, then one row per angle.
QImage DrawResultsTable(QString& error)
{
    const QFont heading = LibFont(QStringLiteral("Liberation Serif"), 20, false, true, error);
    const QFont body = LibFont(QStringLiteral("Liberation Serif"), 20, false, false, error);
    QImage picture(641, 156, QImage::Format_RGB32);
    picture.fill(kWhite);

    const int columns[] = {0, 150, 300, 640};           // ruled columns [px]
    const int rows[] = {0, 35, 59, 83, 107, 131, 155};  // ruled rows [px]
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(kBlack), 1));
    for (int x : columns) {
        painter.drawLine(x, rows[0], x, rows[6]);
    }
    for (int y : rows) {
        painter.drawLine(columns[0], y, columns[3], y);
    }

    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const auto cell = [&](int column, int row) {
        return QRect(columns[column] + 1, rows[row] + 1, columns[column + 1] - columns[column] - 1,
                     rows[row + 1] - rows[row] - 1);
    };
    const QString titles[] = {QStringLiteral("Номер опыта"), QStringLiteral("Угол, град."),
                              QStringLiteral("Дальность полета, м")};
    painter.setFont(heading);
    for (int column = 0; column < 3; ++column) {
        painter.drawText(cell(column, 0), Qt::AlignCenter, titles[column]);
    }
    painter.setFont(body);
    for (int row = 1; row <= 5; ++row) {
        painter.drawText(cell(0, row), Qt::AlignCenter, QString::number(row));
        painter.drawText(cell(1, row), Qt::AlignCenter, QString::number(15 * row));
    }
    return picture;
}

// Rounds every channel to a grid, choosing the finest grid that leaves at most 255 colours (one palette
// entry stays for the transparent key).
void Quantize(QImage& art)
{
    for (int step = 2;; ++step) {
        const auto snap = [step](int channel) { return std::min(255, (channel + step / 2) / step * step); };
        std::set<QRgb> colours;
        for (int y = 0; y < art.height(); ++y) {
            for (int x = 0; x < art.width(); ++x) {
                const QRgb p = art.pixel(x, y);
                if (qAlpha(p) == 255) {
                    colours.insert(qRgb(snap(qRed(p)), snap(qGreen(p)), snap(qBlue(p))));
                }
            }
        }
        if (colours.size() <= 255) {
            for (int y = 0; y < art.height(); ++y) {
                for (int x = 0; x < art.width(); ++x) {
                    const QRgb p = art.pixel(x, y);
                    if (qAlpha(p) == 255) {
                        art.setPixel(x, y, qRgb(snap(qRed(p)), snap(qGreen(p)), snap(qBlue(p))));
                    }
                }
            }
            return;
        }
    }
}

// Separable box blur of an alpha plane, in integers so that it gives the same result everywhere.
std::vector<int> BlurAlpha(const std::vector<int>& alpha, int width, int height, int radius)
{  // [px]
    std::vector<int> across(alpha.size()), out(alpha.size());
    const int span = 2 * radius + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int xs = x + k;
                sum += (xs >= 0 && xs < width) ? alpha[static_cast<size_t>(y * width + xs)] : 0;
            }
            across[static_cast<size_t>(y * width + x)] = sum / span;
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int ys = y + k;
                sum += (ys >= 0 && ys < height) ? across[static_cast<size_t>(ys * width + x)] : 0;
            }
            out[static_cast<size_t>(y * width + x)] = sum / span;
        }
    }
    return out;
}

// The title lettering: two lines of heavy sans-serif letters with a blue top-to-foot gradient, a thin white
// outline and a soft grey shadow to the lower right, all opaque; the background is the transparent key.
QImage DrawTitleLettering(QString& error)
{
    const QFont font = LibFont(QStringLiteral("Liberation Sans"), 29, true, false, error);
    const QFontMetricsF metrics(font);
    constexpr double kLeft = 2.0;            // [px]
    constexpr double kFirstBaseline = 25.0;  // [px]
    constexpr double kLinePitch = 35.0;      // [px]
    constexpr double kShadowOffset = 2.0;    // [px]
    const QString lines[] = {QStringLiteral("Изучение движения тела,"),
                             QStringLiteral("брошенного под углом к горизонту")};

    QImage canvas(524, 73, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    std::vector<QPainterPath> paths;
    QPainterPath all;
    for (int i = 0; i < 2; ++i) {
        QPainterPath line;
        line.addText(QPointF(kLeft, kFirstBaseline + i * kLinePitch), font, lines[i]);
        paths.push_back(line);
        all.addPath(line);
    }

    // Shadow: the letters' coverage, offset and blurred, laid over white as a grey.
    QImage shadowShape(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    shadowShape.fill(Qt::transparent);
    {
        QPainter painter(&shadowShape);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillPath(all.translated(kShadowOffset, kShadowOffset), QColor(Qt::black));
    }
    const int width = canvas.width(), height = canvas.height();
    std::vector<int> alpha(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            alpha[static_cast<size_t>(y * width + x)] = qAlpha(shadowShape.pixel(x, y));
        }
    }
    alpha = BlurAlpha(alpha, width, height, 1);
    constexpr int kShadowGrey = 120;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = alpha[static_cast<size_t>(y * width + x)];
            const int level = kShadowGrey * a / 255;  // premultiplied grey
            canvas.setPixel(x, y, qRgba(level, level, level, a));
        }
    }

    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPathStroker stroker;
    stroker.setWidth(2.4);
    stroker.setJoinStyle(Qt::RoundJoin);
    painter.fillPath(stroker.createStroke(all), QColor(Qt::white));
    for (int i = 0; i < 2; ++i) {
        const double baseline = kFirstBaseline + i * kLinePitch;
        QLinearGradient gradient(0, baseline - metrics.capHeight(), 0, baseline + metrics.descent());
        gradient.setColorAt(0.0, QColor(146, 178, 223));
        gradient.setColorAt(1.0, QColor(58, 94, 142));
        painter.fillPath(paths[static_cast<size_t>(i)], gradient);
    }
    painter.end();

    // Faint fringes become background; everything else is flattened onto white and made opaque.
    QImage art = BlankArt(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const QRgb p = canvas.pixel(x, y);
            const int a = qAlpha(p);
            if (a >= 80) {
                art.setPixel(x, y, qRgb(qRed(p) + 255 - a, qGreen(p) + 255 - a, qBlue(p) + 255 - a));
            }
        }
    }
    Quantize(art);
    return art;
}

// The range formula l = 2 v0x v0y / g, each part stretched onto its pixel box; the white inside of the
// frame is the transparent colour of the picture.
QImage DrawFormula(QString& error)
{
    const QFont italic = LibFont(QStringLiteral("Liberation Serif"), 40, false, true, error);
    const QFont index = LibFont(QStringLiteral("Liberation Serif"), 24, false, true, error);
    QImage art = BlankArt(210, 93);
    for (int x = 0; x < art.width(); ++x) {
        art.setPixel(x, 0, kFormulaBorder);
        art.setPixel(x, art.height() - 1, kFormulaBorder);
    }
    for (int y = 0; y < art.height(); ++y) {
        art.setPixel(0, y, kFormulaBorder);
        art.setPixel(art.width() - 1, y, kFormulaBorder);
    }
    const auto bar = [&art](int left, int right, int top, int bottom) {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                art.setPixel(x, y, kBlack);
            }
        }
    };
    bar(36, 57, 39, 39);  // equals sign
    bar(36, 57, 45, 45);
    bar(72, 196, 42, 44);  // fraction bar

    QPainterPath ell;
    ell.addText(QPointF(0, 0), italic, QStringLiteral("l"));
    QPainterPath gee;
    gee.addText(QPointF(0, 0), italic, QStringLiteral("g"));

    const QFontMetricsF big(italic);
    const QFontMetricsF small(index);
    constexpr double kIndexDrop = 9.0;  // [px] below the main baseline, at the design size
    constexpr double kGap = 10.0;       // [px] between the two products' factors, at the design size
    QPainterPath numerator;
    double x = 0.0;  // [px]
    const auto put = [&](const QFont& font, const QFontMetricsF& metrics, const QString& text, double drop) {
        numerator.addText(QPointF(x, drop), font, text);
        x += metrics.horizontalAdvance(text);
    };
    put(italic, big, QStringLiteral("2"), 0.0);
    put(italic, big, QStringLiteral("v"), 0.0);
    put(index, small, QStringLiteral("0x"), kIndexDrop);
    x += kGap;
    put(italic, big, QStringLiteral("v"), 0.0);
    put(index, small, QStringLiteral("0y"), kIndexDrop);

    const bool fitted = FitPath(art, ell, QRect(QPoint(12, 27), QPoint(21, 55)), kBlack, error) &&
        FitPath(art, numerator, QRect(QPoint(74, 8), QPoint(193, 38)), kBlack, error) &&
        FitPath(art, gee, QRect(QPoint(124, 63), QPoint(141, 83)), kBlack, error);
    if (!fitted) {
        return {};
    }
    return art;
}

bool SaveGif(const QDir& dir, const QString& name, const QImage& art, QRgb key, QString& error)
{
    QImage indexed;
    return !art.isNull() && ToIndexed(art, key, indexed, error) &&
        assetgen::WriteGif(dir.filePath(name), indexed, 0, error);
}

}  // namespace

int main(int argc, char** argv)
{
    // The pictures must not depend on a display: always render off screen, at unscaled pixels.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: asset-generator OUTDIR\n");
        return 2;
    }
    const QDir dir(args[1]);
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "asset-generator: cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    QString error;
    struct Gif {
        const char* name;
        std::function<QImage()> draw;
        QRgb key;
    };
    const std::vector<Gif> gifs = {
        {"marker.gif", DrawMarker, kWhite},
        {"ruler_horizontal.gif", DrawHorizontalRuler, kWhite},
        {"ruler_vertical.gif", DrawVerticalRuler, kWhite},
        {"ball.gif", DrawBall, kWhite},
        {"arrow_15.gif", [] { return DrawArrow(103, 29); }, kWhite},
        {"arrow_30.gif", [] { return DrawArrow(93, 54); }, kWhite},
        {"arrow_45.gif", [] { return DrawArrow(76, 76); }, kWhite},
        {"arrow_60.gif", [] { return DrawArrow(55, 93); }, kWhite},
        {"arrow_75.gif", [] { return DrawArrow(29, 103); }, kWhite},
        {"initial_speed.gif", [&error] { return DrawInitialSpeed(error); }, kWhite},
        {"title_lettering.gif", [&error] { return DrawTitleLettering(error); }, kLetteringKey},
        {"formula.gif", [&error] { return DrawFormula(error); }, kWhite},
    };
    for (const Gif& gif : gifs) {
        const QImage art = gif.draw();
        if (!error.isEmpty() || !SaveGif(dir, QString::fromLatin1(gif.name), art, gif.key, error)) {
            std::fprintf(stderr, "asset-generator: %s: %s\n", gif.name, qPrintable(error));
            return 1;
        }
    }
    const QImage table = DrawResultsTable(error);
    if (!error.isEmpty() ||
        !assetgen::WriteJpeg(dir.filePath(QStringLiteral("results_table.jpg")), table, kJpegQuality, error)) {
        std::fprintf(stderr, "asset-generator: results_table.jpg: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
