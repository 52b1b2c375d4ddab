#include "exportar/metafile/Metafile.h"

#include "core/AppError.h"
#include "platform/report/PagePainter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace metafile {

namespace {

constexpr double kUnitsPerMm = 100.0; // logical units: 0.01 mm
constexpr double kMaxImageDpi = 300.0;

qint32 lu(double mm)
{
    return qint32(std::lround(mm * kUnitsPerMm));
}

quint32 colorRef(const QColor& c)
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
};

// The pixels of an image item, decoded and reduced to at most kMaxImageDpi of its box.
QImage imagePixels(const ImageItem& item)
{
    QImage image;
    if (!image.loadFromData(item.data) || image.isNull()) return {};
    const QSize limit(std::max(1, int(item.rect.width() / 25.4 * kMaxImageDpi)),
                      std::max(1, int(item.rect.height() / 25.4 * kMaxImageDpi)));
    if (image.width() > limit.width() || image.height() > limit.height())
        image = image.scaled(limit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB888);
}

// BITMAPINFOHEADER and bottom-up 24-bit rows (BGR, each padded to 4 bytes).
void appendDib(Bytes& out, const QImage& rgb, quint32* headerSize, quint32* bitsSize)
{
    const int stride = (rgb.width() * 3 + 3) & ~3;
    out.u32(40);
    out.i32(rgb.width());
    out.i32(rgb.height());
    out.u16(1);
    out.u16(24);
    out.u32(0); // BI_RGB
    out.u32(quint32(stride * rgb.height()));
    out.i32(3780);
    out.i32(3780);
    out.u32(0);
    out.u32(0);
    const qsizetype pixelsAt = out.data.size();
    out.data.resize(pixelsAt + qsizetype(stride) * rgb.height(), '\0');
    uchar* dst = reinterpret_cast<uchar*>(out.data.data()) + pixelsAt;
    for (int y = rgb.height() - 1; y >= 0; --y, dst += stride) {
        const uchar* src = rgb.constScanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    *headerSize = 40;
    *bitsSize = quint32(stride * rgb.height());
}

// Advances of each character (UTF-16 code unit) in logical units, from the layout's metrics.
QList<qint32> advances(const TextRun& run)
{
    const QFontMetricsF metrics(report::unitFont(run.font));
    QList<qint32> dx;
    dx.reserve(run.text.size());
    double pos = 0.0;
    qint32 placed = 0;
    for (qsizetype i = 0; i < run.text.size(); ++i) {
        pos += metrics.horizontalAdvance(run.text.at(i)) * (kUnitsPerMm / report::kUnitsPerMm);
        const qint32 next = qint32(std::lround(pos));
        dx.append(next - placed);
        placed = next;
    }
    return dx;
}

qint32 fontHeight(const FontSpec& f)
{
    return -qint32(std::lround(f.pointSize * 25.4 / 72.0 * kUnitsPerMm));
}

// Lowest-free-slot object table, as GDI numbers WMF objects; EMF uses the same scheme.
class Slots
{
public:
    int take()
    {
        for (qsizetype i = 0; i < m_used.size(); ++i)
            if (!m_used[i]) {
                m_used[i] = true;
                return int(i);
            }
        m_used.append(true);
        return int(m_used.size() - 1);
    }
    void release(int slot) { m_used[slot] = false; }
    int size() const { return int(m_used.size()); }

private:
    QList<bool> m_used;
};

// ---- EMF ------------------------------------------------------------------------------------

class Emf
{
public:
    explicit Emf(const ReportPage& page) : m_page(page) {}

    QByteArray build()
    {
        const QSize device = referenceSize(m_page);
        const qint32 w = lu(m_page.size.width()), h = lu(m_page.size.height());
        record(17, [](Bytes& b) { b.u32(8); }); // SETMAPMODE MM_ANISOTROPIC
        record(9, [&](Bytes& b) {
            b.i32(w);
            b.i32(h);
        }); // SETWINDOWEXTEX
        record(10, [](Bytes& b) {
            b.i32(0);
            b.i32(0);
        }); // SETWINDOWORGEX
        record(11, [&](Bytes& b) {
            b.i32(device.width());
            b.i32(device.height());
        }); // SETVIEWPORTEXTEX
        record(12, [](Bytes& b) {
            b.i32(0);
            b.i32(0);
        });                                     // SETVIEWPORTORGEX
        record(18, [](Bytes& b) { b.u32(1); }); // SETBKMODE TRANSPARENT
        record(22, [](Bytes& b) { b.u32(0); }); // SETTEXTALIGN TA_TOP|TA_LEFT
        // White paper over the whole page: readers that size a picture by what it draws keep the page.
        draw(RectItem{QRectF(QPointF(0, 0), m_page.size), PenSpec{QColor(), 0.0}, QColor(Qt::white)});
        for (const PageItem& item : m_page.items)
            std::visit([this](const auto& i) { draw(i); }, item);
        record(14, [](Bytes& b) {
            b.u32(0);
            b.u32(16);
            b.u32(20);
        }); // EOF

        // The header needs the totals, so it is put in front at the end.
        const QByteArray description = utf16(QStringLiteral("Aprumeta")) + QByteArray(2, '\0') +
                                       utf16(QStringLiteral("Relatório")) + QByteArray(4, '\0');
        Bytes head;
        const quint32 descOffset = 108;
        quint32 headSize = descOffset + quint32(description.size());
        headSize = (headSize + 3) & ~3u;
        head.u32(1);
        head.u32(headSize);
        head.i32(0);
        head.i32(0);
        head.i32(device.width() - 1);
        head.i32(device.height() - 1); // bounds
        head.i32(0);
        head.i32(0);
        head.i32(w - 1);
        head.i32(h - 1); // frame
        head.u32(0x464D4520);
        head.u32(0x10000);
        head.u32(headSize + quint32(m_body.data.size()));
        head.u32(m_records + 1);
        head.u16(quint16(m_slots.size() + 1));
        head.u16(0);
        head.u32(quint32(description.size() / 2));
        head.u32(descOffset);
        head.u32(0);
        head.i32(device.width());
        head.i32(device.height());
        head.i32(qint32(std::lround(m_page.size.width())));
        head.i32(qint32(std::lround(m_page.size.height())));
        head.u32(0);
        head.u32(0);
        head.u32(0); // no pixel format, no OpenGL
        head.u32(quint32(std::lround(m_page.size.width() * 1000)));
        head.u32(quint32(std::lround(m_page.size.height() * 1000)));
        head.raw(description);
        head.pad(4);
        return head.data + m_body.data;
    }

private:
    static QByteArray utf16(const QString& s)
    {
        QByteArray b;
        for (QChar c : s) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
        return b;
    }

    template <typename F> void record(quint32 type, F fill)
    {
        Bytes b;
        fill(b);
        b.pad(4);
        m_body.u32(type);
        m_body.u32(quint32(b.data.size() + 8));
        m_body.raw(b.data);
        ++m_records;
    }

    // Creates an object in a fresh slot, selects it and deletes the one it replaces.
    template <typename F> void replace(int& current, quint32 createType, F fill)
    {
        const int slot = m_slots.take() + 1; // EMF index 0 is the metafile itself
        record(createType, [&](Bytes& b) {
            b.u32(quint32(slot));
            fill(b);
        });
        record(37, [&](Bytes& b) { b.u32(quint32(slot)); });
        if (current > 0) {
            record(40, [&](Bytes& b) { b.u32(quint32(current)); });
            m_slots.release(current - 1);
        }
        current = slot;
    }

    void selectPen(const PenSpec& pen)
    {
        if (m_hasPen && pen == m_pen) return;
        m_hasPen = true;
        m_pen = pen;
        replace(m_penSlot, 38, [&](Bytes& b) {
            b.u32(pen.color.isValid() ? 0 : 5); // PS_SOLID or PS_NULL
            b.i32(pen.width > 0 ? std::max(1, lu(pen.width)) : 0);
            b.i32(0);
            b.u32(pen.color.isValid() ? colorRef(pen.color) : 0);
        });
    }
    void selectBrush(const QColor& brush)
    {
        if (m_hasBrush && brush == m_brush) return;
        m_hasBrush = true;
        m_brush = brush;
        replace(m_brushSlot, 39, [&](Bytes& b) {
            b.u32(brush.isValid() ? 0 : 1); // BS_SOLID or BS_NULL
            b.u32(brush.isValid() ? colorRef(brush) : 0);
            b.u32(0);
        });
    }
    void selectFont(const FontSpec& f)
    {
        if (m_hasFont && f == m_font) return;
        m_hasFont = true;
        m_font = f;
        replace(m_fontSlot, 82, [&](Bytes& b) {
            b.i32(fontHeight(f));
            b.i32(0);
            b.i32(0);
            b.i32(0);
            b.i32(f.bold ? 700 : 400);
            b.u8(f.italic);
            b.u8(f.underline);
            b.u8(0);
            b.u8(1); // DEFAULT_CHARSET
            b.u8(0);
            b.u8(0);
            b.u8(4); // ANTIALIASED_QUALITY
            b.u8(0);
            QByteArray face = utf16(f.family.left(31));
            face.resize(64, '\0');
            b.raw(face);
        });
    }
    void textColor(const QColor& c)
    {
        if (m_hasTextColor && c == m_textColor) return;
        m_hasTextColor = true;
        m_textColor = c;
        record(24, [&](Bytes& b) { b.u32(colorRef(c)); });
    }

    void draw(const TextRun& t)
    {
        if (t.text.isEmpty()) return;
        selectFont(t.font);
        textColor(t.color.isValid() ? t.color : QColor(Qt::black));
        const QList<qint32> dx = advances(t);
        const qint32 x = lu(t.topLeft.x()), y = lu(t.topLeft.y());
        qint32 width = 0;
        for (qint32 d : dx)
            width += d;
        const qint32 height = -fontHeight(t.font) * 6 / 5;
        const QByteArray text = utf16(t.text);
        const quint32 stringOffset = 76;
        const quint32 dxOffset = stringOffset + ((quint32(text.size()) + 3) & ~3u);
        record(84, [&](Bytes& b) {
            b.i32(x);
            b.i32(y);
            b.i32(x + width);
            b.i32(y + height); // bounds
            b.u32(1);          // GM_COMPATIBLE
            b.f32(0);
            b.f32(0);
            b.i32(x);
            b.i32(y);
            b.u32(quint32(t.text.size()));
            b.u32(stringOffset);
            b.u32(0);
            b.i32(0);
            b.i32(0);
            b.i32(-1);
            b.i32(-1);
            b.u32(dxOffset);
            b.raw(text);
            b.pad(4);
            for (qint32 d : dx)
                b.i32(d);
        });
    }
    void draw(const LineItem& l)
    {
        selectPen(l.pen);
        record(27, [&](Bytes& b) {
            b.i32(lu(l.from.x()));
            b.i32(lu(l.from.y()));
        });
        record(54, [&](Bytes& b) {
            b.i32(lu(l.to.x()));
            b.i32(lu(l.to.y()));
        });
    }
    void draw(const RectItem& r)
    {
        selectPen(r.pen);
        selectBrush(r.brush);
        record(43, [&](Bytes& b) {
            b.i32(lu(r.rect.left()));
            b.i32(lu(r.rect.top()));
            b.i32(lu(r.rect.right()));
            b.i32(lu(r.rect.bottom()));
        });
    }
    void draw(const ImageItem& i)
    {
        const QImage rgb = imagePixels(i);
        if (rgb.isNull()) return;
        const qint32 x = lu(i.rect.left()), y = lu(i.rect.top());
        const qint32 cx = lu(i.rect.width()), cy = lu(i.rect.height());
        record(81, [&](Bytes& b) {
            b.i32(x);
            b.i32(y);
            b.i32(x + cx);
            b.i32(y + cy);
            b.i32(x);
            b.i32(y);
            b.i32(0);
            b.i32(0);
            b.i32(rgb.width());
            b.i32(rgb.height());
            b.u32(80);
            b.u32(40);
            b.u32(120);
            const qsizetype bitsAt = b.data.size();
            b.u32(0); // bits size, filled below
            b.u32(0); // DIB_RGB_COLORS
            b.u32(0x00CC0020);
            b.i32(cx);
            b.i32(cy);
            quint32 headerSize = 0, bitsSize = 0;
            appendDib(b, rgb, &headerSize, &bitsSize);
            const quint32 le = qToLittleEndian(bitsSize);
            std::memcpy(b.data.data() + bitsAt, &le, 4);
        });
    }

    const ReportPage& m_page;
    Bytes m_body;
    quint32 m_records = 0;
    Slots m_slots;
    int m_penSlot = 0, m_brushSlot = 0, m_fontSlot = 0;
    bool m_hasPen = false, m_hasBrush = false, m_hasFont = false, m_hasTextColor = false;
    PenSpec m_pen;
    QColor m_brush;
    FontSpec m_font;
    QColor m_textColor;
};

// ---- WMF ------------------------------------------------------------------------------------

class Wmf
{
public:
    explicit Wmf(const ReportPage& page) : m_page(page) {}

    QByteArray build()
    {
        const qint16 w = qint16(std::min(32767, lu(m_page.size.width())));
        const qint16 h = qint16(std::min(32767, lu(m_page.size.height())));
        record(0x0103, [](Bytes& b) { b.u16(8); }); // SETMAPMODE MM_ANISOTROPIC
        record(0x020B, [](Bytes& b) {
            b.i16(0);
            b.i16(0);
        }); // SETWINDOWORG (y, x)
        record(0x020C, [&](Bytes& b) {
            b.i16(h);
            b.i16(w);
        }); // SETWINDOWEXT (y, x)
        record(0x0102, [](Bytes& b) {
            b.u16(1);
            b.u16(0);
        }); // SETBKMODE TRANSPARENT
        record(0x012E, [](Bytes& b) {
            b.u16(0);
            b.u16(0);
        }); // SETTEXTALIGN TA_TOP|TA_LEFT
        draw(RectItem{QRectF(QPointF(0, 0), m_page.size), PenSpec{QColor(), 0.0}, QColor(Qt::white)});
        for (const PageItem& item : m_page.items)
            std::visit([this](const auto& i) { draw(i); }, item);
        record(0x0000, [](Bytes&) {}); // EOF

        Bytes head;
        head.u32(0x9AC6CDD7);
        head.u16(0);
        head.i16(0);
        head.i16(0);
        head.i16(w);
        head.i16(h);
        head.u16(2540);
        head.u32(0);
        quint16 checksum = 0;
        for (int i = 0; i < 10; ++i)
            checksum ^= qFromLittleEndian<quint16>(head.data.constData() + 2 * i);
        head.u16(checksum);
        head.u16(1);
        head.u16(9);
        head.u16(0x0300);
        head.u32(quint32(9 + m_body.data.size() / 2));
        head.u16(quint16(std::max(1, m_slots.size())));
        head.u32(m_maxRecord);
        head.u16(0);
        return head.data + m_body.data;
    }

private:
    template <typename F> void record(quint16 function, F fill)
    {
        Bytes b;
        fill(b);
        b.pad(2);
        const quint32 words = quint32(3 + b.data.size() / 2);
        m_body.u32(words);
        m_body.u16(function);
        m_body.raw(b.data);
        m_maxRecord = std::max(m_maxRecord, words);
    }

    template <typename F> void replace(int& current, quint16 createFunction, F fill)
    {
        const int slot = m_slots.take();
        record(createFunction, fill);
        record(0x012D, [&](Bytes& b) { b.u16(quint16(slot)); }); // SELECTOBJECT
        if (current >= 0) {
            record(0x01F0, [&](Bytes& b) { b.u16(quint16(current)); }); // DELETEOBJECT
            m_slots.release(current);
        }
        current = slot;
    }

    static qint16 c16(qint32 v) { return qint16(std::clamp(v, -32768, 32767)); }

    void selectPen(const PenSpec& pen)
    {
        if (m_penSlot >= 0 && pen == m_pen) return;
        m_pen = pen;
        replace(m_penSlot, 0x02FA, [&](Bytes& b) {
            b.u16(pen.color.isValid() ? 0 : 5);
            b.i16(pen.width > 0 ? c16(std::max(1, lu(pen.width))) : 0);
            b.i16(0);
            b.u32(pen.color.isValid() ? colorRef(pen.color) : 0);
        });
    }
    void selectBrush(const QColor& brush)
    {
        if (m_brushSlot >= 0 && brush == m_brush) return;
        m_brush = brush;
        replace(m_brushSlot, 0x02FC, [&](Bytes& b) {
            b.u16(brush.isValid() ? 0 : 1);
            b.u32(brush.isValid() ? colorRef(brush) : 0);
            b.u16(0);
        });
    }
    void selectFont(const FontSpec& f)
    {
        if (m_fontSlot >= 0 && f == m_font) return;
        m_font = f;
        replace(m_fontSlot, 0x02FB, [&](Bytes& b) {
            b.i16(c16(fontHeight(f)));
            b.i16(0);
            b.i16(0);
            b.i16(0);
            b.i16(f.bold ? 700 : 400);
            b.u8(f.italic);
            b.u8(f.underline);
            b.u8(0);
            b.u8(0); // ANSI_CHARSET
            b.u8(0);
            b.u8(0);
            b.u8(4);
            b.u8(0);
            QByteArray face = f.family.left(31).toLatin1();
            face.resize(32, '\0');
            b.raw(face);
        });
    }
    void textColor(const QColor& c)
    {
        if (m_hasTextColor && c == m_textColor) return;
        m_hasTextColor = true;
        m_textColor = c;
        record(0x0209, [&](Bytes& b) { b.u32(colorRef(c)); });
    }

    static QByteArray windows1252(const QString& s)
    {
        // Code points of bytes 0x80 to 0x9F; 0 where the code page has none.
        static constexpr char16_t kHigh[32] = {
            0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
        QByteArray out;
        out.reserve(s.size());
        for (QChar c : s) {
            const char16_t u = c.unicode();
            char byte = '?';
            if (u < 0x80 || (u >= 0xA0 && u < 0x100))
                byte = char(u);
            else
                for (int i = 0; i < 32; ++i)
                    if (kHigh[i] && kHigh[i] == u) byte = char(0x80 + i);
            out.append(byte);
        }
        return out;
    }

    void draw(const TextRun& t)
    {
        if (t.text.isEmpty()) return;
        selectFont(t.font);
        textColor(t.color.isValid() ? t.color : QColor(Qt::black));
        const QByteArray text = windows1252(t.text);
        const QList<qint32> dx = advances(t);
        record(0x0A32, [&](Bytes& b) {
            b.i16(c16(lu(t.topLeft.y())));
            b.i16(c16(lu(t.topLeft.x())));
            b.i16(qint16(text.size()));
            b.u16(0);
            b.raw(text);
            b.pad(2);
            for (qint32 d : dx)
                b.i16(c16(d));
        });
    }
    void draw(const LineItem& l)
    {
        selectPen(l.pen);
        record(0x0214, [&](Bytes& b) {
            b.i16(c16(lu(l.from.y())));
            b.i16(c16(lu(l.from.x())));
        });
        record(0x0213, [&](Bytes& b) {
            b.i16(c16(lu(l.to.y())));
            b.i16(c16(lu(l.to.x())));
        });
    }
    void draw(const RectItem& r)
    {
        selectPen(r.pen);
        selectBrush(r.brush);
        record(0x041B, [&](Bytes& b) {
            b.i16(c16(lu(r.rect.bottom())));
            b.i16(c16(lu(r.rect.right())));
            b.i16(c16(lu(r.rect.top())));
            b.i16(c16(lu(r.rect.left())));
        });
    }
    void draw(const ImageItem& i)
    {
        const QImage rgb = imagePixels(i);
        if (rgb.isNull() || rgb.width() > 32767 || rgb.height() > 32767) return;
        record(0x0F43, [&](Bytes& b) {
            b.u32(0x00CC0020);
            b.u16(0);
            b.i16(qint16(rgb.height()));
            b.i16(qint16(rgb.width()));
            b.i16(0);
            b.i16(0);
            b.i16(c16(lu(i.rect.height())));
            b.i16(c16(lu(i.rect.width())));
            b.i16(c16(lu(i.rect.top())));
            b.i16(c16(lu(i.rect.left())));
            quint32 headerSize = 0, bitsSize = 0;
            appendDib(b, rgb, &headerSize, &bitsSize);
        });
    }

    const ReportPage& m_page;
    Bytes m_body;
    quint32 m_maxRecord = 3;
    Slots m_slots;
    int m_penSlot = -1, m_brushSlot = -1, m_fontSlot = -1;
    bool m_hasTextColor = false;
    PenSpec m_pen;
    QColor m_brush;
    FontSpec m_font;
    QColor m_textColor;
};

void saveBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
}

} // namespace

QSize referenceSize(const ReportPage& page)
{
    return report::pagePixelSize(page, 96.0);
}

QByteArray enhanced(const ReportPage& page)
{
    return Emf(page).build();
}

QByteArray placeable(const ReportPage& page)
{
    return Wmf(page).build();
}

void saveEnhanced(const QString& path, const ReportPage& page)
{
    saveBytes(path, enhanced(page));
}

void savePlaceable(const QString& path, const ReportPage& page)
{
    saveBytes(path, placeable(page));
}

} // namespace metafile
