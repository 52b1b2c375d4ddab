#pragma once

#include <QByteArray>
#include <QImage>

// The device-independent bitmap as bitmap files and metafiles carry it: BITMAPINFOHEADER, the
// colour table of an indexed image, then the rows bottom-up, each padded to 4 bytes.
namespace imaging {

struct DibSizes
{
    quint32 header = 0; // BITMAPINFOHEADER and colour table
    quint32 bits = 0;   // the rows
};

// Appends the image as a DIB to out. Indexed8 is written with 8 bits per pixel and a colour table
// of 256 entries, RGB32 and ARGB32 with 32 (alpha not kept), anything else as 24-bit BGR. The
// resolution is the image's, 96 dpi where it has none. Throws AppError for an empty image or one
// too large for the format's 32-bit sizes.
DibSizes appendDib(QByteArray& out, const QImage& image);

// A DIB (BITMAPINFO and bits, as metafiles carry them) as pixels; null when unreadable or larger
// than maxPixels.
QImage decodeDib(QByteArrayView info, QByteArrayView bits, qint64 maxPixels);

} // namespace imaging
