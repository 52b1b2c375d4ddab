/*
 * Writes a photo's vector objects and measure scale as a binary block, and finds and reads that
 * block at the end of a blob. Encoding builds the payload first, since the trailer needs its size
 * and checksum. Reading goes the other way: the trailer at the end locates the payload, the
 * checksum and version are tested, and only then does readPayload decode field by field through
 * Reader. The two directions share one field order, so a change to either must be matched in the
 * other.
 */
#include "platform/imageview/ObjectBlock.h"

#include <QtEndian>
#include <cmath>
#include <cstring>
#include <zlib.h>

namespace {

constexpr char kMagic[8] = {'A', 'P', 'R', 'M', 'O', 'B', 'J', 'S'};
// Eight one-byte fields, then line colour, fill colour and line width at four bytes each.
constexpr qsizetype kObjectHeaderSize = 8 + 4 + 4 + 4;
constexpr int kMaxLineWidth = 1000;

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void putF64(QByteArray& out, double v)
{
    quint64 bits;
    // The bits go through an integer so the byte order conversion handles a double like any other
    // number.
    std::memcpy(&bits, &v, 8);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

quint32 crcOf(const char* data, qsizetype size)
{
    // The inner call with a null buffer returns zlib's starting value for the checksum.
    return quint32(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data), uInt(size)));
}

// A cursor over bytes it does not own. The read methods advance without a bounds check, so callers
// must ask has() first for everything they are about to read.
class Reader
{
public:
    Reader(const char* data, qsizetype size) : m_data(data), m_size(size) {}
    // Subtracting from the size, rather than adding n to the position, keeps a large n from
    // overflowing.
    bool has(qsizetype n) const { return n >= 0 && m_size - m_pos >= n; }
    quint8 u8() { return quint8(m_data[m_pos++]); }
    quint32 u32()
    {
        const quint32 v = qFromLittleEndian<quint32>(m_data + m_pos);
        m_pos += 4;
        return v;
    }
    double f64()
    {
        const quint64 bits = qFromLittleEndian<quint64>(m_data + m_pos);
        m_pos += 8;
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    qsizetype remaining() const { return m_size - m_pos; }

private:
    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

ObjectBlockRead damaged(qsizetype imageSize, const QString& why)
{
    ObjectBlockRead r;
    r.status = ObjectBlockRead::Status::Damaged;
    r.imageSize = imageSize;
    r.problem = why;
    return r;
}

// Decodes in stored order and stops at the first bad value, with the reason in `why`. The block
// may then be partly filled; readObjectBlock drops it by returning a fresh Damaged result.
bool readPayload(Reader& in, ObjectBlock& block, QString& why)
{
    // 8 bytes of scale and 4 of object count.
    if (!in.has(12)) {
        why = QStringLiteral("truncated header");
        return false;
    }
    block.measureScale = in.f64();
    if (!std::isfinite(block.measureScale)) {
        why = QStringLiteral("invalid scale");
        return false;
    }
    const quint32 count = in.u32();
    // Each object takes at least its header and two points, so the count is bounded by the size.
    if (qsizetype(count) > in.remaining() / (kObjectHeaderSize + 32)) {
        why = QStringLiteral("object count beyond the block");
        return false;
    }
    // The bound above keeps this allocation in proportion to the data: 104 remaining bytes allow
    // at most 104 / 52 = 2 objects.
    block.objects.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        if (!in.has(kObjectHeaderSize)) {
            why = QStringLiteral("truncated object");
            return false;
        }
        VectorObject o;
        // Declarators are initialised left to right, so these reads follow the byte order; as
        // arguments of one function call their order would not be fixed.
        const quint8 kind = in.u8(), flags = in.u8(), lineStyle = in.u8(), fillStyle = in.u8();
        const quint8 startMark = in.u8(), endMark = in.u8(), unit = in.u8();
        // Steps over the reserved byte, whatever its value, to reach the colours.
        in.u8();
        // Tested before the casts below, so no enum receives a number outside its list; a flag bit
        // above the four known ones is refused as well.
        if (kind >= kObjectKindCount || lineStyle >= kLineStyleCount || fillStyle >= kFillStyleCount ||
            startMark >= kLineEndCount || endMark >= kLineEndCount || unit >= kUnitCount || flags > 0x0f) {
            why = QStringLiteral("value out of range in object %1").arg(i + 1);
            return false;
        }
        o.kind = ObjectKind(kind);
        o.style.lineStyle = LineStyle(lineStyle);
        o.style.fillStyle = FillStyle(fillStyle);
        o.style.startMark = LineEnd(startMark);
        o.style.endMark = LineEnd(endMark);
        o.rulerUnit = TIEUnits(unit);
        o.style.visible = flags & 1;
        o.style.selectable = flags & 2;
        o.style.movable = flags & 4;
        o.style.sizeable = flags & 8;
        o.style.lineColor = QColor::fromRgba(in.u32());
        o.style.fillColor = QColor::fromRgba(in.u32());
        const quint32 width = in.u32();
        if (width < 1 || width > kMaxLineWidth) {
            why = QStringLiteral("line width out of range in object %1").arg(i + 1);
            return false;
        }
        o.style.lineWidth = int(width);
        // Two doubles of 8 bytes for each point.
        if (!in.has(16 * o.pointCount())) {
            why = QStringLiteral("truncated object");
            return false;
        }
        for (int p = 0; p < o.pointCount(); ++p) {
            const double x = in.f64(), y = in.f64();
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e9 || std::fabs(y) > 1e9) {
                why = QStringLiteral("invalid point in object %1").arg(i + 1);
                return false;
            }
            o.points[p] = QPointF(x, y);
        }
        block.objects.append(o);
    }
    // The payload must be used up exactly; leftover bytes mean the count and the size disagree.
    if (in.remaining() != 0) {
        why = QStringLiteral("unexpected bytes after the objects");
        return false;
    }
    return true;
}

} // namespace

