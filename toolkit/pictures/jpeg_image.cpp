// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of JPEG pictures held in memory through libjpeg.
//
// libjpeg reports a fatal error by calling error_exit, whose default ends the process; ours jumps back with
// longjmp instead. A longjmp must not skip a C++ destructor, so every libjpeg call sits in a plain function
// that keeps nothing but POD state between its setjmp and the libjpeg calls; the QImage is made by the caller.
#include "toolkit/pictures/jpeg_image.h"

#include <QScopeGuard>

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace toolkit {

namespace {

// A progressive JPEG may repeat scans without end, each a pass over the whole picture, so a few kilobytes could
// keep the decoder busy for minutes. libjpeg's own progression has ten scans; far more than that is refused.
constexpr int kMaxScans = 64;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so that libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager errors;
    jpeg_progress_mgr progress;
};

void JumpBack(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    errors->base.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Damaged data only warns and is decoded as well as it goes, which suits a picture of the program. Data that
// stops early, though, would show a grey remainder with no word about it, so that warning is fatal.
void OnMessage(j_common_ptr info, int level)
{
    constexpr int kWarning = -1;
    if (level == kWarning && info->err->msg_code == JWRN_JPEG_EOF) {
        info->err->error_exit(info);
    }
}

// libjpeg reports its progress while it reads the scans, which is where the count of scans is checked.
void CheckScanCount(j_common_ptr info)
{
    const auto* decompressor = reinterpret_cast<j_decompress_ptr>(info);
    if (decompressor->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "it has more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

// Both return false with decoder.errors.message filled when libjpeg gave up.
bool ReadHeader(Decoder& decoder, const unsigned char* data, unsigned long size, int* width, int* height)
{
    decoder.info.err = jpeg_std_error(&decoder.errors.base);
    decoder.errors.base.error_exit = JumpBack;
    decoder.errors.base.emit_message = OnMessage;
    if (setjmp(decoder.errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&decoder.info);
    decoder.progress.progress_monitor = CheckScanCount;
    decoder.info.progress = &decoder.progress;
    jpeg_mem_src(&decoder.info, data, size);
    jpeg_read_header(&decoder.info, TRUE);
    decoder.info.out_color_space = JCS_RGB;
    *width = static_cast<int>(decoder.info.image_width);
    *height = static_cast<int>(decoder.info.image_height);
    return true;
}

// Writes the image as 0xffRRGGBB words into rows of `bytesPerLine` bytes from `bits`.
bool ReadPixels(Decoder& decoder, uchar* bits, qsizetype bytesPerLine)
{
    if (setjmp(decoder.errors.jump)) {
        return false;
    }
    jpeg_start_decompress(&decoder.info);
    const JDIMENSION width = decoder.info.output_width;
    // Freed with the decompressor, so a jump back leaks nothing.
    JSAMPARRAY row =
        decoder.info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&decoder.info), JPOOL_IMAGE, width * 3, 1);
    while (decoder.info.output_scanline < decoder.info.output_height) {
        const JDIMENSION y = decoder.info.output_scanline;
        jpeg_read_scanlines(&decoder.info, row, 1);
        auto* target = reinterpret_cast<QRgb*>(bits + static_cast<qsizetype>(y) * bytesPerLine);
        const JSAMPLE* source = row[0];
        for (JDIMENSION x = 0; x < width; ++x, source += 3) {
            target[x] = qRgb(source[0], source[1], source[2]);
        }
    }
    jpeg_finish_decompress(&decoder.info);
    return true;
}

PictureError Failure(const QString& name, const QString& reason)
{
    return PictureError(QStringLiteral("Cannot decode the JPEG picture \"%1\": %2").arg(name, reason).toStdString());
}

// Reads the header into `decoder`: the size of the picture [px].
QSize ReadCheckedHeader(Decoder& decoder, const QByteArray& data, const QString& name)
{
    int width = 0;   // [px]
    int height = 0;  // [px]
    if (!ReadHeader(decoder, reinterpret_cast<const unsigned char*>(data.constData()),
                    static_cast<unsigned long>(data.size()), &width, &height)) {
        throw Failure(name, QString::fromLocal8Bit(decoder.errors.message));
    }
    if (static_cast<qint64>(width) * height > kMaxPixels) {
        throw Failure(name, QStringLiteral("it is larger than %1 pixels").arg(kMaxPixels));
    }
    return {width, height};
}

QSize ReadSize(const QByteArray& data, const QString& name)
{
    Decoder decoder{};
    const auto destroy = qScopeGuard([&decoder] { jpeg_destroy_decompress(&decoder.info); });
    return ReadCheckedHeader(decoder, data, name);
}

QImage Decode(const QByteArray& data, const QString& name)
{
    Decoder decoder{};
    const auto destroy = qScopeGuard([&decoder] { jpeg_destroy_decompress(&decoder.info); });
    QImage pixels(ReadCheckedHeader(decoder, data, name), QImage::Format_RGB32);
    if (pixels.isNull()) {
        throw Failure(name, QStringLiteral("out of memory"));
    }
    if (!ReadPixels(decoder, pixels.bits(), pixels.bytesPerLine())) {
        throw Failure(name, QString::fromLocal8Bit(decoder.errors.message));
    }
    return pixels;
}

}  // namespace

void TJPEGImage::LoadFromData(const QByteArray& data, const QString& name)
{
    QImage pixels = Decode(data, name);
    decoding_ = {};
    size_ = pixels.size();
    pixels_ = std::move(pixels);
    transparentColor_.reset();
}

void TJPEGImage::StartLoadingFromData(const QByteArray& data, const QString& name)
{
    const QSize size = ReadSize(data, name);
    decoding_ = std::async(std::launch::async, [data, name] { return Decode(data, name); }).share();
    size_ = size;
    pixels_ = QImage();
    transparentColor_.reset();
}

void TJPEGImage::FinishDecoding() const
{
    if (!decoding_.valid())
        return;
    pixels_ = decoding_.get();
    decoding_ = {};
}

std::unique_ptr<TGraphic> TJPEGImage::Clone() const
{
    return std::make_unique<TJPEGImage>(*this);
}

}  // namespace toolkit
