#pragma once

#include "platform/imaging/Picture.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

class QIODevice;

namespace imaging {

enum class PictureFormat
{
    Unknown,
    Jpeg,
    Gif,
    Tiff,
    Png,
    Bmp,
    Ico,
    Cur,
    Pcx,
    Wmf,
    Emf,
    Avi
};

// The format by the file's first bytes. The name's extension only counts for a Windows metafile
// without a recognisable header, the one accepted format that may have none.
PictureFormat detectPictureFormat(QByteArrayView head, const QString& fileName = {});

// Reads a picture file for import: upright (EXIF or TIFF orientation applied) with the resolution
// the file carries. On failure the picture is null and `problem` says why, in Portuguese, without
// the file's name. Reads the whole device except for videos, which are read as needed.
Picture readPicture(QIODevice* device, const QString& fileName, QString* problem,
                    qint64 maxPixels = kMaxPicturePixels);

// The picture as 32-bit opaque pixels: transparent parts (icons, GIF, PNG) land on white, as they
// are shown.
QImage opaqueOnWhite(const QImage& image);

// Opens and reads the file. On failure the picture is null and `error` is one message for the
// user naming the file.
Picture readPictureFile(const QString& path, QString* error);

} // namespace imaging
