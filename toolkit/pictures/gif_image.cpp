// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of GIF pictures held in memory through giflib.
#include "toolkit/pictures/gif_image.h"

#include <gif_lib.h>

#include <QRect>

#include <algorithm>
#include <cstring>

namespace toolkit {

namespace {

// Decodes the first frame of a GIF held in memory into an opaque image the size of the logical
// screen. LoadFromData first walks the raw blocks to bound the memory giflib would claim, then
// lets giflib read through a memory callback, and finally paints the frame over the background
// colour. Each refusal goes through Fail, which throws, so the work is done on locals and the
// object's members change only after the last check has passed.
[[noreturn]] void Fail(const QString& name, const QString& reason)
{
    throw PictureError(QStringLiteral("Cannot decode the GIF picture \"%1\": %2").arg(name, reason).toStdString());
}

// giflib leaves its error code unset for some refusals, such as a frame of no pixels.
QString GiflibReason(int error)
{
    const char* text = GifErrorString(error);
    return text ? QString::fromLatin1(text) : QStringLiteral("giflib refused the data");
}

struct MemoryReader {
    const GifByteType* data;
    qsizetype size;      // [bytes]
    qsizetype position;  // [bytes]
};

// Hands giflib the next bytes and moves the position on. Near the end it returns fewer than
// wanted, down to 0, which giflib takes as a read error, so truncated data fails there instead of
// being read past its end.
int ReadFromMemory(GifFileType* gif, GifByteType* into, int wanted)
{
    auto* reader = static_cast<MemoryReader*>(gif->UserData);
    const qsizetype count = std::min<qsizetype>(wanted, reader->size - reader->position);
    std::memcpy(into, reader->data + reader->position, static_cast<size_t>(count));
    reader->position += count;
    return static_cast<int>(count);
}

// Lets a unique_ptr own the giflib handle, so it is closed on a throw from Fail as well as on
// normal return. Closing also frees the saved frames and colour maps, so pointers into them must
// not outlive the handle.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// DGifSlurp allocates every frame's raster from the size its descriptor claims, before reading a pixel, so a
// few bytes could ask for gigabytes. Walks the block structure without decoding and tells whether the frames
// claim more than kMaxPixels together. Malformed structure ends the walk; giflib reports it afterwards.
bool FramesClaimTooMuch(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype size = data.size();
    constexpr qsizetype kScreenDescriptorEnd = 13;
    constexpr uchar kColorTableFlag = 0x80;
    if (size < kScreenDescriptorEnd) {
        return false;
    }
    qsizetype position = kScreenDescriptorEnd;
    const auto skipColorTable = [&](uchar flags) {
        if (flags & kColorTableFlag) {
            // The low three bits give the table's size as a power of two, at three bytes per
            // colour: flags 0x87 give 3 << 8 = 768 bytes, or 256 colours.
            position += qsizetype{3} << ((flags & 0x07) + 1);
        }
    };
    // Sub-blocks are a length byte followed by that many bytes, ended by a length of 0. Returns
    // false if the data runs out before that end; a length may carry position past size, which the
    // loop condition catches before the next read.
    const auto skipSubBlocks = [&] {
        while (position < size) {
            const uchar length = bytes[position++];
            if (length == 0) {
                return true;
            }
            position += length;
        }
        return false;
    };
    // Byte 10 holds the screen descriptor's flags; a global colour table, if flagged, follows the
    // 13 header bytes directly.
    skipColorTable(bytes[10]);
    qint64 claimed = 0;  // [px]
    while (position < size) {
        const uchar introducer = bytes[position++];
        if (introducer == 0x21) {
            ++position;  // the extension's label
            if (!skipSubBlocks()) {
                return false;
            }
        } else if (introducer == 0x2C) {
            constexpr qsizetype kImageDescriptorSize = 9;
            if (position + kImageDescriptorSize > size) {
                return false;
            }
            // Sizes are stored low byte first: 0x40 0x01 is 0x40 + 0x01 * 256 = 320.
            const qint64 width = bytes[position + 4] | bytes[position + 5] << 8;
            const qint64 height = bytes[position + 6] | bytes[position + 7] << 8;
            claimed += width * height;
            // Tested after every frame, so many small frames add up like one large one. A single
            // frame of 8192 x 8192 is exactly kMaxPixels and still passes.
            if (claimed > kMaxPixels) {
                return true;
            }
            const uchar flags = bytes[position + 8];
            position += kImageDescriptorSize;
            skipColorTable(flags);
            ++position;  // the LZW minimum code size
            if (!skipSubBlocks()) {
                return false;
            }
        } else {
            // The trailer or an unknown block ends the walk; the frames counted up to here were
            // within the limit.
            return false;
        }
    }
    return false;
}

}  // namespace

void TGIFImage::LoadFromData(const QByteArray& data, const QString& name)
{
    if (data.isEmpty()) {
        Fail(name, QStringLiteral("no data"));
    }
    if (FramesClaimTooMuch(data)) {
        Fail(name, QStringLiteral("its frames are larger than %1 pixels").arg(kMaxPixels));
    }
    // Declared before the handle because giflib keeps a pointer to it and reads through it until
    // the handle is closed.
    MemoryReader reader{reinterpret_cast<const GifByteType*>(data.constData()), data.size(), 0};
    int error = D_GIF_SUCCEEDED;
    const std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif) {
        Fail(name, GiflibReason(error));
    }
    const qint64 screenWidth = gif->SWidth;    // [px]
    const qint64 screenHeight = gif->SHeight;  // [px]
    if (screenWidth <= 0 || screenHeight <= 0) {
        Fail(name, QStringLiteral("its screen is empty"));
    }
    // The screen needs its own check: the walk above sums only frame sizes, and a tiny frame may
    // sit on a huge screen. The 64-bit operands keep the product from overflowing.
    if (screenWidth * screenHeight > kMaxPixels) {
        Fail(name, QStringLiteral("its screen is larger than %1 pixels").arg(kMaxPixels));
    }
    if (DGifSlurp(gif.get()) != GIF_OK) {
        Fail(name, GiflibReason(gif->Error));
    }
    if (gif->ImageCount < 1) {
        Fail(name, QStringLiteral("it has no frame"));
    }

