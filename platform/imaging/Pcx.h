#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArrayView>

namespace imaging {

// ZSoft PCX, run-length coded: 1-bit (1 or 4 planes), 2 and 4-bit with the header palette,
// 8-bit with the palette at the end (grey without one), 24 and 32-bit in planes.
// Strict: a file that ends before its last row is refused, not shown half.
Picture decodePcx(QByteArrayView data, QString* problem, qint64 maxPixels = kMaxPicturePixels);

// Whether the bytes start like a PCX header (the format has only a weak signature).
bool looksLikePcx(QByteArrayView data);

} // namespace imaging
