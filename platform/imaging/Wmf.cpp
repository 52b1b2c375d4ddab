#include "platform/imaging/Wmf.h"

#include "platform/imaging/OpenedLibrary.h"

#include <QtEndian>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace imaging {

namespace {

// libwmf is opened when the first WMF picture is read, not linked: few clinics import one, and its
// two libraries would be loaded at every start of the program.
struct LibWmf
{
    decltype(&::wmf_api_create) wmf_api_create = nullptr;
    decltype(&::wmf_api_destroy) wmf_api_destroy = nullptr;
    decltype(&::wmf_gd_function) wmf_gd_function = nullptr;
    decltype(&::wmf_mem_open) wmf_mem_open = nullptr;
    decltype(&::wmf_scan) wmf_scan = nullptr;
    decltype(&::wmf_display_size) wmf_display_size = nullptr;
    decltype(&::wmf_play) wmf_play = nullptr;
    bool loaded = false;
};

// The library of libwmf 0.2 (which brings its lite half along), loaded once and kept.
const LibWmf& libwmf()
{
    static const LibWmf lib = [] {
        LibWmf l;
        QLibrary* library = openKept("wmf-0.2", 7);
        if (!library) return l;
        bool all = true;
        const auto bind = [&all, library](auto& function, const char* symbol) {
            all = resolveInto(*library, function, symbol) && all;
        };
#define APRUMETA_BIND(symbol) bind(l.symbol, #symbol)
        APRUMETA_BIND(wmf_api_create);
        APRUMETA_BIND(wmf_api_destroy);
        APRUMETA_BIND(wmf_gd_function);
        APRUMETA_BIND(wmf_mem_open);
        APRUMETA_BIND(wmf_scan);
        APRUMETA_BIND(wmf_display_size);
        APRUMETA_BIND(wmf_play);
#undef APRUMETA_BIND
        l.loaded = all;
        return l;
    }();
    return lib;
}

quint16 u16(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.data()) + at);
}

bool placeable(QByteArrayView d)
{
    return d.size() >= 22 &&
           qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(d.data())) == 0x9AC6CDD7u;
}

// Owns the library's handle for the length of one rendering.
class Api
{
public:
    explicit Api(const LibWmf& wmf) : m_wmf(wmf)
    {
        wmfAPI_Options options{};
        options.function = m_wmf.wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (m_wmf.wmf_api_create(&m_api, flags, &options) != wmf_E_None) m_ok = false;
    }
    ~Api()
    {
        if (m_api) m_wmf.wmf_api_destroy(m_api);
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    bool ok() const { return m_ok && m_api; }
    wmfAPI* get() const { return m_api; }

private:
    const LibWmf& m_wmf;
    wmfAPI* m_api = nullptr;
    bool m_ok = true;
};

quint32 u32(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(d.data()) + at);
}

// A bitmap header that the record holds whole, with pixels it holds whole when uncompressed.
bool dibFits(QByteArrayView dib, qint64 maxPixels)
{
    if (dib.size() < 12) return false;
    const qint64 headerSize = u32(dib, 0);
    if (headerSize != 12 && (headerSize < 40 || headerSize > dib.size())) return false;
    if (headerSize == 12) {
        const qint64 w = u16(dib, 4), h = u16(dib, 6), bits = u16(dib, 10);
        return sizeAllowed(w, h, maxPixels) && (w * bits + 31) / 32 * 4 * h <= dib.size() - headerSize;
    }
    const qint64 w = qint32(u32(dib, 4)), h = std::abs(qint64(qint32(u32(dib, 8))));
    const qint64 bits = u16(dib, 14), compression = u32(dib, 16);
    if (!sizeAllowed(w, h, maxPixels)) return false;
    return compression != 0 || (w * bits + 31) / 32 * 4 * h <= dib.size() - headerSize;
}

