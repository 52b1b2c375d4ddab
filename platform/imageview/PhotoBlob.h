#pragma once

#include "platform/imageview/ObjectBlock.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A photo as the view holds it: 32-bit pixels, the resolution the file carried (0: none) and the
// JPEG quality it is stored with.
struct Photo
{
    QImage image; // Format_RGB32
    double dpiX = 0.0;
    double dpiY = 0.0;
    int jpegQuality = 100;
};

// JPEG through libjpeg-turbo. Decoding returns a null image for data that is not a JPEG it can read;
// `consumed` receives the bytes up to the end of the JPEG data; the quality is estimated from the
// file's tables, so that saving again keeps it. Encoding writes the resolution as dots per inch when
// the photo has one; a null photo gives an empty result, and an encoder failure raises AppError.
Photo decodeJpeg(const char* data, qsizetype size, qsizetype* consumed = nullptr);
QByteArray encodeJpeg(const Photo& photo, int quality = 100);

// A picture file to import (JPEG, GIF, TIFF, PCX, PNG, BMP, WMF, EMF, ICO, CUR or the first frame of
// an AVI), upright, with its resolution and quality 100. A file that cannot be read raises AppError
// with one message for the user naming the file.
Photo loadPhotoFile(const QString& path);

// A picture from elsewhere (a stored bitmap, the clipboard) as a photo: transparent parts on white,
// and its resolution when it carries one.
Photo photoFromImage(const QImage& image);

// The photo blob: the JPEG at the photo's quality followed by the object block.
QByteArray encodePhotoBlob(const Photo& photo, const ObjectBlock& block);

// A photo's JPEG kept undecoded: the first `length` bytes of `data`, a picture of `size` pixels.
struct DeferredJpeg
{
    QByteArray data;
    qsizetype length = 0;
    QSize size;

    bool isNull() const { return size.isEmpty(); }
};
// Its pixels at 1/scaleDenom of the size (1, 2, 4 or 8, rounded up); a null image when the data
// cannot be decoded after all.
QImage decodeDeferredJpeg(const DeferredJpeg& jpeg, int scaleDenom = 1);

struct PhotoBlobRead
{
    Photo photo;
    ObjectBlock block;
    bool hasObjects = false;
    // Empty when all went well; otherwise a Portuguese text for the user (the photo may still be there).
    QString problem;
    // Read with PhotoPixels::Deferred, a JPEG photo comes here instead of in photo.image (which stays
    // null; photo has the resolution and quality).
    DeferredJpeg deferred;
};
// Deferred leaves a JPEG's pixels for later, so they can be decoded at the size they are shown at;
// only the header is read, and the end of the data found, to tell the same problems.
enum class PhotoPixels
{
    Decoded,
    Deferred
};
PhotoBlobRead decodePhotoBlob(const QByteArray& blob, PhotoPixels pixels = PhotoPixels::Decoded);

// How many bytes at the start of the blob are the picture: what is shown, and what a save that only
// changes the objects keeps. The trailer of a damaged block is not trusted for it: a JPEG is kept to
// its end as the decoder finds it, anything else whole.
qsizetype photoImageBytes(const QByteArray& blob);
qsizetype photoImageBytes(const QByteArray& blob, const ObjectBlockRead& block);
