// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a picture as a baseline JFIF file through libjpeg.
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

// Encodes `picture` (any format; converted to 8-bit RGB) at `quality` (1 ... 100). Only a plain JFIF header
// (square pixels, no density unit) is written, with no comment, thumbnail or timestamp, so equal pictures give
// equal bytes. On failure returns false and sets `error`.
bool WriteJpeg(const QString& path, const QImage& picture, int quality, QString& error);

}  // namespace assetgen
