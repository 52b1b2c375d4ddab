#pragma once

#include <QByteArray>
#include <QImage>

namespace imaging {

// Encodes a picture as a baseline colour JPEG with libjpeg-turbo's standard tables. A resolution in
// dots per inch is written into the JFIF header when both values are given (above 0 and below
// 65536); otherwise the library's default (no unit, 1:1) stands. Raises AppError when the library
// fails.
QByteArray encodeJpeg(const QImage& image, int quality, double dpiX = 0, double dpiY = 0);

} // namespace imaging
