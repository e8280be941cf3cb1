// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of GIF and JPEG pictures from memory. The fixtures are encoded here with giflib and libjpeg, so
// every expected colour is one that went into the encoder, and broken data is made by cutting or patching
// good data.
#include "toolkit/pictures/gif_image.h"
#include "toolkit/pictures/jpeg_image.h"

#include <gif_lib.h>

#include <QList>
#include <QPair>
#include <QPoint>
#include <QSize>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

#include <optional>
#include <stdexcept>
#include <vector>

using Probes = QList<QPair<QPoint, QRgb>>;
// QTest keeps the values of a data column by meta type, so the optional colour needs one for the
// "transparent" column.
Q_DECLARE_METATYPE(std::optional<QRgb>)

namespace {

// Within each of the first four colours the three channels differ, so exchanged channels show:
// kRed with red and blue swapped would be (30, 20, 220), which is none of the others.
const QRgb kRed = qRgb(220, 20, 30);
const QRgb kGreen = qRgb(10, 200, 40);
const QRgb kBlue = qRgb(25, 35, 230);
const QRgb kYellow = qRgb(240, 230, 15);
const QRgb kBlack = qRgb(0, 0, 0);

// One GIF with a single frame, as EncodeGif() writes it. `indices` must hold width * height
// entries, since the encoder cuts rows out of it without a check, and the size of a colour map
// that is given must be a power of two from 2 up.
struct GifFixture {
    int screenWidth = 0;   // [px]
    int screenHeight = 0;  // [px]
    // Index into the global map; without a global map it has no colour to point at.
    int backgroundIndex = 0;
    std::vector<QRgb> globalMap;  // empty: none
    int left = 0;                 // [px]
    int top = 0;                  // [px]
    int width = 0;                // [px]
    int height = 0;               // [px]
    bool interlaced = false;
    std::vector<QRgb> localMap;         // empty: none
    std::vector<GifPixelType> indices;  // row by row, top row first
    // At this default EncodeGif() leaves out the graphics control block altogether.
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// Output callback of giflib. UserData is the pointer handed to EGifOpen(), here the QByteArray
// being filled, and returning the full count tells giflib that the write succeeded.
int WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int count)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    return count;
}

// Throws because the encoders return values, and QVERIFY can only leave a function that returns
// nothing.
void Require(bool condition, const char* what)
{
    if (!condition) {
        throw std::runtime_error(std::string("fixture encoding failed: ") + what);
    }
}

// The caller owns the result and frees it with GifFreeMapObject().
ColorMapObject* MakeMap(const std::vector<QRgb>& colors)
{
    // giflib takes a null map as "no colour map here", both for the screen and for a frame.
    if (colors.empty()) {
        return nullptr;
    }
    std::vector<GifColorType> entries;
    for (const QRgb color : colors) {
        entries.push_back({static_cast<GifByteType>(qRed(color)), static_cast<GifByteType>(qGreen(color)),
                           static_cast<GifByteType>(qBlue(color))});
    }
    // giflib copies the entries, so the vector may go out of scope here. It answers null for a
    // count such as 3 that is no power of two.
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(entries.size()), entries.data());
    Require(map != nullptr, "colour map size is not a power of two");
    return map;
}