// libwmf trusts the sizes a file states: it allocates the largest record the header names and the
// pixels a bitmap header names. Both are checked against the bytes there are before it sees them.
bool sizesConsistent(QByteArrayView d, qint64 maxPixels)
{
    const qsizetype start = placeable(d) ? 22 : 0;
    if (d.size() < start + 18) return false;
    const qint64 maxRecordBytes = qint64(u32(d, start + 12)) * 2;
    if (maxRecordBytes > d.size() - start) return false;
    for (qsizetype at = start + 18; at + 6 <= d.size();) {
        const qint64 bytes = qint64(u32(d, at)) * 2;
        const quint16 function = u16(d, at + 4);
        if (bytes < 6 || bytes > d.size() - at || bytes > maxRecordBytes) return false;
        if (function == 0 && bytes == 6) return true; // the end record; libwmf reads on past any other
        // Where the device-independent bitmap starts in the records that carry one; the blits may
        // come without one (a pattern fill), the others may not.
        qint64 dib = 0;
        bool optional = false;
        switch (function) {
        case 0x0F43: // STRETCHDIB
            dib = 6 + 22;
            break;
        case 0x0940: // DIBBITBLT
            dib = 6 + 16;
            optional = true;
            break;
        case 0x0B41: // DIBSTRETCHBLT
            dib = 6 + 20;
            optional = true;
            break;
        case 0x0D33: // SETDIBTODEV
            dib = 6 + 18;
            break;
        case 0x0142: // DIBCREATEPATTERNBRUSH
            dib = 6 + 4;
            break;
        }
        if (dib && !(optional && bytes - dib < 12) &&
            !dibFits(d.sliced(at + dib, bytes - dib < 0 ? 0 : bytes - dib), maxPixels))
            return false;
        at += bytes;
    }
    return false; // no end record
}

int appendToSink(void* context, char* buffer, int length)
{
    if (length > 0) static_cast<QByteArray*>(context)->append(buffer, length);
    return length;
}

} // namespace

bool looksLikeWmf(QByteArrayView d)
{
    if (placeable(d)) return true;
    if (d.size() < 18) return false;
    const quint16 type = u16(d, 0), headerWords = u16(d, 2), version = u16(d, 4);
    return (type == 1 || type == 2) && headerWords == 9 && (version == 0x0100 || version == 0x0300);
}

Picture decodeWmf(QByteArrayView d, QString* problem, qint64 maxPixels)
{
    if (!looksLikeWmf(d)) {
        *problem = QStringLiteral("cabeçalho WMF inválido");
        return {};
    }
    if (!sizesConsistent(d, maxPixels)) {
        *problem = QStringLiteral("dados WMF danificados ou incompletos");
        return {};
    }
    const LibWmf& wmf = libwmf();
    if (!wmf.loaded) {
        *problem = QStringLiteral("a biblioteca libwmf não está instalada neste computador");
        return {};
    }
    Api api(wmf);
    if (!api.ok()) {
        *problem = QStringLiteral("a biblioteca libwmf não pôde ser iniciada");
        return {};
    }
    // The library reads but does not change the bytes; it asks for a writable pointer.
    QByteArray copy = d.toByteArray();
    wmfD_Rect bbox{};
    unsigned int width = 0, height = 0;
    if (wmf.wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) !=
            wmf_E_None ||
        wmf.wmf_scan(api.get(), 0, &bbox) != wmf_E_None ||
        wmf.wmf_display_size(api.get(), &width, &height, 96, 96) != wmf_E_None) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    if (!sizeAllowed(width, height, maxPixels)) {
        *problem = width && height ? tooLargeReason(width, height)
                                   : QStringLiteral("o WMF não declara o tamanho da figura");
        return {};
    }
    // Rendered to PNG in memory: the library then frees its own picture, which it keeps (and no
    // caller can free) when asked for the raw pixels.
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    if (!(device->flags & WMF_GD_SUPPORTS_PNG)) {
        *problem = QStringLiteral("a biblioteca libwmf não grava PNG");
        return {};
    }
    QByteArray png;
    device->type = wmf_gd_png;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = appendToSink;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    if (wmf.wmf_play(api.get(), 0, &bbox) != wmf_E_None) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    const QImage image = QImage::fromData(png, "png");
    if (image.size() != QSize(int(width), int(height))) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    Picture p;
    p.image = image.convertToFormat(QImage::Format_RGB32);
    if (placeable(d)) p.dpiX = p.dpiY = 96.0;
    return p;
}

} // namespace imaging
