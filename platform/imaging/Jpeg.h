#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArray>
#include <QImage>

namespace imaging {

// Encodes a picture as a baseline colour JPEG with libjpeg-turbo's standard tables. A resolution in
// dots per inch is written into the JFIF header when both values are given (above 0 and below
// 65536); otherwise the library's default (no unit, 1:1) stands. Raises AppError when the library
// fails.
// Compact files take a second pass to fit the Huffman tables to the picture: the same pixels, about a
// tenth smaller, a little slower. For files that are handed on (PDF pages, exported pictures).
enum class JpegCoding
{
    Fast,
    Compact
};
QByteArray encodeJpeg(const QImage& image, int quality, double dpiX = 0, double dpiY = 0,
                      JpegCoding coding = JpegCoding::Fast);

struct JpegRead
{
    Picture picture;        // null image when the data is not a JPEG that can be read
    int quality = 100;      // estimated from the luminance table: what to encode it with again
    int orientation = 1;    // EXIF orientation of the file
    qsizetype consumed = 0; // bytes up to the end of the JPEG data
    bool truncated = false; // the data ended early: the rows past it are grey
    QString problem;        // why it could not be read (Portuguese), when it could not
};

// Decodes with libjpeg-turbo (Qt only for CMYK). The resolution comes from the JFIF density or,
// without one, from the EXIF resolution. A scale of 2, 4 or 8 decodes at that fraction of the size
// (rounded up) through the DCT, several times faster; CMYK pictures always come in full.
// `maxPixels` limits the full size. Upright applies the EXIF orientation while decoding, in the same
// pass (the resolution follows the turn); Stored gives the rows as the file holds them.
enum class JpegOrientation
{
    Stored,
    Upright
};
JpegRead decodeJpeg(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels, int scaleDenom = 1,
                    JpegOrientation orientation = JpegOrientation::Stored);

// What the header tells, without decoding pixels: what decodeJpeg would give apart from the image,
// with the full size. `end` is the bytes up to the end of the JPEG data, found by walking its
// markers. An empty size and a problem when the header cannot be read or is too large.
struct JpegInfo
{
    QSize size;
    bool cmyk = false;
    int quality = 100;
    int orientation = 1;
    double dpiX = 0.0;
    double dpiY = 0.0;
    qsizetype end = 0;
    QString problem;
};
JpegInfo readJpegInfo(QByteArrayView data, qint64 maxPixels = kMaxPicturePixels);

// The IJG quality (1 to 100) whose scaled standard table is nearest to this luminance table
// (64 values in natural order); 100 when all are ones.
int estimateJpegQuality(const quint16* table);

} // namespace imaging