// Writes the rows in file order, which for an interlaced frame is pass by pass.
QByteArray EncodeGif(const GifFixture& fixture)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToBuffer, &error);
    Require(gif != nullptr, "EGifOpen");
    // Must come before the screen descriptor, because the signature is written together with it.
    // The graphics control block used for transparency belongs to GIF89a.
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = MakeMap(fixture.globalMap);
    ColorMapObject* localMap = MakeMap(fixture.localMap);
    // giflib keeps its own copy of the map it is given, here and in the image descriptor, so both
    // of ours are still to be freed at the end.
    Require(EGifPutScreenDesc(gif, fixture.screenWidth, fixture.screenHeight, 8, fixture.backgroundIndex, globalMap) ==
                GIF_OK,
            "screen descriptor");
    // A graphics control block applies to the frame that follows it, so it has to be written ahead
    // of the image descriptor.
    if (fixture.transparentIndex != NO_TRANSPARENT_COLOR) {
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, fixture.transparentIndex};
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        Require(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK,
                "graphics control");
    }
    Require(EGifPutImageDesc(gif, fixture.left, fixture.top, fixture.width, fixture.height, fixture.interlaced,
                             localMap) == GIF_OK,
            "image descriptor");
    std::vector<int> rowOrder;
    // giflib only records the interlace flag and writes rows in the order it receives them, so the
    // four passes are laid out here. For a height of 11 the order is 0, 8, then 4, then 2, 6, 10,
    // then 1, 3, 5, 7, 9.
    if (fixture.interlaced) {
        for (const auto& [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = first; y < fixture.height; y += step) {
                rowOrder.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < fixture.height; ++y) {
            rowOrder.push_back(y);
        }
    }
    std::vector<GifPixelType> row;
    for (const int y : rowOrder) {
        // EGifPutLine() wants a pointer to writable pixels, so each row goes through a copy and
        // the fixture stays const. Row y covers the entries from y * width up to, but not
        // including, (y + 1) * width.
        row.assign(fixture.indices.begin() + y * fixture.width, fixture.indices.begin() + (y + 1) * fixture.width);
        Require(EGifPutLine(gif, row.data(), fixture.width) == GIF_OK, "raster line");
    }
    // Closing writes the trailer and releases `gif`; `out` is a complete file only after this.
    Require(EGifCloseFile(gif, &error) == GIF_OK, "close");
    GifFreeMapObject(globalMap);
    GifFreeMapObject(localMap);
    return out;
}

// Overwrites a 16-bit field in GIF byte order, low byte first: 0x1234 becomes 0x34, 0x12. Both
// bytes must already exist in `data`, and `value` must lie in 0..0xFFFF.
void PutWord(QByteArray& data, qsizetype at, int value)
{
    data[at] = static_cast<char>(value & 0xFF);
    data[at + 1] = static_cast<char>(value >> 8);
}

// The broken GIFs are patched into this one by fixed offsets: screen width at 6, height at 8,
// flags at 10, colour map at 13, image descriptor at 25. A transparent index would put an
// extension before the descriptor, and another map size would move it, so either change upsets
// those offsets.
GifFixture FourColourFrame()
{
    return {.screenWidth = 3,
            .screenHeight = 2,
            .globalMap = {kRed, kGreen, kBlue, kYellow},
            .width = 3,
            .height = 2,
            .indices = {0, 1, 2, 3, 2, 1}};
}

// Where the image descriptor of FourColourFrame() starts: after the header, the screen and its colour map.
constexpr qsizetype kFourColourDescriptor = 13 + 3 * 4;

// A frame with a long raster for the truncation case: header, map and descriptor take 13 + 16 * 3
// + 10 = 71 bytes, and nearly all the rest is pixel data.
GifFixture NoisyFrame()
{
    GifFixture fixture{.screenWidth = 32, .screenHeight = 32, .width = 32, .height = 32};
    for (int i = 0; i < 16; ++i) {
        // Red alone, in steps of 16, already makes the 16 colours distinct, so a wrong index gives
        // a wrong colour. The interlaced case borrows this map for that.
        fixture.globalMap.push_back(qRgb(i * 16, 255 - i * 16, (i * 53) % 256));
    }
    for (int i = 0; i < 32 * 32; ++i) {
        // The i / 5 term shifts the regular step of 7 after every fifth pixel, which leaves fewer
        // repeats for the compression: i = 4 gives 12, i = 5 gives 36 % 16 = 4.
        fixture.indices.push_back(static_cast<GifPixelType>((i * 7 + i / 5) % 16));
    }
    return fixture;
}

// The test rows fill this by position, {image, true} for grayscale and {image, false, true} for
// progressive, so swapping the two flags would change the fixtures without a compile error.
struct JpegFixture {
    QImage source;
    bool grayscale = false;
    bool progressive = false;
};

