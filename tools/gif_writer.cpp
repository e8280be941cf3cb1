// SPDX-License-Identifier: GPL-3.0-or-later
// GIF89a encoding through giflib's streaming encoder into memory, then one write of the finished bytes (giflib's
// own file output would create the file readable by its owner only).
#include "gif_writer.h"

#include <QFile>

#include <gif_lib.h>

#include <array>
#include <vector>

namespace assetgen {

namespace {

// giflib wants a colour map whose size is a power of two (at least 2); the unused tail stays black.
int ColourMapSize(int colours)
{
    // Doubling from 2 gives the smallest power of two that holds the colours: 5 gives 8, 256 stays
    // 256, and 0 or 1 gives 2.
    int size = 2;
    while (size < colours) {
        size *= 2;
    }
    return size;
}

int AppendBytes(GifFileType* gif, const GifByteType* bytes, int count)
{
    // UserData is the QByteArray handed to EGifOpen, so that array must outlive the encoder
    // handle.
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), count);
    // Returning the full count tells giflib that the whole chunk was taken; a smaller number would
    // count as a write error.
    return count;
}

QString GifError(int code)
{
    // GifErrorString gives null for a code it does not know, and then the bare number is reported.
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("giflib error %1").arg(code);
}

}  // namespace

bool WriteGif(const QString& path, const QImage& picture, int transparentIndex, QString& error)
{
    // The rows are later copied as palette indices, one byte per pixel, which holds only for this
    // format.
    if (picture.format() != QImage::Format_Indexed8) {
        error = QStringLiteral("%1: picture is not indexed").arg(path);
        return false;
    }
    const QList<QRgb> table = picture.colorTable();
    // The index is checked against the real table, not the padded map: with 5 colours the map has
    // 8 entries, but 5 to 7 are refused.
    if (table.isEmpty() || table.size() > 256 || transparentIndex < 0 || transparentIndex >= table.size()) {
        error = QStringLiteral("%1: bad palette").arg(path);
        return false;
    }

    const int mapSize = ColourMapSize(static_cast<int>(table.size()));
    std::vector<GifColorType> entries(static_cast<size_t>(mapSize), GifColorType{0, 0, 0});
    for (qsizetype i = 0; i < table.size(); ++i) {
        entries[static_cast<size_t>(i)] =
            GifColorType{static_cast<GifByteType>(qRed(table[i])), static_cast<GifByteType>(qGreen(table[i])),
                         static_cast<GifByteType>(qBlue(table[i]))};
    }
    ColorMapObject* map = GifMakeMapObject(mapSize, entries.data());
    if (!map) {
        error = QStringLiteral("%1: cannot make colour map").arg(path);
        return false;
    }

    int code = 0;
    QByteArray bytes;
    GifFileType* gif = EGifOpen(&bytes, AppendBytes, &code);
    if (!gif) {
        GifFreeMapObject(map);
        error = QStringLiteral("%1: %2").arg(path, GifError(code));
        return false;
    }
    // Must come before the screen descriptor, because the version is written with the file header.
    EGifSetGifVersion(gif, true);

    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = 0;
    control.TransparentColor = transparentIndex;
    std::array<GifByteType, 4> controlBytes{};
    EGifGCBToExtension(&control, controlBytes.data());

    // The chain stops at the first failure and follows the order of the stream: the graphics
    // control extension has to precede the image it applies to.
    bool ok = EGifPutScreenDesc(gif, picture.width(), picture.height(), 8, transparentIndex, map) == GIF_OK &&
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlBytes.size()), controlBytes.data()) ==
            GIF_OK &&
        EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(picture.width()));
    for (int y = 0; ok && y < picture.height(); ++y) {
        const uchar* row = picture.constScanLine(y);
        // Copied because EGifPutLine takes a writable buffer, while the scan line is const. Only
        // width() bytes are taken, since QImage pads rows to 4 bytes: a row 9 pixels wide occupies
        // 12.
        line.assign(row, row + picture.width());
        ok = EGifPutLine(gif, line.data(), picture.width()) == GIF_OK;
    }
    // The error code is read here because closing frees the handle that holds it.
    if (!ok) {
        error = QStringLiteral("%1: %2").arg(path, GifError(gif->Error));
    }
    // giflib made its own copy of the map for the screen descriptor, so this one is still ours to
    // free.
    GifFreeMapObject(map);
    // Closing also runs after a failure, to release the handle. It writes the trailer, so it can
    // fail itself; testing ok keeps an earlier message from being overwritten.
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        error = QStringLiteral("%1: %2").arg(path, GifError(code));
        ok = false;
    }
    if (!ok) {
        return false;
    }
    QFile file(path);
    // A short write counts as a failure too, not only a negative result.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace assetgen
