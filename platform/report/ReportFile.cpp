#include "platform/report/ReportFile.h"

#include "core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace reportfile {

namespace {

constexpr char kMagic[8] = {'A', 'Q', 'R', 'P', '\r', '\n', '\x1a', '\n'};
constexpr quint8 kText = 1, kLine = 2, kRect = 3, kImage = 4;
// Coordinates and sizes beyond a metre are not a page of ours.
constexpr double kMaxCoordinate = 10000.0;
constexpr double kMaxFontSize = 1000.0;

// Smallest encoded size of each record kind, used to bound counts before anything is allocated.
constexpr qint64 kMinItemSize = 1 + 4 * 8; // kind + the smallest geometry
constexpr qint64 kMinPageSize = 2 * 8 + 4;

struct Damaged
{
};

class Writer
{
public:
    QByteArray bytes;

    void raw(const void* data, qsizetype size) { bytes.append(static_cast<const char*>(data), size); }
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v)
    {
        v = qToLittleEndian(v);
        raw(&v, 2);
    }
    void u32(quint32 v)
    {
        v = qToLittleEndian(v);
        raw(&v, 4);
    }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, 8);
        bits = qToLittleEndian(bits);
        raw(&bits, 8);
    }
    void blob(const QByteArray& b)
    {
        u32(quint32(b.size()));
        bytes.append(b);
    }
    void str(const QString& s) { blob(s.toUtf8()); }
    void color(const QColor& c)
    {
        u32(c.isValid() ? c.rgba() : 0u);
        u8(c.isValid() ? 1 : 0);
    }
    void point(const QPointF& p)
    {
        f64(p.x());
        f64(p.y());
    }
    void rect(const QRectF& r)
    {
        f64(r.x());
        f64(r.y());
        f64(r.width());
        f64(r.height());
    }
    void font(const FontSpec& f)
    {
        str(f.family);
        f64(f.pointSize);
        u8(quint8((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0)));
    }
    void pen(const PenSpec& p)
    {
        color(p.color);
        f64(p.width);
    }
};

class Reader
{
public:
    Reader(const char* data, qint64 size) : m_data(data), m_size(size) {}

    qint64 remaining() const { return m_size - m_pos; }
    void need(qint64 n) const
    {
        if (n < 0 || n > remaining()) throw Damaged{};
    }
    const char* take(qint64 n)
    {
        need(n);
        const char* p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    double f64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(take(8));
        double v;
        std::memcpy(&v, &bits, 8);
        if (!std::isfinite(v)) throw Damaged{};
        return v;
    }
    double coordinate()
    {
        const double v = f64();
        if (std::fabs(v) > kMaxCoordinate) throw Damaged{};
        return v;
    }
    double extent()
    {
        const double v = coordinate();
        if (v < 0) throw Damaged{};
        return v;
    }
    QByteArray blob()
    {
        const quint32 n = u32();
        const char* p = take(n);
        return QByteArray(p, qsizetype(n));
    }
    QString str()
    {
        const quint32 n = u32();
        const char* p = take(n);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString s = decoder.decode(QByteArrayView(p, qsizetype(n)));
        if (decoder.hasError()) throw Damaged{};
        return s;
    }
    QColor color()
    {
        const quint32 rgba = u32();
        const quint8 valid = u8();
        if (valid > 1 || (!valid && rgba != 0)) throw Damaged{};
        return valid ? QColor::fromRgba(rgba) : QColor();
    }
    QPointF point()
    {
        const double x = coordinate();
        return QPointF(x, coordinate());
    }
    QRectF rect()
    {
        const double x = coordinate();
        const double y = coordinate();
        const double w = extent();
        return QRectF(x, y, w, extent());
    }
    FontSpec font()
    {
        FontSpec f;
        f.family = str();
        f.pointSize = f64();
        if (!(f.pointSize > 0 && f.pointSize <= kMaxFontSize)) throw Damaged{};
        const quint8 flags = u8();
        if (flags & ~7u) throw Damaged{};
        f.bold = flags & 1;
        f.italic = flags & 2;
        f.underline = flags & 4;
        return f;
    }
    PenSpec pen()
    {
        PenSpec p;
        p.color = color();
        p.width = extent();
        return p;
    }
    // A count of records each at least minSize bytes long must fit in what is left.
    quint32 count(qint64 minSize)
    {
        const quint32 n = u32();
        if (qint64(n) * minSize > remaining()) throw Damaged{};
        return n;
    }

private:
    const char* m_data;
    qint64 m_size;
    qint64 m_pos = 0;
};

