#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArrayView>

namespace imaging {

// Plays an enhanced metafile (EMF) onto white pixels with QPainter. The picture gets the size of
// the header's frame on the header's reference device (its resolution is kept as dpi); a size
// beyond maxPixels is refused. Covers the records common writers emit: map modes, window and
// viewport, world transforms, saved states, pens, brushes and fonts, lines, polygons and
// polylines (16 and 32-bit), rectangles, ellipses, paths, texts (ExtTextOutW/A) and device-
// independent bitmaps (StretchDIBits, BitBlt, StretchBlt). Other records are passed over.
Picture decodeEmf(QByteArrayView data, QString* problem, qint64 maxPixels = kMaxPicturePixels);

bool looksLikeEmf(QByteArrayView data);

} // namespace imaging
