#pragma once

#include <QByteArrayView>
#include <QImage>

namespace imaging {

// The few first-directory tags of a TIFF structure (a TIFF file or the body of an EXIF segment)
// that matter on import: how the picture is turned and its resolution.
struct TiffTags
{
    int orientation = 1; // 1 to 8, as EXIF numbers them; 1 when absent or out of range
    double dpiX = 0.0;   // 0 when absent or unusable
    double dpiY = 0.0;
};

// Reads the tags from bytes starting with "II*\0" or "MM\0*"; defaults for anything unreadable.
TiffTags readTiffTags(QByteArrayView tiff);

// The same tags from a JPEG APP1 payload ("Exif\0\0" followed by a TIFF structure).
TiffTags readExifTags(QByteArrayView app1);

// Turns a picture stored with the given EXIF orientation upright.
QImage applyOrientation(const QImage& image, int orientation);

// Whether the orientation swaps width and height (5 to 8).
inline bool orientationTransposes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

} // namespace imaging
