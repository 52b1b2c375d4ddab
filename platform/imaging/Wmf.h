#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArrayView>

namespace imaging {

// A Windows metafile rendered by libwmf at 96 dpi on white. A placeable file keeps that
// resolution; a size beyond maxPixels is refused before anything is drawn.
Picture decodeWmf(QByteArrayView data, QString* problem, qint64 maxPixels = kMaxPicturePixels);

// The placeable header's key, or a plain metafile header (type, size 9, version 1 or 3).
bool looksLikeWmf(QByteArrayView data);

} // namespace imaging
