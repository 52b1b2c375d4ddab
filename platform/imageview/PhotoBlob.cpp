#include "platform/imageview/PhotoBlob.h"

#include "core/AppError.h"
#include "platform/imaging/ImageBytes.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/PictureFile.h"

Photo photoFromImage(const QImage& image)
{
    Photo p;
    if (image.isNull()) return p;
    p.image = imaging::opaqueOnWhite(image);
    // Qt reports its own default when a file carries no resolution; only real values count.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterX() != 3780) p.dpiX = image.dotsPerMeterX() * 0.0254;
    if (image.dotsPerMeterY() > 0 && image.dotsPerMeterY() != 3780) p.dpiY = image.dotsPerMeterY() * 0.0254;
    return p;
}

Photo decodeJpeg(const char* data, qsizetype size, qsizetype* consumed)
{
    if (consumed) *consumed = 0;
    if (size < 4) return {};
    const imaging::JpegRead r = imaging::decodeJpeg(QByteArrayView(data, size));
    if (r.picture.image.isNull()) return {};
    if (consumed) *consumed = r.consumed;
    return Photo{r.picture.image, r.picture.dpiX, r.picture.dpiY, r.quality};
}

QByteArray encodeJpeg(const Photo& photo, int quality)
{
    if (photo.image.isNull()) return {};
    // A failure must stop the save: an empty result would be stored in place of the photo.
    return imaging::encodeJpeg(photo.image, quality, photo.dpiX, photo.dpiY);
}

Photo loadPhotoFile(const QString& path)
{
    QString error;
    const imaging::Picture p = imaging::readPictureFile(path, &error);
    if (p.image.isNull()) throw AppError(error);
    return Photo{p.image, p.dpiX, p.dpiY, 100};
}

QByteArray encodePhotoBlob(const Photo& photo, const ObjectBlock& block)
{
    QByteArray blob = encodeJpeg(photo, photo.jpegQuality);
    if (blob.isEmpty()) return {};
    blob += encodeObjectBlock(block);
    return blob;
}

QImage decodeDeferredJpeg(const DeferredJpeg& jpeg, int scaleDenom)
{
    if (jpeg.isNull()) return {};
    const QByteArrayView data(jpeg.data.constData(), std::min(jpeg.length, jpeg.data.size()));
    const QImage image = imaging::decodeJpeg(data, imaging::kMaxPicturePixels, scaleDenom).picture.image;
    if (!image.isNull() || scaleDenom != 1) return image;
    // Qt is tried on what libjpeg-turbo refused, as when the blob is read at once.
    const QImage fallback = imaging::decodeStoredImage(data.toByteArray());
    if (fallback.isNull()) return {};
    return photoFromImage(fallback).image;
}

PhotoBlobRead decodePhotoBlob(const QByteArray& blob, PhotoPixels pixels)
{
    PhotoBlobRead r;
    if (blob.isEmpty()) return r;
    const ObjectBlockRead block = readObjectBlock(blob);
    const qsizetype imageBytes = photoImageBytes(blob, block);
    qsizetype consumed = 0;
    if (pixels == PhotoPixels::Deferred && imageBytes >= 4) {
        // CMYK goes through Qt, which has no reduced decoding: such a photo is decoded now.
        const imaging::JpegInfo info = imaging::readJpegInfo(QByteArrayView(blob.constData(), imageBytes));
        if (!info.size.isEmpty() && !info.cmyk) {
            r.photo = Photo{QImage(), info.dpiX, info.dpiY, info.quality};
            r.deferred = DeferredJpeg{blob, imageBytes, info.size};
            consumed = info.end;
        }
    }
    if (r.deferred.isNull()) r.photo = decodeJpeg(blob.constData(), imageBytes, &consumed);
    if (r.photo.image.isNull() && r.deferred.isNull()) {
        // Pictures stored before they were converted to JPEG: Qt reads the image part by its format.
        const QImage image = imaging::decodeStoredImage(blob.left(imageBytes));
        if (!image.isNull()) r.photo = photoFromImage(image);
    }
    const bool hasPhoto = !r.photo.image.isNull() || !r.deferred.isNull();
    switch (block.status) {
    case ObjectBlockRead::Status::Ok:
        r.block = block.block;
        r.hasObjects = true;
        break;
    case ObjectBlockRead::Status::None:
        // Bytes well past the end of the JPEG without a readable trailer: a block whose end was lost.
        if (hasPhoto && consumed > 0 && block.imageSize - consumed > 16)
            r.problem = QStringLiteral("Os objetos desta foto não puderam ser lidos (dados danificados). "
                                       "A foto é mostrada sem eles.");
        break;
    case ObjectBlockRead::Status::Damaged:
        r.problem = QStringLiteral("Os objetos desta foto não puderam ser lidos (dados danificados). "
                                   "A foto é mostrada sem eles.");
        break;
    case ObjectBlockRead::Status::UnknownVersion:
        r.problem = QStringLiteral("Os objetos desta foto foram gravados por uma versão mais nova do "
                                   "programa e não puderam ser lidos. A foto é mostrada sem eles.");
        break;
    }
    if (!hasPhoto) r.problem = QStringLiteral("A foto gravada não pôde ser lida (dados danificados).");
    return r;
}

qsizetype photoImageBytes(const QByteArray& blob)
{
    return photoImageBytes(blob, readObjectBlock(blob));
}

qsizetype photoImageBytes(const QByteArray& blob, const ObjectBlockRead& block)
{
    if (block.status != ObjectBlockRead::Status::Damaged) return block.imageSize;
    // A damaged size field may point into the JPEG: its own markers say where it ends.
    const qsizetype jpegEnd = imaging::readJpegInfo(QByteArrayView(blob)).end;
    return jpegEnd > 0 ? std::min(jpegEnd, blob.size()) : blob.size();
}