QByteArray encodeObjectBlock(const ObjectBlock& block)
{
    QByteArray payload;
    putF64(payload, block.measureScale);
    putU32(payload, quint32(block.objects.size()));
    for (const VectorObject& o : block.objects) {
        const ObjectStyle& s = o.style;
        // The bit values must match the masks tested in readPayload.
        const quint8 flags =
            (s.visible ? 1 : 0) | (s.selectable ? 2 : 0) | (s.movable ? 4 : 0) | (s.sizeable ? 8 : 0);
        const char header[8] = {char(o.kind),      char(flags),     char(s.lineStyle), char(s.fillStyle),
                                char(s.startMark), char(s.endMark), char(o.rulerUnit), 0};
        payload.append(header, 8);
        putU32(payload, s.lineColor.rgba());
        putU32(payload, s.fillColor.rgba());
        // Clamped to the range readPayload accepts, so a width of 0 is stored as 1 instead of
        // making the block unreadable.
        putU32(payload, quint32(std::clamp(s.lineWidth, 1, kMaxLineWidth)));
        for (int p = 0; p < o.pointCount(); ++p) {
            putF64(payload, o.points[p].x());
            putF64(payload, o.points[p].y());
        }
    }
    QByteArray out = payload;
    // The checksum covers the payload alone. From here the trailer offsets are size 0, checksum 4,
    // version 8, reserved 10 and magic 12, 20 bytes in total.
    putU32(out, quint32(payload.size()));
    putU32(out, crcOf(payload.constData(), payload.size()));
    putU16(out, kObjectBlockVersion);
    putU16(out, 0);
    out.append(kMagic, 8);
    return out;
}

ObjectBlockRead readObjectBlock(const QByteArray& blob)
{
    const qsizetype size = blob.size();
    // The size test comes first so that the comparison stays inside the blob. Without the magic
    // the whole blob counts as image, with status None.
    if (size < kObjectBlockTrailerSize || std::memcmp(blob.constData() + size - 8, kMagic, 8) != 0) {
        ObjectBlockRead none;
        none.imageSize = size;
        return none;
    }
    const char* trailer = blob.constData() + size - kObjectBlockTrailerSize;
    const quint32 payloadSize = qFromLittleEndian<quint32>(trailer);
    const quint32 crc = qFromLittleEndian<quint32>(trailer + 4);
    const quint16 version = qFromLittleEndian<quint16>(trailer + 8);
    const qsizetype room = size - kObjectBlockTrailerSize;
    // With an impossible size the start of the payload is unknown, so everything before the
    // trailer is reported as image.
    if (qsizetype(payloadSize) > room) return damaged(room, QStringLiteral("block size beyond the data"));
    // In a blob of 1000 bytes holding one two-point object, the payload is 12 + 52 = 64 bytes, the
    // room 980 and the image 916.
    const qsizetype imageSize = room - qsizetype(payloadSize);
    const char* payload = blob.constData() + imageSize;
    // Checked before the version, so UnknownVersion is reported only for a payload that matches
    // its checksum.
    if (crcOf(payload, payloadSize) != crc) return damaged(imageSize, QStringLiteral("checksum mismatch"));
    if (version != kObjectBlockVersion) {
        ObjectBlockRead r;
        r.status = ObjectBlockRead::Status::UnknownVersion;
        r.imageSize = imageSize;
        r.problem = QStringLiteral("unknown version %1").arg(version);
        return r;
    }
    Reader in(payload, payloadSize);
    ObjectBlockRead r;
    QString why;
    if (!readPayload(in, r.block, why)) return damaged(imageSize, why);
    r.status = ObjectBlockRead::Status::Ok;
    r.imageSize = imageSize;
    return r;
}
