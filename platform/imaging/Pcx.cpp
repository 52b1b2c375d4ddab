#include "platform/imaging/Pcx.h"

#include <QList>
#include <QtEndian>

namespace imaging {

namespace {

constexpr qsizetype kHeaderSize = 128;

quint16 u16(QByteArrayView d, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(d.data()) + at);
}

// Reads the run-length coded stream one row of planes at a time; runs may cross row ends, as some
// writers let them.
class RunReader
{
public:
    explicit RunReader(QByteArrayView data) : m_data(data), m_pos(kHeaderSize) {}

    bool row(uchar* out, qsizetype size, bool coded)
    {
        for (qsizetype i = 0; i < size;) {
            if (m_left > 0) {
                const qsizetype n = std::min<qsizetype>(m_left, size - i);
                std::fill_n(out + i, n, m_value);
                m_left -= int(n);
                i += n;
                continue;
            }
            if (m_pos >= m_data.size()) return false;
            const uchar c = uchar(m_data[m_pos++]);
            if (coded && (c & 0xC0) == 0xC0) {
                if (m_pos >= m_data.size()) return false;
                m_left = c & 0x3F;
                m_value = uchar(m_data[m_pos++]);
            } else {
                out[i++] = c;
            }
        }
        return true;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos;
    int m_left = 0;
    uchar m_value = 0;
};

} // namespace

bool looksLikePcx(QByteArrayView d)
{
    if (d.size() < kHeaderSize || uchar(d[0]) != 0x0A) return false;
    const int version = uchar(d[1]), encoding = uchar(d[2]), bits = uchar(d[3]), planes = uchar(d[65]);
    return (version == 0 || version == 2 || version == 3 || version == 4 || version == 5) && encoding <= 1 &&
           (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && planes <= 4 &&
           u16(d, 8) >= u16(d, 4) && u16(d, 10) >= u16(d, 6);
}

Picture decodePcx(QByteArrayView d, QString* problem, qint64 maxPixels)
{
    if (!looksLikePcx(d)) {
        *problem = QStringLiteral("cabeçalho PCX inválido");
        return {};
    }
    const int bits = uchar(d[3]), planes = uchar(d[65]);
    const bool coded = d[2] == 1;
    const qint64 width = qint64(u16(d, 8)) - u16(d, 4) + 1, height = qint64(u16(d, 10)) - u16(d, 6) + 1;
    const qsizetype bytesPerLine = u16(d, 66);
    const bool paletted = planes == 1 && bits <= 8;
    const bool planar = bits == 1 && planes == 4;
    const bool direct = bits == 8 && (planes == 3 || planes == 4);
    if (!paletted && !planar && !direct) {
        *problem =
            QStringLiteral("combinação de %1 bits e %2 planos não suportada no PCX").arg(bits).arg(planes);
        return {};
    }
    if (!sizeAllowed(width, height, maxPixels)) {
        *problem = tooLargeReason(width, height);
        return {};
    }
    if (bytesPerLine < (width * bits + 7) / 8) {
        *problem = QStringLiteral("linha PCX mais curta do que a largura da imagem");
        return {};
    }

    // The colours: 16 in the header, 256 after a 0x0C mark at the end for 8-bit pictures.
    QList<QRgb> palette(256);
    for (int i = 0; i < 16; ++i)
        palette[i] = qRgb(uchar(d[16 + 3 * i]), uchar(d[17 + 3 * i]), uchar(d[18 + 3 * i]));
    if (paletted && bits == 1) {
        palette[0] = qRgb(0, 0, 0);
        palette[1] = qRgb(255, 255, 255);
    } else if (paletted && bits == 8) {
        if (d.size() >= kHeaderSize + 769 && uchar(d[d.size() - 769]) == 0x0C) {
            const qsizetype at = d.size() - 768;
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(uchar(d[at + 3 * i]), uchar(d[at + 3 * i + 1]), uchar(d[at + 3 * i + 2]));
        } else {
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(i, i, i);
        }
    }

    QImage image(int(width), int(height), QImage::Format_RGB32);
    if (image.isNull()) {
        *problem = QStringLiteral("memória insuficiente para a imagem");
        return {};
    }
    QByteArray line(bytesPerLine * planes, '\0');
    auto* in = reinterpret_cast<uchar*>(line.data());
    RunReader runs(d);
    for (int y = 0; y < height; ++y) {
        if (!runs.row(in, line.size(), coded)) {
            *problem = QStringLiteral("o arquivo PCX termina antes da última linha");
            return {};
        }
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            if (direct) {
                out[x] = qRgb(in[x], in[bytesPerLine + x], in[2 * bytesPerLine + x]);
            } else if (planar) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= ((in[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p;
                out[x] = palette[index];
            } else {
                const int perByte = 8 / bits, shift = 8 - bits * (x % perByte + 1);
                out[x] = palette[(in[x / perByte] >> shift) & ((1 << bits) - 1)];
            }
        }
    }
    Picture p;
    p.image = image;
    return p;
}

} // namespace imaging
