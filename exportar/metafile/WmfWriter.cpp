#include "exportar/metafile/Metafile.h"
#include "exportar/metafile/Records.h"
#include "platform/imaging/Dib.h"

#include <QtEndian>
#include <algorithm>

namespace metafile {

namespace {

using namespace records;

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
            imaging::appendDib(b.data, rgb);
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

} // namespace

QByteArray placeable(const ReportPage& page)
{
    return Wmf(page).build();
}

} // namespace metafile
