// SPDX-License-Identifier: GPL-3.0-or-later
// JPEG encoding into memory with libjpeg, then one write of the finished bytes.
#include "jpeg_writer.h"

#include <QFile>

#include <cstdlib>
#include <csetjmp>

#include <jpeglib.h>

namespace assetgen {

namespace {

// libjpeg's default error handler exits the process; this one jumps back to the caller instead.
struct ErrorManager {
    // Must stay the first member: libjpeg knows only this part, and OnError casts its address back
    // to the whole structure.
    jpeg_error_mgr base;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info)
{
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    // libjpeg requires error_exit not to return, so control goes to the setjmp in WriteJpeg, which
    // sees the value 1.
    std::longjmp(manager->escape, 1);
}

}  // namespace

bool WriteJpeg(const QString& path, const QImage& picture, int quality, QString& error)
{
    // Converted ahead of setjmp, so that a jump back never skips the construction of this image.
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);

    jpeg_compress_struct info{};
    ErrorManager manager{};
    info.err = jpeg_std_error(&manager.base);
    // Set after jpeg_std_error, which fills in all the handlers and would overwrite this one.
    manager.base.error_exit = OnError;

    unsigned char* buffer = nullptr;
    unsigned long size = 0;  // [bytes]
    // Returns 0 when first reached and 1 when OnError jumps here. It precedes jpeg_create_compress
    // because that call can already raise an error.
    if (setjmp(manager.escape)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        error = QStringLiteral("%1: %2").arg(path, QString::fromLatin1(manager.message));
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs in_color_space to be set already, and resets the other parameters, so quality and
    // density have to follow it.
    jpeg_set_defaults(&info);
    // TRUE limits the quantisation values to 255, as baseline JPEG requires.
    jpeg_set_quality(&info, quality, TRUE);
    info.write_JFIF_header = TRUE;
    // With unit 0 the two densities only state a ratio, here 1:1.
    info.density_unit = 0;
    info.X_density = 1;
    info.Y_density = 1;
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Flushes the remaining data and sets the final buffer and size, which must not be used before
    // this.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);

    QFile file(path);
    const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(reinterpret_cast<const char*>(buffer), static_cast<qint64>(size)) == static_cast<qint64>(size);
    std::free(buffer);
    if (!ok) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
    }
    return ok;
}

}  // namespace assetgen
