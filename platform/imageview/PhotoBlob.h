#pragma once

#include "platform/imageview/ObjectBlock.h"

#include <QByteArray>
#include <QImage>
#include <QString>

// A photo as the view holds it: 32-bit pixels and the resolution the file carried (0: none).
struct Photo
{
    QImage image; // Format_RGB32
    double dpiX = 0.0;
    double dpiY = 0.0;
    int jpegQuality = 100;
};

// JPEG through libjpeg-turbo. Decoding returns a null image for data that is not a JPEG it can read;
// `consumed` receives the bytes up to the end of the JPEG data. Encoding writes the resolution as
// dots per inch when the photo has one.
Photo decodeJpeg(const char* data, qsizetype size, qsizetype* consumed = nullptr);
QByteArray encodeJpeg(const Photo& photo, int quality = 100);

// Any picture Qt or libjpeg-turbo reads, as a Photo (for importing files).
Photo loadPhotoFile(const QString& path, QString* error = nullptr);

// The photo blob: the JPEG at quality 100 followed by the object block.
QByteArray encodePhotoBlob(const Photo& photo, const ObjectBlock& block);

struct PhotoBlobRead
{
    Photo photo;
    ObjectBlock block;
    bool hasObjects = false;
    // Empty when all went well; otherwise a Portuguese text for the user (the photo may still be there).
    QString problem;
};
PhotoBlobRead decodePhotoBlob(const QByteArray& blob);
