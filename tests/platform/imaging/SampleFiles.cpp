#include "SampleFiles.h"

#include "exportar/metafile/Metafile.h"
#include "platform/imaging/Jpeg.h"
#include "platform/report/PagePainter.h"

#include <QBuffer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

namespace samples {

namespace {

class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v) { append(qToLittleEndian(v)); }
    void u32(quint32 v) { append(qToLittleEndian(v)); }
    void fourcc(const char* s) { data.append(s, 4); }
    template <typename T> void append(T v) { data.append(reinterpret_cast<const char*>(&v), sizeof v); }
    void setU32(qsizetype at, quint32 v)
    {
        v = qToLittleEndian(v);
        std::memcpy(data.data() + at, &v, 4);
    }
};

// PCX run-length coding of one row.
void runLength(Bytes& out, const QByteArray& row)
{
    for (qsizetype i = 0; i < row.size();) {
        qsizetype n = 1;
        while (i + n < row.size() && n < 63 && row[i + n] == row[i])
            ++n;
        if (n > 1 || (uchar(row[i]) & 0xC0) == 0xC0) out.u8(quint8(0xC0 | n));
        out.u8(quint8(row[i]));
        i += n;
    }
}

ReportPage page()
{
    ReportPage p;
    p.size = QSizeF(40, 30);
    const QList<QColor> c = quadrantColors();
    p.items.push_back(RectItem{QRectF(0, 0, 20, 15), PenSpec{QColor(), 0}, c[0]});
    p.items.push_back(RectItem{QRectF(20, 0, 20, 15), PenSpec{QColor(), 0}, c[1]});
    p.items.push_back(RectItem{QRectF(0, 15, 20, 15), PenSpec{QColor(), 0}, c[2]});
    p.items.push_back(RectItem{QRectF(20, 15, 20, 15), PenSpec{QColor(), 0}, c[3]});
    p.items.push_back(LineItem{QPointF(2, 14), QPointF(38, 14), PenSpec{Qt::black, 0.5}});
    FontSpec font;
    font.family = QStringLiteral("DejaVu Sans");
    font.pointSize = 8;
    p.items.push_back(TextRun{QPointF(3, 3), QStringLiteral("Ação"), font, Qt::black});
    return p;
}

} // namespace

QList<QColor> quadrantColors()
{
    return {QColor(220, 30, 30), QColor(30, 180, 40), QColor(30, 60, 220), QColor(240, 220, 40)};
}

QImage quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QList<QColor> c = quadrantColors();
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, c[0]);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, c[1]);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, c[2]);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, c[3]);
    return image;
}

QByteArray pcx(const QImage& image, bool trueColour)
{
    const QImage indexed =
        trueColour ? image : image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const int bytesPerLine = (image.width() + 1) & ~1;
    Bytes b;
    b.u8(0x0A);
    b.u8(5);
    b.u8(1);
    b.u8(8);
    b.u16(0);
    b.u16(0);
    b.u16(quint16(image.width() - 1));
    b.u16(quint16(image.height() - 1));
    b.u16(72);
    b.u16(72);
    b.data.append(QByteArray(48, '\0'));
    b.u8(0);
    b.u8(trueColour ? 3 : 1);
    b.u16(quint16(bytesPerLine));
    b.u16(1);
    b.data.append(QByteArray(128 - b.data.size(), '\0'));
    for (int y = 0; y < image.height(); ++y) {
        if (trueColour) {
            for (int plane = 0; plane < 3; ++plane) {
                QByteArray row(bytesPerLine, '\0');
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb p = image.pixel(x, y);
                    row[x] = char(plane == 0 ? qRed(p) : plane == 1 ? qGreen(p) : qBlue(p));
                }
                runLength(b, row);
            }
        } else {
            QByteArray row(bytesPerLine, '\0');
            std::memcpy(row.data(), indexed.constScanLine(y), size_t(image.width()));
            runLength(b, row);
        }
    }
    if (!trueColour) {
        b.u8(0x0C);
        for (int i = 0; i < 256; ++i) {
            const QRgb c = i < indexed.colorCount() ? indexed.color(i) : 0;
            b.u8(quint8(qRed(c)));
            b.u8(quint8(qGreen(c)));
            b.u8(quint8(qBlue(c)));
        }
    }
    return b.data;
}

QByteArray qtWritten(const QImage& image, const char* format, double dpi)
{
    QImage copy = image;
    if (dpi > 0) {
        copy.setDotsPerMeterX(qRound(dpi / 0.0254));
        copy.setDotsPerMeterY(qRound(dpi / 0.0254));
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    copy.save(&buffer, format);
    return out;
}

QByteArray cursor(const QImage& image)
{
    QByteArray bytes = qtWritten(image, "ico");
    bytes[2] = 2;
    bytes[6 + 4] = bytes[6 + 5] = bytes[6 + 6] = bytes[6 + 7] = 0; // hot spot instead of planes and bits
    return bytes;
}

QByteArray gifViaImageMagick(const QImage& image)
{
    const QString convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (convert.isEmpty()) return {};
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("in.png")), gif = dir.filePath(QStringLiteral("out.gif"));
    image.save(png);
    if (QProcess::execute(convert, {png, gif}) != 0) return {};
    QFile file(gif);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray jpegWithExif(const QImage& stored, int orientation, double dpiX, double dpiY)
{
    // A little-endian TIFF directory: orientation, then the resolution in inches.
    Bytes t;
    t.fourcc("II*\0");
    t.u32(8);
    const bool resolution = dpiX > 0;
    const quint16 entries = resolution ? 4 : 1;
    t.u16(entries);
    const quint32 rationals = 8 + 2 + entries * 12 + 4;
    t.u16(0x0112);
    t.u16(3);
    t.u32(1);
    t.u16(quint16(orientation));
    t.u16(0);
    if (resolution) {
        t.u16(0x011A);
        t.u16(5);
        t.u32(1);
        t.u32(rationals);
        t.u16(0x011B);
        t.u16(5);
        t.u32(1);
        t.u32(rationals + 8);
        t.u16(0x0128);
        t.u16(3);
        t.u32(1);
        t.u32(2);
    }
    t.u32(0); // no next directory
    if (resolution) {
        t.u32(quint32(dpiX * 10));
        t.u32(10);
        t.u32(quint32(dpiY * 10));
        t.u32(10);
    }
    const QByteArray payload = QByteArray("Exif\0\0", 6) + t.data;
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((payload.size() + 2) >> 8));
    app1.append(char((payload.size() + 2) & 0xFF));
    app1.append(payload);
    QByteArray jpeg = imaging::encodeJpeg(stored, 100);
    jpeg.insert(2, app1);
    return jpeg;
}

