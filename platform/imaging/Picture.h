#pragma once

#include <QImage>
#include <QString>

namespace imaging {

// A decoded picture: 32-bit pixels and the resolution the file carried (0: none).
struct Picture
{
    QImage image; // Format_RGB32
    double dpiX = 0.0;
    double dpiY = 0.0;
};

// No decoder makes a picture larger than this: a hostile header must not allocate gigabytes.
inline constexpr qint64 kMaxPicturePixels = 64LL * 1000 * 1000;

// The text a decoder gives when a header asks for more pixels than allowed.
inline QString tooLargeReason(qint64 width, qint64 height)
{
    return QStringLiteral("a imagem declara %1 × %2 pixels, mais do que o programa aceita")
        .arg(width)
        .arg(height);
}

inline bool sizeAllowed(qint64 width, qint64 height, qint64 maxPixels)
{
    return width > 0 && height > 0 && width <= 65535 && height <= 65535 && width * height <= maxPixels;
}

} // namespace imaging
