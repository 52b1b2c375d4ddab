#include "platform/imaging/PictureFile.h"

#include "platform/imaging/Emf.h"
#include "platform/imaging/Jpeg.h"
#include "platform/imaging/Pcx.h"
#include "platform/imaging/TiffTags.h"
#include "platform/imaging/Video.h"
#include "platform/imaging/Wmf.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>

namespace imaging {

namespace {

constexpr qint64 kMaxFileBytes = 512LL * 1024 * 1024;

quint32 be32(QByteArrayView d, qsizetype at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(d.data()) + at);
}
qint32 le32(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(d.data()) + at);
}

// PNG keeps its resolution in a pHYs chunk (pixels per metre when the unit is 1).
void pngResolution(QByteArrayView d, Picture* p)
{
    for (qsizetype at = 8; at + 8 <= d.size();) {
        const qint64 length = be32(d, at);
        const QByteArrayView type = d.sliced(at + 4, 4);
        if (type == QByteArrayView("IDAT") || type == QByteArrayView("IEND")) return;
        if (type == QByteArrayView("pHYs") && length == 9 && at + 17 <= d.size()) {
            if (d[at + 16] == 1 && be32(d, at + 8) > 0 && be32(d, at + 12) > 0) {
                p->dpiX = be32(d, at + 8) * 0.0254;
                p->dpiY = be32(d, at + 12) * 0.0254;
            }
            return;
        }
        at += 12 + length;
    }
}

// BMP: pixels per metre in the info header; 0 when the writer gave none.
void bmpResolution(QByteArrayView d, Picture* p)
{
    if (d.size() < 46 || le32(d, 14) < 40) return;
    const qint32 x = le32(d, 38), y = le32(d, 42);
    if (x > 0 && y > 0) {
        p->dpiX = x * 0.0254;
        p->dpiY = y * 0.0254;
    }
}

// Qt's BMP and GIF readers show a cut file's first rows as if it were whole; these walks find
// the cut first.
bool bmpComplete(QByteArrayView d)
{
    if (d.size() < 30) return false;
    const qint64 headerSize = le32(d, 14);
    qint64 width, height, bits, compression = 0;
    if (headerSize == 12) {
        const auto u16 = [&](qsizetype at) {
            return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.data()) + at);
        };
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else if (headerSize >= 40 && d.size() >= 34) {
        width = le32(d, 18);
        height = std::abs(qint64(le32(d, 22)));
        bits = qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.data()) + 28);
        compression = le32(d, 30);
    } else {
        return false;
    }
    if (compression != 0 && compression != 3 && compression != 6) return true; // run-length coded: Qt checks
    if (width <= 0 || bits <= 0 || bits > 64) return false;
    // Compared by division: a hostile header's stride times height overflows 64 bits.
    const qint64 stride = (width * bits + 31) / 32 * 4;
    const qint64 pixels = qint64(quint32(le32(d, 10)));
    return pixels <= d.size() && height <= (d.size() - pixels) / stride;
}

bool gifComplete(QByteArrayView d)
{
    qsizetype at = 13;
    if (d.size() < at) return false;
    if (uchar(d[10]) & 0x80) at += 3 * (qsizetype(2) << (uchar(d[10]) & 7)); // global colour table
    const auto skipSubBlocks = [&] {
        while (at < d.size()) {
            const int n = uchar(d[at]);
            at += 1 + n;
            if (n == 0) return at <= d.size();
        }
        return false;
    };
    while (at < d.size()) {
        const uchar kind = uchar(d[at]);
        if (kind == 0x21) { // extension: label, then sub-blocks
            at += 2;
            if (!skipSubBlocks()) return false;
        } else if (kind == 0x2C) { // the first picture: descriptor, local colours, code size, data
            if (at + 10 > d.size()) return false;
            const uchar flags = uchar(d[at + 9]);
            at += 10;
            if (flags & 0x80) at += 3 * (qsizetype(2) << (flags & 7));
            at += 1;
            return skipSubBlocks();
        } else {
            return false;
        }
    }
    return false;
}

// The formats Qt's image plugins read. Of an icon file, the largest picture.
Picture readWithQt(const QByteArray& data, const char* format, qint64 maxPixels, QString* problem)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1024 * 1024) + 1, 4096)));
    int best = 0;
    qint64 bestArea = -1;
    for (int i = 0; i < std::max(1, std::min(reader.imageCount(), 256)); ++i) {
        if (i > 0 && !reader.jumpToImage(i)) break;
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() > bestArea) {
            best = i;
            bestArea = qint64(size.width()) * size.height();
        }
        if (qstrcmp(format, "ico") != 0 && qstrcmp(format, "cur") != 0) break;
    }
    reader.jumpToImage(best);
    const QSize size = reader.size();
    if (size.isValid() && !sizeAllowed(size.width(), size.height(), maxPixels)) {
        *problem = tooLargeReason(size.width(), size.height());
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        *problem = QStringLiteral("dados danificados (%1)").arg(reader.errorString());
        return {};
    }
    if (!sizeAllowed(image.width(), image.height(), maxPixels)) {
        *problem = tooLargeReason(image.width(), image.height());
        return {};
    }
    Picture p;
    p.image = opaqueOnWhite(image);
    return p;
}