// Quality 100 without chroma subsampling keeps flat blocks within a step or two of their colour.
QByteArray EncodeJpeg(const JpegFixture& fixture)
{
    // RGB888 stores the bytes as red, green, blue in memory, which is the order JCS_RGB expects.
    const QImage rgb = fixture.source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // With the standard handler a fatal encoder error prints its message and exits the test
    // program, so no error checks follow below.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the memory itself and replaces it as it
    // grows. `buffer` and `size` are final only after jpeg_finish_compress().
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = fixture.grayscale ? 1 : 3;
    info.in_color_space = fixture.grayscale ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults are chosen from in_color_space, so that has to be set before, while quality,
    // sampling and progression have to come after or they would be overwritten.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int c = 0; c < info.num_components; ++c) {
        // For colour input the defaults halve the chroma resolution in both directions, which
        // would blend colours across neighbouring pixels.
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    if (fixture.progressive) {
        // Builds the list of scans from the number of components, which is known only once the
        // defaults are set.
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row;
    // jpeg_write_scanlines() advances next_scanline, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
        const uchar* line = rgb.constScanLine(static_cast<int>(info.next_scanline));
        row.clear();
        for (int x = 0; x < rgb.width(); ++x) {
            if (fixture.grayscale) {
                // Only the red byte is taken, so a grayscale fixture must have a source whose
                // three channels are equal.
                row.push_back(line[3 * x]);
            } else {
                row.insert(row.end(), line + 3 * x, line + 3 * x + 3);
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The bytes are copied before the buffer is released; libjpeg allocated it with malloc, hence
    // free and not delete.
    QByteArray out(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return out;
}

// The left colour fills size.width() / 2 columns, rounded down. With widths of 16 or 32 the edge
// falls on a multiple of 8, so no JPEG block mixes the two colours and each one survives the
// encoding nearly unchanged.
QImage TwoHalves(QSize size, QRgb left, QRgb right)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(right);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width() / 2; ++x) {
            image.setPixel(x, y, left);
        }
    }
    return image;
}

// Computed from the coordinates and so the same on every run. The busy content makes the
// compressed scan long, so that cuts at half the file or near its end fall into picture data.
QImage Noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * x + y * 91) % 256, (x * y * 13) % 256));
        }
    }
    return image;
}

// Offset of the frame header marker (baseline or progressive) in a JPEG.
qsizetype FrameHeader(const QByteArray& jpeg)
{
    // Skips the two-byte start-of-image marker; from there the file is a chain of segments, each
    // with its own length.
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<uchar>(jpeg[at]) == 0xFF) {
        const uchar marker = static_cast<uchar>(jpeg[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            return at;
        }
        // The stored length is big-endian and counts its own two bytes but not the marker. A
        // segment at offset 2 with length 16 is thus followed by one at 2 + 2 + 16 = 20.
        at += 2 + (static_cast<uchar>(jpeg[at + 2]) << 8 | static_cast<uchar>(jpeg[at + 3]));
    }
    throw std::runtime_error("fixture has no frame header");
}

// The JPEG with its first scan (marker, header and entropy-coded data) repeated `copies` more times: libjpeg
// only warns about a repeated scan and decodes each one over the whole picture.
QByteArray RepeatFirstScan(const QByteArray& jpeg, int copies)
{
    const qsizetype scan = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (scan < 0) {
        throw std::runtime_error("fixture has no scan");
    }
    // Steps over the marker and the scan header, whose length field counts itself, to the first
    // byte of the coded data.
    qsizetype end = scan + 2 + (static_cast<uchar>(jpeg[scan + 2]) << 8 | static_cast<uchar>(jpeg[scan + 3]));
    // The data ends at the next marker: 0xFF followed by anything but a stuffed 0x00 or a restart marker.
    while (end + 1 < jpeg.size() &&
           !(static_cast<uchar>(jpeg[end]) == 0xFF && static_cast<uchar>(jpeg[end + 1]) != 0x00 &&
             (static_cast<uchar>(jpeg[end + 1]) < 0xD0 || static_cast<uchar>(jpeg[end + 1]) > 0xD7))) {
        ++end;
    }
    // The copies go in directly behind the original, where the tables it was coded with are still
    // in force; later scans and the end marker follow unchanged. With copies = 100 the first scan
    // occurs 101 times.
    return jpeg.left(end) + jpeg.mid(scan, end - scan).repeated(copies) + jpeg.mid(end);
}

