// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the JPEG picture decoder: any bytes must either decode or raise PictureError; a crash,
// a sanitizer report, another exception or an exit from inside libjpeg is a fault of the decoder.
#include "toolkit/pictures/jpeg_image.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Raw data without a copy: the sanitizer sees a read one byte past the input.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    toolkit::TJPEGImage picture;
    try {
        picture.LoadFromData(bytes, QStringLiteral("fuzz.jpg"));
    } catch (const toolkit::PictureError&) {
        // Refusing bad data this way is the decoder's contract; any other way out is a finding.
    }
    return 0;
}