Picture readJpeg(const QByteArray& data, qint64 maxPixels, QString* problem)
{
    // Phones store the sensor's rows and say how to turn them: the picture is kept upright, turned
    // while it is decoded.
    JpegRead r = decodeJpeg(data, maxPixels, 1, JpegOrientation::Upright);
    if (r.picture.image.isNull()) {
        *problem = r.problem;
        return {};
    }
    if (r.truncated) {
        *problem = QStringLiteral("o arquivo JPEG termina antes do fim da imagem");
        return {};
    }
    return r.picture;
}

} // namespace

PictureFormat detectPictureFormat(QByteArrayView d, const QString& fileName)
{
    const auto starts = [&](const char* magic, qsizetype n) {
        return d.size() >= n && d.first(n) == QByteArrayView(magic, n);
    };
    if (starts("\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
    if (starts("GIF87a", 6) || starts("GIF89a", 6)) return PictureFormat::Gif;
    if (starts("II*\0", 4) || starts("MM\0*", 4)) return PictureFormat::Tiff;
    if (starts("\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
    if (starts("BM", 2) && d.size() >= 26) return PictureFormat::Bmp;
    // Icons and cursors: reserved 0, type 1 or 2, at least one picture.
    if (d.size() >= 6 && d[0] == 0 && d[1] == 0 && d[3] == 0 && (d[4] || d[5])) {
        if (d[2] == 1) return PictureFormat::Ico;
        if (d[2] == 2) return PictureFormat::Cur;
    }
    if (looksLikeEmf(d)) return PictureFormat::Emf;
    if (looksLikeAvi(d)) return PictureFormat::Avi;
    if (looksLikeWmf(d)) return PictureFormat::Wmf;
    if (looksLikePcx(d)) return PictureFormat::Pcx;
    if (QFileInfo(fileName).suffix().compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0)
        return PictureFormat::Wmf;
    return PictureFormat::Unknown;
}

Picture readPicture(QIODevice* device, const QString& fileName, QString* problem, qint64 maxPixels)
{
    const PictureFormat format = detectPictureFormat(device->peek(128), fileName);
    if (format == PictureFormat::Unknown) {
        *problem =
            QStringLiteral("o formato não foi reconhecido (são aceitos JPEG, GIF, TIFF, PCX, PNG, BMP, WMF, "
                           "EMF, ICO, CUR e AVI)");
        return {};
    }
    if (format == PictureFormat::Avi) return decodeAviFirstFrame(device, problem, maxPixels);
    if (!device->isSequential() && device->size() - device->pos() > kMaxFileBytes) {
        *problem = QStringLiteral("o arquivo é grande demais");
        return {};
    }
    const QByteArray data = device->read(kMaxFileBytes + 1);
    if (data.size() > kMaxFileBytes) {
        *problem = QStringLiteral("o arquivo é grande demais");
        return {};
    }
    Picture p;
    switch (format) {
    case PictureFormat::Jpeg:
        return readJpeg(data, maxPixels, problem);
    case PictureFormat::Pcx:
        return decodePcx(data, problem, maxPixels);
    case PictureFormat::Wmf:
        return decodeWmf(data, problem, maxPixels);
    case PictureFormat::Emf:
        return decodeEmf(data, problem, maxPixels);
    case PictureFormat::Gif:
        if (!gifComplete(data)) {
            *problem = QStringLiteral("o arquivo GIF termina antes do fim da imagem");
            return {};
        }
        return readWithQt(data, "gif", maxPixels, problem);
    case PictureFormat::Ico:
        return readWithQt(data, "ico", maxPixels, problem);
    case PictureFormat::Cur:
        return readWithQt(data, "cur", maxPixels, problem);
    case PictureFormat::Tiff: {
        p = readWithQt(data, "tiff", maxPixels, problem);
        const TiffTags tags = readTiffTags(data);
        p.dpiX = tags.dpiX;
        p.dpiY = tags.dpiY;
        if (orientationTransposes(tags.orientation)) std::swap(p.dpiX, p.dpiY);
        break;
    }
    case PictureFormat::Png:
        p = readWithQt(data, "png", maxPixels, problem);
        pngResolution(data, &p);
        break;
    case PictureFormat::Bmp:
        if (!bmpComplete(data)) {
            *problem = QStringLiteral("o arquivo BMP termina antes do fim da imagem");
            return {};
        }
        p = readWithQt(data, "bmp", maxPixels, problem);
        bmpResolution(data, &p);
        break;
    case PictureFormat::Avi:
    case PictureFormat::Unknown:
        break;
    }
    if (p.image.isNull()) return {};
    return p;
}

QImage opaqueOnWhite(const QImage& image)
{
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB32);
    QImage opaque(image.size(), QImage::Format_RGB32);
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(0, 0, image);
    return opaque;
}

Picture readPictureFile(const QString& path, QString* error)
{
    const QString name = QFileInfo(path).fileName();
    QString problem;
    Picture p;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        problem = QStringLiteral("o arquivo não pôde ser aberto");
    else
        p = readPicture(&file, name, &problem);
    if (p.image.isNull() && error)
        *error = QStringLiteral("O arquivo \"%1\" não pôde ser lido como imagem: %2.").arg(name, problem);
    return p;
}

} // namespace imaging