    const SavedImage& frame = gif->SavedImages[0];
    const GifImageDesc& descriptor = frame.ImageDesc;
    if (descriptor.Width <= 0 || descriptor.Height <= 0 || !frame.RasterBits) {
        Fail(name, QStringLiteral("its first frame is empty"));
    }
    // A frame's own colour map takes precedence over the global one.
    const ColorMapObject* colorMap = descriptor.ColorMap ? descriptor.ColorMap : gif->SColorMap;
    if (!colorMap || colorMap->ColorCount <= 0) {
        Fail(name, QStringLiteral("its first frame has no colour map"));
    }
    const auto paletteColor = [colorMap](int index) {
        const GifColorType& color = colorMap->Colors[index];
        return qRgb(color.Red, color.Green, color.Blue);
    };

    QRgb background = qRgb(0, 0, 0);
    // A background index past the global map leaves the background black.
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& color = gif->SColorMap->Colors[gif->SBackGroundColor];
        background = qRgb(color.Red, color.Green, color.Blue);
    }
    QImage pixels(static_cast<int>(screenWidth), static_cast<int>(screenHeight), QImage::Format_RGB32);
    if (pixels.isNull()) {
        Fail(name, QStringLiteral("out of memory"));
    }
    pixels.fill(background);

    // DGifSlurp has already put the rows of an interlaced frame in display order.
    const QRect frameRect(descriptor.Left, descriptor.Top, descriptor.Width, descriptor.Height);
    // Clips the frame to the screen. A frame wholly outside gives an empty rectangle, the loop
    // does not run and only the background shows.
    const QRect visible = frameRect & pixels.rect();
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        // Source rows are as wide as the whole frame, even where the screen cuts it off. For a
        // frame 100 wide with its top at 5, screen row 7 starts at raster offset (7 - 5) * 100 =
        // 200.
        const GifByteType* source = frame.RasterBits + static_cast<qsizetype>(y - frameRect.top()) * frameRect.width() +
            (visible.left() - frameRect.left());
        auto* target = reinterpret_cast<QRgb*>(pixels.scanLine(y)) + visible.left();
        for (int x = 0; x < visible.width(); ++x) {
            // Checked before the lookup, since paletteColor indexes the map without a bounds check
            // of its own.
            if (source[x] >= colorMap->ColorCount) {
                Fail(name,
                     QStringLiteral("pixel value %1 lies past its colour map of %2 colours")
                         .arg(source[x])
                         .arg(colorMap->ColorCount));
            }
            target[x] = paletteColor(source[x]);
        }
    }

    // A transparent index past the colour map is no pixel's value (those were refused above): nothing is left out.
    std::optional<QRgb> transparentColor;
    GraphicsControlBlock control{};
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // Index 0 asks for the control block of the first frame, the one painted above. Using the same
    // map makes the colour match the painted pixels exactly.
    if (DGifSavedExtensionToGCB(gif.get(), 0, &control) == GIF_OK && control.TransparentColor != NO_TRANSPARENT_COLOR &&
        control.TransparentColor < colorMap->ColorCount) {
        transparentColor = paletteColor(control.TransparentColor);
    }

    // Nothing below can fail, so a throw above leaves the old picture and its transparent colour
    // together.
    pixels_ = std::move(pixels);
    transparentColor_ = transparentColor;
}

std::unique_ptr<TGraphic> TGIFImage::Clone() const
{
    return std::make_unique<TGIFImage>(*this);
}

}  // namespace toolkit
