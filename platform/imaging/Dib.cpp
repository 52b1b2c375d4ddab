#include "platform/imaging/Dib.h"

#include "core/AppError.h"
#include "platform/imaging/Picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace imaging {

namespace {

constexpr qint32 kDefaultDotsPerMeter = 3780; // 96 dpi

void put16(QByteArray& out, quint16 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void put32(QByteArray& out, quint32 v)
{
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

} // namespace

DibSizes appendDib(QByteArray& out, const QImage& source)
{
    if (source.isNull()) throw AppError(QStringLiteral("A imagem está vazia."));
    QImage image = source;
    int bits = 24;
    if (image.format() == QImage::Format_Indexed8)
        bits = 8;
    else if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        bits = 32;
    else if (image.format() != QImage::Format_RGB888)
        image = image.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) throw AppError(QStringLiteral("Sem memória para a imagem."));

    const qint64 stride = ((qint64(image.width()) * bits + 31) / 32) * 4;
    const qint64 bitsSize = stride * image.height();
    const quint32 tableSize = bits == 8 ? 256 * 4 : 0;
    if (bitsSize + 40 + tableSize > std::numeric_limits<qint32>::max())
        throw AppError(QStringLiteral("A imagem é grande demais para um bitmap."));

    const auto dpm = [](int v) { return quint32(v > 0 ? v : kDefaultDotsPerMeter); };
    put32(out, 40);
    put32(out, quint32(image.width()));
    put32(out, quint32(image.height())); // positive: bottom-up
    put16(out, 1);
    put16(out, quint16(bits));
    put32(out, 0); // BI_RGB
    put32(out, quint32(bitsSize));
    put32(out, dpm(image.dotsPerMeterX()));
    put32(out, dpm(image.dotsPerMeterY()));
    put32(out, bits == 8 ? 256 : 0);
    put32(out, 0);
    if (bits == 8) {
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
        }
    }

    const qsizetype pixelsAt = out.size();
    out.resize(pixelsAt + qsizetype(bitsSize), '\0');
    uchar* dst = reinterpret_cast<uchar*>(out.data()) + pixelsAt;
    const int w = image.width();
    for (int y = image.height() - 1; y >= 0; --y, dst += stride) {
        const uchar* src = image.constScanLine(y);
        if (bits == 8) {
            std::memcpy(dst, src, size_t(w));
        } else if (bits == 24) {
            for (int x = 0; x < w; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            const QRgb* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < w; ++x) {
                dst[4 * x] = uchar(qBlue(px[x]));
                dst[4 * x + 1] = uchar(qGreen(px[x]));
                dst[4 * x + 2] = uchar(qRed(px[x]));
                dst[4 * x + 3] = 0;
            }
        }
    }
    return {40 + tableSize, quint32(bitsSize)};
}

QImage decodeDib(QByteArrayView info, QByteArrayView bits, qint64 maxPixels)
{
    const auto u32 = [&info](qsizetype at) {
        return at + 4 <= info.size() ? qFromLittleEndian<quint32>(info.data() + at) : 0u;
    };
    const auto i16 = [&info](qsizetype at) {
        return at + 2 <= info.size() ? qFromLittleEndian<qint16>(info.data() + at) : qint16(0);
    };
    const quint32 headerSize = u32(0);
    if (headerSize < 12 || headerSize > quint32(info.size())) return {};
    const qint64 width = headerSize == 12 ? qint64(quint16(i16(4))) : qint64(qint32(u32(4)));
    const qint64 height = headerSize == 12 ? qint64(quint16(i16(6))) : std::abs(qint64(qint32(u32(8))));
    if (!sizeAllowed(width, height, maxPixels)) return {};
    // The BMP reader does the pixel formats once a file header is put in front.
    QByteArray file;
    file.reserve(14 + info.size() + bits.size());
    const quint32 total = quint32(14 + info.size() + bits.size()), offset = quint32(14 + info.size());
    file.append("BM", 2);
    file.append(reinterpret_cast<const char*>(&total), 4); // little-endian hosts only
    file.append(QByteArray(4, '\0'));
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(info.data(), info.size());
    file.append(bits.data(), bits.size());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    return image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
}

} // namespace imaging
