#include "platform/imaging/Jpeg.h"

#include "data/AppError.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace imaging {

namespace {

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void silentMessage(j_common_ptr) {}

// Kept free of objects with destructors between setjmp and longjmp.
bool compress(const QImage& bgrx, int quality, double dpiX, double dpiY, unsigned char** data, unsigned long* size,
              char* message)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.output_message = silentMessage;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, data, size);
    cinfo.image_width = JDIMENSION(bgrx.width());
    cinfo.image_height = JDIMENSION(bgrx.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (dpiX > 0 && dpiY > 0 && dpiX < 65536 && dpiY < 65536) {
        cinfo.density_unit = 1;
        cinfo.X_density = UINT16(dpiX + 0.5);
        cinfo.Y_density = UINT16(dpiY + 0.5);
    }
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(bgrx.constScanLine(int(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

QByteArray encodeJpeg(const QImage& image, int quality, double dpiX, double dpiY)
{
    if (image.isNull()) throw AppError(QStringLiteral("Não há imagem para codificar em JPEG."));
    // 32-bit pixels are handed to the library as they lie in memory (blue, green, red, unused).
    const QImage bgrx = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32
                            ? image
                            : image.convertToFormat(QImage::Format_RGB32);
    unsigned char* data = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(bgrx, quality, dpiX, dpiY, &data, &size, message);
    QByteArray out;
    if (ok) out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    std::free(data);
    if (!ok)
        throw AppError(QStringLiteral("Não foi possível codificar a imagem JPEG: %1").arg(QString::fromLocal8Bit(message)));
    return out;
}

} // namespace imaging
