#include "platform/imageview/PhotoBlob.h"

#include "data/AppError.h"
#include "platform/imaging/Jpeg.h"

#include <QFile>
#include <QImageReader>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void silentMessage(j_common_ptr) {}

Photo fromQImage(const QImage& image)
{
    Photo p;
    p.image = image.convertToFormat(QImage::Format_RGB32);
    // Qt reports its own default when a file carries no resolution; only real values count.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterX() != 3780) p.dpiX = image.dotsPerMeterX() * 0.0254;
    if (image.dotsPerMeterY() > 0 && image.dotsPerMeterY() != 3780) p.dpiY = image.dotsPerMeterY() * 0.0254;
    return p;
}

Photo decodeWithLibjpeg(const unsigned char* data, unsigned long size, qsizetype* consumed, bool* tryQt)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentMessage;
    Photo photo;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        *tryQt = true;
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    photo.image = QImage(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB32);
    if (photo.image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = photo.image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
        if (cinfo.density_unit == 1) {
            photo.dpiX = cinfo.X_density;
            photo.dpiY = cinfo.Y_density;
        } else if (cinfo.density_unit == 2) {
            photo.dpiX = cinfo.X_density * 2.54;
            photo.dpiY = cinfo.Y_density * 2.54;
        }
    }
    jpeg_finish_decompress(&cinfo);
    if (consumed) *consumed = qsizetype(size - cinfo.src->bytes_in_buffer);
    jpeg_destroy_decompress(&cinfo);
    return photo;
}

} // namespace

Photo decodeJpeg(const char* data, qsizetype size, qsizetype* consumed)
{
    if (consumed) *consumed = 0;
    if (size < 4) return {};
    bool tryQt = false;
    Photo p = decodeWithLibjpeg(reinterpret_cast<const unsigned char*>(data),
                                static_cast<unsigned long>(size), consumed, &tryQt);
    if (tryQt) {
        QImage image;
        if (image.loadFromData(reinterpret_cast<const uchar*>(data), int(size), "JPEG")) {
            p = fromQImage(image);
            if (consumed) *consumed = size;
        }
    }
    return p;
}

QByteArray encodeJpeg(const Photo& photo, int quality)
{
    if (photo.image.isNull()) return {};
    try {
        return imaging::encodeJpeg(photo.image, quality, photo.dpiX, photo.dpiY);
    } catch (const AppError&) {
        return {};
    }
}

Photo loadPhotoFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return {};
    }
    const QByteArray data = file.readAll();
    Photo p = decodeJpeg(data.constData(), data.size());
    if (!p.image.isNull()) return p;
    QImage image;
    if (!image.loadFromData(data)) {
        if (error) *error = QStringLiteral("formato de imagem desconhecido");
        return {};
    }
    return fromQImage(image);
}

QByteArray encodePhotoBlob(const Photo& photo, const ObjectBlock& block)
{
    QByteArray blob = encodeJpeg(photo, 100);
    if (blob.isEmpty()) return {};
    blob += encodeObjectBlock(block);
    return blob;
}

PhotoBlobRead decodePhotoBlob(const QByteArray& blob)
{
    PhotoBlobRead r;
    if (blob.isEmpty()) return r;
    const ObjectBlockRead block = readObjectBlock(blob);
    // A damaged block may give a wrong image size: the decoder stops at the end of the JPEG anyway.
    const qsizetype imageBytes =
        block.status == ObjectBlockRead::Status::Damaged ? blob.size() : block.imageSize;
    qsizetype consumed = 0;
    r.photo = decodeJpeg(blob.constData(), imageBytes, &consumed);
    if (r.photo.image.isNull()) {
        // Pictures stored before they were converted to JPEG: let Qt try the image part.
        QImage image;
        if (image.loadFromData(blob.left(imageBytes))) r.photo = fromQImage(image);
    }
    switch (block.status) {
    case ObjectBlockRead::Status::Ok:
        r.block = block.block;
        r.hasObjects = true;
        break;
    case ObjectBlockRead::Status::None:
        // Bytes well past the end of the JPEG without a readable trailer: a block whose end was lost.
        if (!r.photo.image.isNull() && consumed > 0 && block.imageSize - consumed > 16)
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
    if (r.photo.image.isNull())
        r.problem = QStringLiteral("A foto gravada não pôde ser lida (dados danificados).");
    return r;
}
