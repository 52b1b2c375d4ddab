#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArrayView>

class QIODevice;

namespace imaging {

// The first picture of an AVI video, decoded with libavformat and libavcodec. The device is read
// as the demuxer asks, so a long video is not loaded whole.
Picture decodeAviFirstFrame(QIODevice* device, QString* problem, qint64 maxPixels = kMaxPicturePixels);

bool looksLikeAvi(QByteArrayView data);

} // namespace imaging
