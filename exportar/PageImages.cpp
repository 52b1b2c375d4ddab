#include "exportar/PageImages.h"

#include "core/AppError.h"
#include "platform/imaging/Dib.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/PagePalette.h"

#include <QSaveFile>
#include <QtEndian>
#include <cmath>

namespace pageimages {

QImage toPixelFormat(const QImage& raster, TPixelFormat format)
{
    switch (format) {
    case TPixelFormat::pf24bit:
        return raster.convertToFormat(QImage::Format_RGB888);
    case TPixelFormat::pf32bit:
        return raster.convertToFormat(QImage::Format_RGB32);
    case TPixelFormat::pf8bit:
        break;
    }
    return imaging::toPagePalette(raster);
}

QByteArray bitmapFile(const QImage& image)
{
    // The file header needs the DIB's sizes: room for it first, filled in after.
    QByteArray out(14, '\0');
    const imaging::DibSizes sizes = imaging::appendDib(out, image);
    const quint32 offset = 14 + sizes.header;
    char* head = out.data();
    head[0] = 'B';
    head[1] = 'M';
    qToLittleEndian(offset + sizes.bits, head + 2);
    qToLittleEndian(offset, head + 10);
    return out;
}

QByteArray jpegFile(const QImage& source, int quality)
{
    const double dpi = source.dotsPerMeterX() > 0 ? std::lround(source.dotsPerMeterX() * 0.0254) : 96;
    return imaging::encodeJpeg(source, quality, dpi, dpi, imaging::JpegCoding::Compact);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
}

} // namespace pageimages
