#pragma once

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QtEndian>
#include <cmath>
#include <cstring>

// What the EMF and WMF writers share: the logical units, the little-endian bytes of a record, the
// object table and how texts and images are measured and decoded.
namespace metafile::records {

inline constexpr double kUnitsPerMm = 100.0; // logical units: 0.01 mm
inline constexpr double kMaxImageDpi = 300.0;

inline qint32 lu(double mm)
{
    return qint32(std::lround(mm * kUnitsPerMm));
}

inline quint32 colorRef(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

class Bytes
{
public:
    QByteArray data;
    void u8(quint8 v) { data.append(char(v)); }
    void u16(quint16 v)
    {
        v = qToLittleEndian(v);
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v)
    {
        v = qToLittleEndian(v);
        data.append(reinterpret_cast<const char*>(&v), 4);
    }
    void i32(qint32 v) { u32(quint32(v)); }
    void f32(float f)
    {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    void raw(const QByteArray& b) { data.append(b); }
    void pad(int multiple)
    {
        while (data.size() % multiple)
            data.append('\0');
    }
    // Overwrites a value written earlier, once what it counts is known.
    void patch32(qsizetype at, quint32 v) { qToLittleEndian(v, data.data() + at); }
};

// Lowest-free-slot object table, as GDI numbers WMF objects; EMF uses the same scheme.
class Slots
{
public:
    int take();
    void release(int slot) { m_used[slot] = false; }
    int size() const { return int(m_used.size()); }

private:
    QList<bool> m_used;
};

// The pixels of an image item, decoded and reduced to at most kMaxImageDpi of its box, as RGB888;
// a null image when they cannot be decoded.
QImage imagePixels(const ImageItem& item);

// Advances of each character (UTF-16 code unit) in logical units, from the layout's metrics.
QList<qint32> advances(const TextRun& run);

// The LOGFONT height: negative, the character height without internal leading.
qint32 fontHeight(const FontSpec& f);

} // namespace metafile::records
