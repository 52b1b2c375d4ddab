#include "exportar/PageImages.h"

#include "core/AppError.h"
#include "platform/imaging/Jpeg.h"

#include <QSaveFile>
#include <QtEndian>
#include <array>
#include <cmath>
#include <cstring>

namespace pageimages {

namespace {

struct Palette
{
    QList<QRgb> colours;
    std::array<uchar, 32 * 32 * 32> nearest{}; // by 5 bits per channel

    Palette()
    {
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    colours.append(qRgb(r * 51, g * 51, b * 51));
        // Eight greys between each pair of the cube's greys keep anti-aliased text smooth.
        for (int step = 0; step < 5; ++step)
            for (int m = 1; m <= 8; ++m) {
                const int v = 51 * step + 51 * m / 9;
                colours.append(qRgb(v, v, v));
            }
        for (int r = 0; r < 32; ++r)
            for (int g = 0; g < 32; ++g)
                for (int b = 0; b < 32; ++b) {
                    const int cr = r * 255 / 31, cg = g * 255 / 31, cb = b * 255 / 31;
                    int best = 0, bestDistance = INT32_MAX;
                    for (int i = 0; i < colours.size(); ++i) {
                        const int dr = qRed(colours[i]) - cr, dg = qGreen(colours[i]) - cg,
                                  db = qBlue(colours[i]) - cb;
                        const int d = dr * dr + dg * dg + db * db;
                        if (d < bestDistance) {
                            bestDistance = d;
                            best = i;
                        }
                    }
                    nearest[size_t((r << 10) | (g << 5) | b)] = uchar(best);
                }
    }
};

const Palette& palette()
{
    static const Palette p;
    return p;
}

} // namespace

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
    const QImage rgb = raster.convertToFormat(QImage::Format_RGB888);
    const Palette& p = palette();
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(p.colours);
    out.setDotsPerMeterX(rgb.dotsPerMeterX());
    out.setDotsPerMeterY(rgb.dotsPerMeterY());
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* src = rgb.constScanLine(y);
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x, src += 3)
            dst[x] = p.nearest[size_t(((src[0] >> 3) << 10) | ((src[1] >> 3) << 5) | (src[2] >> 3))];
    }
    return out;
}

QByteArray bitmapFile(const QImage& source)
{
    QImage image = source;
    int bits = 24;
    if (image.format() == QImage::Format_Indexed8)
        bits = 8;
    else if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32)
        bits = 32;
    else
        image = image.convertToFormat(QImage::Format_RGB888);
    const int stride = ((image.width() * bits + 31) / 32) * 4;
    const quint32 paletteSize = bits == 8 ? 256 * 4 : 0;
    const quint32 offset = 14 + 40 + paletteSize;
    const quint32 imageSize = quint32(stride) * quint32(image.height());
    QByteArray out;
    out.reserve(qsizetype(offset + imageSize));
    const auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&v), 2);
    };
    const auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        out.append(reinterpret_cast<const char*>(&v), 4);
    };
    out.append("BM");
    u32(offset + imageSize);
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(image.width()));
    u32(quint32(image.height()));
    u16(1);
    u16(quint16(bits));
    u32(0); // BI_RGB
    u32(imageSize);
    const quint32 dpm = image.dotsPerMeterX() > 0 ? quint32(image.dotsPerMeterX()) : 3780;
    u32(dpm);
    u32(dpm);
    u32(bits == 8 ? 256 : 0);
    u32(0);
    if (bits == 8) {
        const QList<QRgb> table = image.colorTable();
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
        }
    }
    const qsizetype pixelsAt = out.size();
    out.resize(pixelsAt + qsizetype(imageSize), '\0');
    uchar* dst = reinterpret_cast<uchar*>(out.data()) + pixelsAt;
    for (int y = image.height() - 1; y >= 0; --y, dst += stride) {
        const uchar* src = image.constScanLine(y);
        if (bits == 8) {
            std::memcpy(dst, src, size_t(image.width()));
        } else if (bits == 24) {
            for (int x = 0; x < image.width(); ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        } else {
            const QRgb* px = reinterpret_cast<const QRgb*>(src);
            for (int x = 0; x < image.width(); ++x) {
                dst[4 * x] = uchar(qBlue(px[x]));
                dst[4 * x + 1] = uchar(qGreen(px[x]));
                dst[4 * x + 2] = uchar(qRed(px[x]));
                dst[4 * x + 3] = 0;
            }
        }
    }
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
