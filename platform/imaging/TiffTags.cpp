/*
 * Pulls orientation and resolution out of the first directory of a TIFF structure, and turns a
 * stored picture upright from that orientation. EXIF data goes through the same parser once its
 * six-byte prefix is cut off. Every read goes through a bounds-checked view that knows the byte
 * order, so truncated data ends the scan and leaves defaults or the values found so far.
 */
#include "platform/imaging/TiffTags.h"

#include <QTransform>
#include <QtEndian>

namespace imaging {

namespace {

class Reader
{
public:
    Reader(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_big(bigEndian) {}

    // Subtracts instead of adding offset and size, so a huge offset can't overflow the test. u16
    // and u32 check nothing themselves, so a range must pass here before it is read.
    bool has(qint64 offset, qint64 size) const
    {
        return offset >= 0 && size >= 0 && offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    }
    quint16 u16(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.data()) + at;
        return m_big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
    }
    quint32 u32(qint64 at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(m_bytes.data()) + at;
        return m_big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
    }

private:
    QByteArrayView m_bytes;
    bool m_big;
};

enum : quint16
{
    kOrientation = 0x0112,
    kXResolution = 0x011A,
    kYResolution = 0x011B,
    kResolutionUnit = 0x0128,
    kTypeShort = 3,
    kTypeRational = 5,
};

// A RATIONAL value held at an offset; 0 when unreadable.
double rational(const Reader& r, quint32 offset)
{
    if (!r.has(offset, 8)) return 0.0;
    const quint32 num = r.u32(offset), den = r.u32(offset + 4);
    return den ? double(num) / den : 0.0;
}

} // namespace

TiffTags readTiffTags(QByteArrayView tiff)
{
    TiffTags tags;
    if (tiff.size() < 8) return tags;
    bool big;
    if (tiff.startsWith("II*\0"))
        big = false;
    else if (tiff.startsWith("MM\0*"))
        big = true;
    else
        return tags;
    const Reader r(tiff, big);
    const quint32 ifd = r.u32(4);
    if (!r.has(ifd, 2)) return tags;
    const int count = r.u16(ifd);
    double xres = 0.0, yres = 0.0;
    int unit = 2; // inches unless told otherwise
    for (int i = 0; i < count; ++i) {
        // Entries are 12 bytes after a 2-byte count: with the directory at 8, entry 2 starts at 8
        // + 2 + 24 = 34 and its value field at 42.
        const qint64 entry = qint64(ifd) + 2 + qint64(i) * 12;
        if (!r.has(entry, 12)) break;
        const quint16 tag = r.u16(entry), type = r.u16(entry + 2);
        const quint32 n = r.u32(entry + 4);
        if (n != 1) continue;
        if (type == kTypeShort && tag == kOrientation) {
            // A SHORT sits in the first two bytes of the value field in either byte order. A
            // RATIONAL takes eight bytes, so its field holds an offset instead.
            const int o = r.u16(entry + 8);
            if (o >= 1 && o <= 8) tags.orientation = o;
        } else if (type == kTypeShort && tag == kResolutionUnit) {
            unit = r.u16(entry + 8);
        } else if (type == kTypeRational && tag == kXResolution) {
            xres = rational(r, r.u32(entry + 8));
        } else if (type == kTypeRational && tag == kYResolution) {
            yres = rational(r, r.u32(entry + 8));
        }
    }
    // Unit 1 means "no absolute unit": an aspect ratio, not a resolution.
    const double perInch = unit == 2 ? 1.0 : unit == 3 ? 2.54 : 0.0;
    // Converted only after the loop, since the unit may follow the resolutions. 100 dots per
    // centimetre become 254 dpi; one unusable axis leaves both at 0.
    if (perInch > 0 && xres > 0 && yres > 0 && xres < 1e6 && yres < 1e6) {
        tags.dpiX = xres * perInch;
        tags.dpiY = yres * perInch;
    }
    return tags;
}

TiffTags readExifTags(QByteArrayView app1)
{
    static constexpr char kExif[] = {'E', 'x', 'i', 'f', '\0', '\0'};
    // The explicit length keeps the two zero bytes in the comparison.
    if (!app1.startsWith(QByteArrayView(kExif, 6))) return {};
    return readTiffTags(app1.sliced(6));
}

QImage applyOrientation(const QImage& image, int orientation)
{
    // EXIF 1..8: as stored, mirrored, turned 180°, flipped, transposed, turned 90° clockwise,
    // transversed, turned 90° counter-clockwise.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        // Turning clockwise moves (x, y) to (h-1-y, x); mirroring then gives (y, x), the
        // transpose.
        return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.transformed(QTransform().rotate(270)).mirrored(true, false);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

} // namespace imaging
