#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Colour depths of exported page pictures and the writers of the picture files.
enum class TPixelFormat
{
    pf8bit,
    pf24bit,
    pf32bit
};

namespace pageimages {

// The raster in the given depth: 8 bits reduces it to a palette of its own colours
// (imaging::toPagePalette, as the indexed PDF does), 24 bits is RGB888, 32 bits RGB32.
QImage toPixelFormat(const QImage& raster, TPixelFormat format);

// A Windows bitmap file (BITMAPINFOHEADER, uncompressed, bottom-up) of an Indexed8, RGB888 or
// RGB32 image: 8 bits with its palette, 24 or 32 bits per pixel. Throws AppError for an empty image.
QByteArray bitmapFile(const QImage& image);

// A colour JPEG (baseline, quality 90) of any image; indexed images are expanded first.
QByteArray jpegFile(const QImage& image, int quality = 90);

// Write the bytes to path in one piece; throws AppError when that fails.
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace pageimages
