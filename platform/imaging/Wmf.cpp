#include "platform/imaging/Wmf.h"

#include <QtEndian>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace imaging {

namespace {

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
    Api()
    {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) m_ok = false;
    }
    ~Api()
    {
        if (m_api) wmf_api_destroy(m_api);
    }
    Api(const Api&) = delete;
    Api& operator=(const Api&) = delete;

    bool ok() const { return m_ok && m_api; }
    wmfAPI* get() const { return m_api; }

private:
    wmfAPI* m_api = nullptr;
    bool m_ok = true;
};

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
    Api api;
    if (!api.ok()) {
        *problem = QStringLiteral("a biblioteca libwmf não pôde ser iniciada");
        return {};
    }
    // The library reads but does not change the bytes; it asks for a writable pointer.
    QByteArray copy = d.toByteArray();
    wmfD_Rect bbox{};
    unsigned int width = 0, height = 0;
    if (wmf_mem_open(api.get(), reinterpret_cast<unsigned char*>(copy.data()), long(copy.size())) !=
            wmf_E_None ||
        wmf_scan(api.get(), 0, &bbox) != wmf_E_None ||
        wmf_display_size(api.get(), &width, &height, 96, 96) != wmf_E_None) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    if (!sizeAllowed(width, height, maxPixels)) {
        *problem = width && height ? tooLargeReason(width, height)
                                   : QStringLiteral("o WMF não declara o tamanho da figura");
        return {};
    }
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    device->type = wmf_gd_image;
    device->bbox = bbox;
    device->width = width;
    device->height = height;
    if (wmf_play(api.get(), 0, &bbox) != wmf_E_None || !device->gd_image) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    const int* pixels = wmf_gd_image_pixels(device->gd_image);
    if (!pixels) {
        *problem = QStringLiteral("dados WMF danificados");
        return {};
    }
    Picture p;
    p.image = QImage(int(width), int(height), QImage::Format_RGB32);
    if (p.image.isNull()) {
        *problem = QStringLiteral("memória insuficiente para a imagem");
        return {};
    }
    // Pixels come as 0xAARRGGBB with GD's 7-bit alpha (0: opaque); the picture is opaque.
    for (unsigned int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p.image.scanLine(int(y)));
        for (unsigned int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (quint32(pixels[qsizetype(y) * width + x]) & 0xFFFFFFu);
    }
    if (placeable(d)) p.dpiX = p.dpiY = 96.0;
    return p;
}

} // namespace imaging
