#include "exportar/metafile/Metafile.h"
#include "exportar/metafile/Records.h"
#include "platform/imaging/Dib.h"
#include "platform/imaging/EmfRecords.h"

#include <cmath>

namespace metafile {

namespace {

using namespace records;
namespace emf = imaging::emf;

class Emf
{
public:
    explicit Emf(const ReportPage& page) : m_page(page) {}

    QByteArray build()
    {
        const QSize device = referenceSize(m_page);
        const qint32 w = lu(m_page.size.width()), h = lu(m_page.size.height());
        record(emf::kSetMapMode, [](Bytes& b) { b.u32(8); }); // SETMAPMODE MM_ANISOTROPIC
        record(emf::kSetWindowExt, [&](Bytes& b) {
            b.i32(w);
            b.i32(h);
        }); // SETWINDOWEXTEX
        record(emf::kSetWindowOrg, [](Bytes& b) {
            b.i32(0);
            b.i32(0);
        }); // SETWINDOWORGEX
        record(emf::kSetViewportExt, [&](Bytes& b) {
            b.i32(device.width());
            b.i32(device.height());
        }); // SETVIEWPORTEXTEX
        record(emf::kSetViewportOrg, [](Bytes& b) {
            b.i32(0);
            b.i32(0);
        });                                                     // SETVIEWPORTORGEX
        record(emf::kSetBkMode, [](Bytes& b) { b.u32(1); });    // SETBKMODE TRANSPARENT
        record(emf::kSetTextAlign, [](Bytes& b) { b.u32(0); }); // SETTEXTALIGN TA_TOP|TA_LEFT
        // White paper over the whole page: readers that size a picture by what it draws keep the page.
        draw(RectItem{QRectF(QPointF(0, 0), m_page.size), PenSpec{QColor(), 0.0}, QColor(Qt::white)});
        for (const PageItem& item : m_page.items)
            std::visit([this](const auto& i) { draw(i); }, item);
        record(emf::kEof, [](Bytes& b) {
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
        head.u32(emf::kHeader);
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
        record(emf::kSelectObject, [&](Bytes& b) { b.u32(quint32(slot)); });
        if (current > 0) {
            record(emf::kDeleteObject, [&](Bytes& b) { b.u32(quint32(current)); });
            m_slots.release(current - 1);
        }
        current = slot;
    }

    void selectPen(const PenSpec& pen)
    {
        if (m_hasPen && pen == m_pen) return;
        m_hasPen = true;
        m_pen = pen;
        replace(m_penSlot, emf::kCreatePen, [&](Bytes& b) {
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
        replace(m_brushSlot, emf::kCreateBrush, [&](Bytes& b) {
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
        replace(m_fontSlot, emf::kExtCreateFont, [&](Bytes& b) {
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
        record(emf::kSetTextColor, [&](Bytes& b) { b.u32(colorRef(c)); });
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
        record(emf::kExtTextOutW, [&](Bytes& b) {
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
        record(emf::kMoveTo, [&](Bytes& b) {
            b.i32(lu(l.from.x()));
            b.i32(lu(l.from.y()));
        });
        record(emf::kLineTo, [&](Bytes& b) {
            b.i32(lu(l.to.x()));
            b.i32(lu(l.to.y()));
        });
    }
    void draw(const RectItem& r)
    {
        selectPen(r.pen);
        selectBrush(r.brush);
        record(emf::kRectangle, [&](Bytes& b) {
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
        record(emf::kStretchDiBits, [&](Bytes& b) {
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
            const qsizetype sizesAt = b.data.size();
            b.u32(80); // the DIB right after this record's fixed part
            b.u32(0);  // its header size, offset and size of its bits: filled below
            b.u32(0);
            b.u32(0);
            b.u32(0); // DIB_RGB_COLORS
            b.u32(0x00CC0020);
            b.i32(cx);
            b.i32(cy);
            const imaging::DibSizes dib = imaging::appendDib(b.data, rgb);
            b.patch32(sizesAt + 4, dib.header);
            b.patch32(sizesAt + 8, 80 + dib.header);
            b.patch32(sizesAt + 12, dib.bits);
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

} // namespace

QByteArray enhanced(const ReportPage& page)
{
    return Emf(page).build();
}

} // namespace metafile
