#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArray>
#include <QImage>

// Pictures the program keeps as bytes: photographs stored by older versions, the images of report
// pages and a printout's photograph.
namespace imaging {

// The Qt reader for bytes the program stored itself: "jpeg", "png" or "bmp" by the first bytes;
// nullptr for anything else, which is then never handed to the other image plugins.
const char* storedImageFormat(QByteArrayView head);

// Decodes stored bytes with the reader their format names; a null image for any other data or a
// picture larger than `maxPixels`.
QImage decodeStoredImage(const QByteArray& data, qint64 maxPixels = kMaxPicturePixels);
// The size from the header alone; empty when decodeStoredImage would refuse the data.
QSize storedImageSize(const QByteArray& data, qint64 maxPixels = kMaxPicturePixels);

// The image in `format` ("PNG", "BMP"...). Raises AppError when Qt cannot write it: an empty result
// would otherwise stand in for a photograph.
QByteArray encodeImage(const QImage& image, const char* format);

} // namespace imaging
