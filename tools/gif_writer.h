// SPDX-License-Identifier: GPL-3.0-or-later
// Writes an indexed picture as a single-frame GIF89a file with one transparent colour.
#pragma once

#include <QImage>
#include <QString>

namespace assetgen {

// `picture` is Format_Indexed8 with at most 256 colours; `transparentIndex` names the palette entry that
// the program's pictures leave out when drawn transparently. The file carries no comment, no application
// extension and no delay, so equal pictures give equal bytes. On failure returns false and sets `error`.
bool WriteGif(const QString& path, const QImage& picture, int transparentIndex, QString& error);

}  // namespace assetgen