void writeItem(Writer& w, const PageItem& item)
{
    if (const auto* t = std::get_if<TextRun>(&item)) {
        w.u8(kText);
        w.point(t->topLeft);
        w.font(t->font);
        w.color(t->color);
        w.str(t->text);
    } else if (const auto* l = std::get_if<LineItem>(&item)) {
        w.u8(kLine);
        w.point(l->from);
        w.point(l->to);
        w.pen(l->pen);
    } else if (const auto* r = std::get_if<RectItem>(&item)) {
        w.u8(kRect);
        w.rect(r->rect);
        w.pen(r->pen);
        w.color(r->brush);
    } else if (const auto* i = std::get_if<ImageItem>(&item)) {
        w.u8(kImage);
        w.rect(i->rect);
        w.blob(i->data);
    }
}

PageItem readItem(Reader& r)
{
    switch (r.u8()) {
    case kText: {
        TextRun t;
        t.topLeft = r.point();
        t.font = r.font();
        t.color = r.color();
        t.text = r.str();
        return t;
    }
    case kLine: {
        LineItem l;
        l.from = r.point();
        l.to = r.point();
        l.pen = r.pen();
        return l;
    }
    case kRect: {
        RectItem x;
        x.rect = r.rect();
        x.pen = r.pen();
        x.brush = r.color();
        return x;
    }
    case kImage: {
        ImageItem i;
        i.rect = r.rect();
        i.data = r.blob();
        return i;
    }
    default:
        throw Damaged{};
    }
}

quint32 crcOf(const char* data, qint64 size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = uInt(std::min<qint64>(size, 1 << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

AppError invalidFile(const QString& path)
{
    return AppError(QStringLiteral("Arquivo de relatório inválido ou danificado: %1").arg(path));
}

} // namespace

QByteArray serialize(const Report& report)
{
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.u16(kMajorVersion);
    w.u16(kMinorVersion);
    w.u32(0);
    w.str(report.title);
    w.u32(quint32(report.pages.size()));
    for (const ReportPage& page : report.pages) {
        w.f64(page.size.width());
        w.f64(page.size.height());
        w.u32(quint32(page.items.size()));
        for (const PageItem& item : page.items)
            writeItem(w, item);
    }
    w.u32(crcOf(w.bytes.constData(), w.bytes.size()));
    return w.bytes;
}

Report parse(const QByteArray& bytes)
{
    try {
        if (bytes.size() < qsizetype(sizeof kMagic) + 4 + 4 + 4 + 4 + 4) throw Damaged{};
        if (std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0) throw Damaged{};
        const qint64 body = bytes.size() - 4;
        if (qFromLittleEndian<quint32>(bytes.constData() + body) != crcOf(bytes.constData(), body))
            throw Damaged{};
        Reader r(bytes.constData(), body);
        r.take(sizeof kMagic);
        if (r.u16() != kMajorVersion) throw Damaged{};
        r.u16(); // later minor versions only append what this reader may ignore
        if (r.u32() != 0) throw Damaged{};
        Report report;
        report.title = r.str();
        const quint32 pages = r.count(kMinPageSize);
        report.pages.reserve(pages);
        for (quint32 p = 0; p < pages; ++p) {
            ReportPage page;
            const double w = r.extent();
            const double h = r.extent();
            if (w <= 0 || h <= 0 || w > kMaxPageSide || h > kMaxPageSide) throw Damaged{};
            page.size = QSizeF(w, h);
            const quint32 items = r.count(kMinItemSize);
            page.items.reserve(items);
            for (quint32 i = 0; i < items; ++i)
                page.items.push_back(readItem(r));
            report.pages.append(std::move(page));
        }
        if (r.remaining() != 0) throw Damaged{};
        return report;
    } catch (const Damaged&) {
        throw AppError(QStringLiteral("Arquivo de relatório inválido ou danificado"));
    }
}

void save(const QString& path, const Report& report)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
    const QByteArray bytes = serialize(report);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Não foi possível gravar o arquivo: %1").arg(path));
}

Report load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Não foi possível ler o arquivo: %1").arg(path));
    if (file.size() > kMaxFileSize) throw invalidFile(path);
    // The size is checked again after reading: the file may have grown in between.
    const QByteArray bytes = file.readAll();
    if (bytes.size() > kMaxFileSize) throw invalidFile(path);
    try {
        return parse(bytes);
    } catch (const AppError&) {
        throw invalidFile(path);
    }
}

} // namespace reportfile