QByteArray avi(const QList<QImage>& frames, AviCodec codec)
{
    const int w = frames.first().width(), h = frames.first().height();
    const quint32 stride = quint32((w * 3 + 3) & ~3);
    // Each frame as the codec stores it: bottom-up BGR rows, or a whole JPEG for Motion JPEG.
    QList<QByteArray> stored;
    for (const QImage& frame : frames) {
        if (codec == AviCodec::MotionJpeg) {
            stored << imaging::encodeJpeg(frame, 95);
            continue;
        }
        QByteArray rows;
        const QImage rgb = frame.convertToFormat(QImage::Format_RGB888);
        for (int y = h - 1; y >= 0; --y) {
            QByteArray row(stride, '\0');
            const uchar* s = rgb.constScanLine(y);
            for (int x = 0; x < w; ++x) {
                row[3 * x] = char(s[3 * x + 2]);
                row[3 * x + 1] = char(s[3 * x + 1]);
                row[3 * x + 2] = char(s[3 * x]);
            }
            rows.append(row);
        }
        stored << rows;
    }
    const char* handler = codec == AviCodec::MotionJpeg ? "MJPG"
                          : codec == AviCodec::Cinepak  ? "cvid"
                                                        : "DIB ";
    const quint32 compression = codec == AviCodec::Uncompressed ? 0u : qFromLittleEndian<quint32>(handler);
    quint32 frameBytes = 0;
    for (const QByteArray& f : stored)
        frameBytes = std::max(frameBytes, quint32(f.size()));
    Bytes b;
    b.fourcc("RIFF");
    b.u32(0); // filled at the end
    b.fourcc("AVI ");
    b.fourcc("LIST");
    const qsizetype hdrlSize = b.data.size();
    b.u32(0);
    b.fourcc("hdrl");
    b.fourcc("avih");
    b.u32(56);
    for (quint32 v : {40000u, frameBytes * 25, 0u, 0x10u, quint32(frames.size()), 0u, 1u, frameBytes,
                      quint32(w), quint32(h), 0u, 0u, 0u, 0u})
        b.u32(v);
    b.fourcc("LIST");
    b.u32(4 + 8 + 56 + 8 + 40);
    b.fourcc("strl");
    b.fourcc("strh");
    b.u32(56);
    b.fourcc("vids");
    b.fourcc(handler);
    for (quint32 v : {0u, 0u, 0u, 1u, 25u, 0u, quint32(frames.size()), frameBytes, 0xFFFFFFFFu, 0u})
        b.u32(v);
    b.u16(0);
    b.u16(0);
    b.u16(quint16(w));
    b.u16(quint16(h));
    b.fourcc("strf");
    b.u32(40);
    for (quint32 v : {40u, quint32(w), quint32(h)})
        b.u32(v);
    b.u16(1);
    b.u16(24);
    for (quint32 v : {compression, frameBytes, 0u, 0u, 0u, 0u})
        b.u32(v);
    b.setU32(hdrlSize, quint32(b.data.size() - hdrlSize - 4));
    b.fourcc("LIST");
    const qsizetype moviSize = b.data.size();
    b.u32(0);
    const qsizetype movi = b.data.size();
    b.fourcc("movi");
    const char* chunk = codec == AviCodec::Uncompressed ? "00db" : "00dc";
    QList<quint32> offsets;
    for (const QByteArray& f : stored) {
        offsets << quint32(b.data.size() - movi);
        b.fourcc(chunk);
        b.u32(quint32(f.size()));
        b.data.append(f);
        if (f.size() % 2) b.data.append('\0'); // chunks are padded to an even size
    }
    b.setU32(moviSize, quint32(b.data.size() - moviSize - 4));
    b.fourcc("idx1");
    b.u32(quint32(16 * frames.size()));
    for (qsizetype i = 0; i < offsets.size(); ++i) {
        b.fourcc(chunk);
        b.u32(0x10);
        b.u32(offsets[i]);
        b.u32(quint32(stored[i].size()));
    }
    b.setU32(4, quint32(b.data.size() - 8));
    return b.data;
}

QByteArray emfPage()
{
    return metafile::enhanced(page());
}

QByteArray wmfPage()
{
    return metafile::placeable(page());
}

QImage pageReference()
{
    return report::renderPage(page(), 96, QImage::Format_RGB32);
}

} // namespace samples