// The tolerance is inclusive and holds for each channel on its own: with 3, an expected 200
// accepts 197 to 203. Alpha is not compared.
bool Near(QRgb actual, QRgb expected, int tolerance)
{
    return qAbs(qRed(actual) - qRed(expected)) <= tolerance && qAbs(qGreen(actual) - qGreen(expected)) <= tolerance &&
        qAbs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// A failing QVERIFY2 leaves only this function. The failure is recorded, but the calling test runs
// on to its next check.
void CheckProbes(const QImage& pixels, const Probes& probes, int tolerance)
{
    for (const auto& [point, expected] : probes) {
        const QRgb actual = pixels.pixel(point);
        QVERIFY2(Near(actual, expected, tolerance),
                 qPrintable(QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                                .arg(point.x())
                                .arg(point.y())
                                .arg(actual & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(expected & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
    }
}

// Letters outside ASCII show whether the name comes through the exception's byte string intact as
// UTF-8.
const QString kBrokenName = QString::fromUtf8("испорченный мяч.pic");

// A failed load names the picture and leaves the earlier picture in place.
template<typename Picture> void CheckRefused(const QByteArray& good, const QByteArray& broken)
{
    Picture picture;
    // A good picture comes first so that there is something to lose: on an empty object, a failed
    // load that cleared the picture would go unnoticed.
    picture.LoadFromData(good, QStringLiteral("good"));
    const QImage before = picture.Pixels();
    const std::optional<QRgb> transparentBefore = picture.TransparentColor();
    // Only PictureError counts as a refusal. An exception of another type is not caught here and
    // leaves the test.
    try {
        picture.LoadFromData(broken, kBrokenName);
        QFAIL("broken data was accepted");
    } catch (const toolkit::PictureError& error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(message.contains(kBrokenName), qPrintable(message));
    }
    QCOMPARE(picture.Pixels(), before);
    QCOMPARE(picture.TransparentColor(), transparentBefore);
}

}  // namespace

// QTest runs each test slot once per row of the slot with the same name plus _data, so a new case
// is usually just a new row.
class PictureDecodingTest : public QObject {
    Q_OBJECT

private slots:
    void gifFirstFrameOnItsScreen_data();
    void gifFirstFrameOnItsScreen();
    void gifBrokenDataRefused_data();
    void gifBrokenDataRefused();
    void jpegPixels_data();
    void jpegPixels();
    void jpegBrokenDataRefused_data();
    void jpegBrokenDataRefused();
};

void PictureDecodingTest::gifFirstFrameOnItsScreen_data()
{
    // QFETCH finds a column by this name and expects exactly this type, so both must match the
    // variables in the test slot.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");
    QTest::addColumn<std::optional<QRgb>>("transparent");

    QTest::newRow("global map, every pixel")
        << EncodeGif(FourColourFrame()) << QSize(3, 2) << Probes{{{0, 0}, kRed},    {{1, 0}, kGreen}, {{2, 0}, kBlue},
                                                                 {{0, 1}, kYellow}, {{1, 1}, kBlue},  {{2, 1}, kGreen}}
        << std::optional<QRgb>();

    // The transparent pixel is still expected in its map colour; transparency is reported
    // separately, through TransparentColor().
    QTest::newRow("transparent index drawn with its colour")
        << EncodeGif({.screenWidth = 2,
                      .screenHeight = 1,
                      .globalMap = {kRed, kGreen},
                      .width = 2,
                      .height = 1,
                      .indices = {0, 1},
                      .transparentIndex = 1})
        << QSize(2, 1) << Probes{{{0, 0}, kRed}, {{1, 0}, kGreen}} << std::optional<QRgb>(kGreen);

    // Both maps have a colour for each index, so using the wrong one shows: index 1 must give
    // kYellow and not kGreen, and the transparent index 0 must give kBlue and not kRed.
    QTest::newRow("local colour map wins over the global one")
        << EncodeGif({.screenWidth = 2,
                      .screenHeight = 1,
                      .globalMap = {kRed, kGreen},
                      .width = 2,
                      .height = 1,
                      .localMap = {kBlue, kYellow},
                      .indices = {1, 0},
                      .transparentIndex = 0})
        << QSize(2, 1) << Probes{{{0, 0}, kYellow}, {{1, 0}, kBlue}} << std::optional<QRgb>(kBlue);

    GifFixture interlaced = NoisyFrame();
    interlaced.screenWidth = interlaced.width = 2;
    // Eleven is no multiple of 8, so the passes differ in length and the last ones end at
    // different rows.
    interlaced.screenHeight = interlaced.height = 11;
    interlaced.interlaced = true;
    interlaced.indices.clear();
    Probes rows;
    for (int y = 0; y < interlaced.height; ++y) {
        // As 5 and 16 share no factor, the eleven rows get eleven different colours (y = 0 gives
        // 3, y = 1 gives 8, y = 2 gives 13), and any row put in the wrong place is noticed.
        const int index = (y * 5 + 3) % 16;
        interlaced.indices.insert(interlaced.indices.end(), 2, static_cast<GifPixelType>(index));
        rows << qMakePair(QPoint(0, y), interlaced.globalMap[index])
             << qMakePair(QPoint(1, y), interlaced.globalMap[index]);
    }
    QTest::newRow("interlaced rows in display order")
        << EncodeGif(interlaced) << QSize(2, 11) << rows << std::optional<QRgb>();

    QTest::newRow("frame inside the screen, background around")
        << EncodeGif({.screenWidth = 4,
                      .screenHeight = 3,
                      .backgroundIndex = 2,
                      .globalMap = {kRed, kGreen, kBlue, kYellow},
                      .left = 1,
                      .top = 1,
                      .width = 2,
                      .height = 2,
                      .indices = {0, 1, 3, 0}})
        << QSize(4, 3) << Probes{{{0, 0}, kBlue}, {{3, 0}, kBlue},  {{0, 2}, kBlue},   {{3, 1}, kBlue}, {{1, 0}, kBlue},
                                 {{1, 1}, kRed},  {{2, 1}, kGreen}, {{1, 2}, kYellow}, {{2, 2}, kRed}}
        << std::optional<QRgb>();

    // The frame starts at column 2 of a screen 3 wide, so only its first column and its first two
    // rows fit: index 1 lands at (2, 1) and index 3 at (2, 2). The other probes see the
    // background, index 0.
    QTest::newRow("frame past the screen clipped")
        << EncodeGif({.screenWidth = 3,
                      .screenHeight = 3,
                      .globalMap = {kRed, kGreen, kBlue, kYellow},
                      .left = 2,
                      .top = 1,
                      .width = 2,
                      .height = 3,
                      .indices = {1, 2, 3, 2, 1, 2}})
        << QSize(3, 3) << Probes{{{2, 0}, kRed}, {{1, 1}, kRed}, {{2, 1}, kGreen}, {{2, 2}, kYellow}}
        << std::optional<QRgb>();

    // Background index 1 would be kBlue in the local map, but that map belongs to the frame alone,
    // so the uncovered pixel is expected black.
    QTest::newRow("no global map, black background")
        << EncodeGif({.screenWidth = 2,
                      .screenHeight = 1,
                      .backgroundIndex = 1,
                      .left = 1,
                      .width = 1,
                      .height = 1,
                      .localMap = {kGreen, kBlue},
                      .indices = {1}})
        << QSize(2, 1) << Probes{{{0, 0}, kBlack}, {{1, 0}, kBlue}} << std::optional<QRgb>();
}

void PictureDecodingTest::gifFirstFrameOnItsScreen()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);
    QFETCH(std::optional<QRgb>, transparent);

    toolkit::TGIFImage picture;
    picture.LoadFromData(data, QStringLiteral("fixture.gif"));
    QCOMPARE(picture.Pixels().format(), QImage::Format_RGB32);
    QCOMPARE(QSize(picture.Width(), picture.Height()), size);
    // GIF stores its colours exactly, hence no tolerance.
    CheckProbes(picture.Pixels(), probes, 0);
    QCOMPARE(picture.TransparentColor(), transparent);

    // Clone() hands back the base type; the cast checks that the copy is still a GIF picture and
    // not just some graphic with the same pixels.
    const std::unique_ptr<toolkit::TGraphic> copy = picture.Clone();
    QVERIFY(dynamic_cast<toolkit::TGIFImage*>(copy.get()) != nullptr);
    QCOMPARE(copy->Pixels(), picture.Pixels());
    QCOMPARE(copy->TransparentColor(), transparent);
}

void PictureDecodingTest::gifBrokenDataRefused_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray good = EncodeGif(FourColourFrame());
    const QByteArray noisy = EncodeGif(NoisyFrame());

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("this is no picture at all, just words");
    QTest::newRow("signature only") << QByteArray("GIF89a");
    // Two thirds of the file lies well past the 71 bytes of header, map and descriptor, so all of
    // these read correctly and the data runs out among the pixels.
    QTest::newRow("truncated in the raster") << noisy.left(noisy.size() * 2 / 3);

    // Keeps header, screen and colour map and puts the GIF trailer where the descriptor was: a
    // properly ended file without a picture in it.
    QByteArray noFrame = good.left(kFourColourDescriptor);
    noFrame.append(';');
    QTest::newRow("no frame") << noFrame;

    // Two colours in the map, the same raster of indices 0..3.
    QByteArray pastPalette = good;
    // The low three bits of the flags hold the map size as a power of two less one: 1 means 4
    // colours, 0 means 2.
    pastPalette[10] = static_cast<char>(pastPalette[10] & ~0x07);
    // Takes out the third and fourth entries, 6 bytes from offset 19, so that the descriptor again
    // follows the map directly and only the pixel values are at fault.
    pastPalette.remove(13 + 3 * 2, 3 * 2);
    QTest::newRow("pixel values past the colour map") << pastPalette;

    QByteArray emptyFrame = good;
    // In the descriptor the separator byte and the two position words come first, so the width is
    // at +5 and the height at +7.
    PutWord(emptyFrame, kFourColourDescriptor + 5, 0);
    QTest::newRow("empty frame") << emptyFrame;

    QByteArray emptyScreen = good;
    PutWord(emptyScreen, 8, 0);
    QTest::newRow("empty screen") << emptyScreen;

    QByteArray hugeScreen = good;
    // 65535 * 65535 is about 4.29 billion pixels, claimed by a file of a few dozen bytes; the size
    // has to be refused on the strength of the header.
    PutWord(hugeScreen, 6, 0xFFFF);
    PutWord(hugeScreen, 8, 0xFFFF);
    QTest::newRow("screen of 4 gigapixels") << hugeScreen;

    QByteArray hugeFrame = good;
    // The screen stays at 3 x 2 here, so a limit on the screen size alone would not catch this
    // frame.
    PutWord(hugeFrame, kFourColourDescriptor + 5, 0xFFFF);
    PutWord(hugeFrame, kFourColourDescriptor + 7, 0xFFFF);
    QTest::newRow("frame of 4 gigapixels") << hugeFrame;
}

void PictureDecodingTest::gifBrokenDataRefused()
{
    QFETCH(QByteArray, data);
    CheckRefused<toolkit::TGIFImage>(EncodeGif(FourColourFrame()), data);
}

void PictureDecodingTest::jpegPixels_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Probes>("probes");

    const QRgb brick = qRgb(200, 40, 30);
    const QRgb sky = qRgb(30, 60, 210);
    // The probes include both sides of the colour edge, x = 15 and x = 16, and the outer corners,
    // so a shifted or cropped picture fails.
    const Probes halves{{{0, 0}, brick}, {{15, 15}, brick}, {{8, 4}, brick},
                        {{16, 0}, sky},  {{31, 15}, sky},   {{24, 9}, sky}};
    QTest::newRow("colour") << EncodeJpeg({TwoHalves({32, 16}, brick, sky)}) << QSize(32, 16) << halves;
    QTest::newRow("progressive") << EncodeJpeg({TwoHalves({32, 16}, brick, sky), false, true}) << QSize(32, 16)
                                 << halves;

    const QRgb dark = qRgb(0x30, 0x30, 0x30);
    const QRgb light = qRgb(0xC0, 0xC0, 0xC0);
    QTest::newRow("grayscale as RGB") << EncodeJpeg({TwoHalves({16, 8}, dark, light), true}) << QSize(16, 8)
                                      << Probes{{{0, 0}, dark}, {{7, 7}, dark}, {{8, 0}, light}, {{15, 7}, light}};

    const QRgb leaf = qRgb(90, 160, 40);
    // JPEG codes whole 8 x 8 blocks, so the encoder pads this picture. The decoded one must be 5 x
    // 3 again, with (4, 2) as its last pixel.
    QTest::newRow("size not a multiple of the block")
        << EncodeJpeg({TwoHalves({5, 3}, leaf, leaf)}) << QSize(5, 3) << Probes{{{0, 0}, leaf}, {{4, 2}, leaf}};
}

