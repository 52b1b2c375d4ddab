#include "platform/imaging/ImageBytes.h"

#include "core/AppError.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace imaging {

namespace {

// A reader over the data for its one format, with the allocation bounded: a hostile header must not
// allocate more than `maxPixels` allow.
bool openReader(QBuffer& buffer, QImageReader& reader, const QByteArray& data, qint64 maxPixels)
{
    const char* format = storedImageFormat(data);
    if (!format) return false;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(format);
    reader.setDecideFormatFromContent(false);
    reader.setAllocationLimit(int(std::min<qint64>(maxPixels * 4 / (1024 * 1024) + 1, 4096)));
    const QSize size = reader.size();
    return size.isValid() && sizeAllowed(size.width(), size.height(), maxPixels);
}

} // namespace

const char* storedImageFormat(QByteArrayView head)
{
    if (head.startsWith(QByteArrayView("\xFF\xD8\xFF", 3))) return "jpeg";
    if (head.startsWith(QByteArrayView("\x89PNG\r\n\x1A\n", 8))) return "png";
    if (head.startsWith(QByteArrayView("BM", 2)) && head.size() >= 26) return "bmp";
    return nullptr;
}

QImage decodeStoredImage(const QByteArray& data, qint64 maxPixels)
{
    QBuffer buffer;
    QImageReader reader;
    if (!openReader(buffer, reader, data, maxPixels)) return {};
    return reader.read();
}

QSize storedImageSize(const QByteArray& data, qint64 maxPixels)
{
    QBuffer buffer;
    QImageReader reader;
    return openReader(buffer, reader, data, maxPixels) ? reader.size() : QSize();
}

QByteArray encodeImage(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (image.isNull() || !writer.write(image))
        throw AppError(QStringLiteral("A imagem não pôde ser gravada como %1 (%2).")
                           .arg(QString::fromLatin1(format),
                                image.isNull() ? QStringLiteral("imagem vazia") : writer.errorString()));
    return bytes;
}

} // namespace imaging