void PictureDecodingTest::jpegPixels()
{
    QFETCH(QByteArray, data);
    QFETCH(QSize, size);
    QFETCH(Probes, probes);

    toolkit::TJPEGImage picture;
    picture.LoadFromData(data, QStringLiteral("fixture.jpg"));
    QCOMPARE(picture.Pixels().format(), QImage::Format_RGB32);
    QCOMPARE(QSize(picture.Width(), picture.Height()), size);
    // JPEG is lossy even at quality 100, through the colour conversion and rounding, so each
    // channel may be off by up to 3.
    CheckProbes(picture.Pixels(), probes, 3);
    QVERIFY(!picture.TransparentColor().has_value());

    const std::unique_ptr<toolkit::TGraphic> copy = picture.Clone();
    QVERIFY(dynamic_cast<toolkit::TJPEGImage*>(copy.get()) != nullptr);
    QCOMPARE(copy->Pixels(), picture.Pixels());
}

void PictureDecodingTest::jpegBrokenDataRefused_data()
{
    QTest::addColumn<QByteArray>("data");

    const QByteArray noisy = EncodeJpeg({Noise({64, 64})});
    const qsizetype frameHeader = FrameHeader(noisy);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("garbage") << QByteArray("this is no picture at all, just words");
    QTest::newRow("start of image only") << QByteArray("\xFF\xD8", 2);
    // Half the offset of the frame header lies before any picture size has been stated.
    QTest::newRow("truncated in the tables") << noisy.left(frameHeader / 2);
    QTest::newRow("truncated in the middle") << noisy.left(noisy.size() / 2);
    // The last 8 bytes are the two-byte end marker and 6 bytes of coded data, so nearly the whole
    // picture could be decoded and the load must fail all the same.
    QTest::newRow("truncated at the last bytes") << noisy.left(noisy.size() - 8);

    // Height and width of 60000 each: within libjpeg's own limit, far past ours.
    QByteArray huge = noisy;
    // Behind the marker, the length and the precision byte come height at +5 and width at +7, high
    // byte first, unlike in a GIF: 60000 is 0xEA60, stored as 0xEA, 0x60.
    huge[frameHeader + 5] = huge[frameHeader + 7] = static_cast<char>(60000 >> 8);
    huge[frameHeader + 6] = huge[frameHeader + 8] = static_cast<char>(60000 & 0xFF);
    QTest::newRow("3.6 gigapixels") << huge;

    // A few kilobytes of repeated scans would keep the decoder busy for as long as the file is long.
    QTest::newRow("endless scans") << RepeatFirstScan(EncodeJpeg({Noise({64, 64}), false, true}), 100);
}

void PictureDecodingTest::jpegBrokenDataRefused()
{
    QFETCH(QByteArray, data);
    // The good picture differs from the broken data in size and colours, so pixels left over from
    // a failed load would show in the comparison.
    CheckRefused<toolkit::TJPEGImage>(EncodeJpeg({TwoHalves({16, 16}, kRed, kBlue)}), data);
}

QTEST_MAIN(PictureDecodingTest)
#include "test_picture_decoding.moc"
