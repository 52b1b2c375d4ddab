#include "platform/imaging/Emf.h"

#include "platform/imaging/Dib.h"
#include "platform/imaging/EmfRecords.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>

namespace imaging {

namespace {

using namespace emf;

constexpr int kMaxSavedStates = 1024;
// What one file may ask for, whatever its size: records played, points drawn, objects held and
// bitmap pixels decoded. A picture from a real writer stays far below.
constexpr qint64 kMaxRecords = 1'000'000;
constexpr qint64 kMaxPoints = 4'000'000;
constexpr quint32 kMaxObjectSlot = 0xFFFF;
constexpr qint64 kDibPixelsPerPicturePixel = 4;
constexpr quint32 kStockObject = 0x80000000u;

// Bounds-checked little-endian access to one record.
class Bytes
{
public:
    explicit Bytes(QByteArrayView d) : m_d(d) {}
    qsizetype size() const { return m_d.size(); }
    bool has(qint64 at, qint64 n) const
    {
        return at >= 0 && n >= 0 && at <= m_d.size() && n <= m_d.size() - at;
    }
    quint32 u32(qint64 at) const { return has(at, 4) ? qFromLittleEndian<quint32>(p(at)) : 0; }
    qint32 i32(qint64 at) const { return qint32(u32(at)); }
    qint16 i16(qint64 at) const { return has(at, 2) ? qFromLittleEndian<qint16>(p(at)) : 0; }
    quint8 u8(qint64 at) const { return has(at, 1) ? quint8(m_d[at]) : 0; }
    float f32(qint64 at) const
    {
        const quint32 bits = u32(at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    QPointF pointL(qint64 at) const { return QPointF(i32(at), i32(at + 4)); }
    QRectF rectL(qint64 at) const { return QRectF(pointL(at), pointL(at + 8)).normalized(); }
    QByteArrayView view(qint64 at, qint64 n) const
    {
        return has(at, n) ? m_d.sliced(at, n) : QByteArrayView();
    }

private:
    const uchar* p(qint64 at) const { return reinterpret_cast<const uchar*>(m_d.data()) + at; }
    QByteArrayView m_d;
};

QColor colorRef(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

bool finite(const QTransform& t)
{
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v) || std::abs(v) > 1e9) return false;
    return true;
}

Qt::PenStyle penStyle(quint32 style)
{
    switch (style & 0xF) {
    case 1:
        return Qt::DashLine;
    case 2:
        return Qt::DotLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

QBrush hatchBrush(quint32 hatch, const QColor& color)
{
    static constexpr Qt::BrushStyle kHatch[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    return QBrush(color, hatch < 6 ? kHatch[hatch] : Qt::SolidPattern);
}

struct Font
{
    QString face;
    double height = 12.0; // logical units; negative: the character height, positive: the cell's
    int weight = 400;
    bool italic = false, underline = false, strikeOut = false;
    double escapement = 0.0; // degrees, counter-clockwise
};

struct Object
{
    enum Kind
    {
        Pen,
        Brush,
        Font
    } kind;
    QPen pen;
    QBrush brush;
    imaging::Font font;
};

// What SaveDC keeps.
struct State
{
    int mapMode = 1; // MM_TEXT
    QPointF windowOrg, viewportOrg;
    QSizeF windowExt{1, 1}, viewportExt{1, 1};
    QTransform world;
    QPen pen{Qt::black, 0};
    QBrush brush{Qt::white};
    Font font;
    QColor textColor = Qt::black, bkColor = Qt::white;
    bool opaqueBackground = true;
    quint32 textAlign = 0;
    Qt::FillRule fillRule = Qt::OddEvenFill;
    QPointF position;
    std::optional<QPainterPath> clip; // in picture pixels
};

class Player
{
public:
    Player(QPainter& painter, const QTransform& output, QSizeF pixelsPerHmm)
        : m_painter(painter), m_output(output), m_pixelsPerHmm(pixelsPerHmm)
    {
        m_painter.setRenderHint(QPainter::Antialiasing);
        m_painter.setRenderHint(QPainter::TextAntialiasing);
    }

    void play(quint32 type, const Bytes& r)
    {
        switch (type) {
        case kSetMapMode:
            m_s.mapMode = int(r.u32(8));
            break;
        case kSetWindowExt:
            if (r.i32(8) && r.i32(12)) m_s.windowExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case kSetWindowOrg:
            m_s.windowOrg = r.pointL(8);
            break;
        case kSetViewportExt:
            if (r.i32(8) && r.i32(12)) m_s.viewportExt = QSizeF(r.i32(8), r.i32(12));
            break;
        case kSetViewportOrg:
            m_s.viewportOrg = r.pointL(8);
            break;
        case kScaleViewportExt:
        case kScaleWindowExt:
            scaleExtent(type == kScaleViewportExt ? m_s.viewportExt : m_s.windowExt, r);
            break;
        case kSetBkMode:
            m_s.opaqueBackground = r.u32(8) == 2;
            break;
        case kSetPolyFillMode:
            m_s.fillRule = r.u32(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
            break;
        case kSetTextAlign:
            m_s.textAlign = r.u32(8);
            break;
        case kSetTextColor:
            m_s.textColor = colorRef(r.u32(8));
            break;
        case kSetBkColor:
            m_s.bkColor = colorRef(r.u32(8));
            break;
        case kMoveTo:
            m_s.position = r.pointL(8);
            if (m_inPath) m_path.moveTo(m_s.position);
            break;
        case kLineTo: {
            const QPointF to = r.pointL(8);
            if (m_inPath) {
                if (m_path.elementCount() == 0) m_path.moveTo(m_s.position);
                m_path.lineTo(to);
            } else {
                stroke(QPainterPath(m_s.position), to);
            }
            m_s.position = to;
            break;
        }
        case kSaveDc:
            if (m_saved.size() < kMaxSavedStates) m_saved.append(m_s);
            break;
        case kRestoreDc:
            restore(r.i32(8));
            break;
        case kSetWorldTransform:
            setWorld(xform(r, 8));
            break;
        case kModifyWorldTransform:
            switch (r.u32(32)) {
            case 1:
                m_s.world = QTransform();
                break;
            case 2:
                setWorld(xform(r, 8) * m_s.world);
                break;
            case 3:
                setWorld(m_s.world * xform(r, 8));
                break;
            case 4:
                setWorld(xform(r, 8));
                break;
            }
            break;
        case kCreatePen:
            createPen(r.u32(8), r.u32(12), r.i32(16), r.u32(24));
            break;
        case kExtCreatePen: // a cosmetic pen is one pixel wide whatever its width says
            createPen(r.u32(8), r.u32(36) == 1 ? 5 : r.u32(28), (r.u32(28) & 0xF0000) ? r.i32(32) : 0,
                      r.u32(40));
            break;
        case kCreateBrush:
            createBrush(r);
            break;
        case kExtCreateFont:
            createFont(r);
            break;
        case kSelectObject:
            select(r.u32(8));
            break;
        case kDeleteObject:
            m_objects.remove(r.u32(8));
            break;
        case kRectangle:
            shape([&] {
                QPainterPath p;
                p.addRect(r.rectL(8));
                return p;
            }());
            break;
        case kRoundRect:
            shape([&] {
                QPainterPath p;
                p.addRoundedRect(r.rectL(8), r.i32(24) / 2.0, r.i32(28) / 2.0);
                return p;
            }());
            break;
        case kEllipse:
            shape([&] {
                QPainterPath p;
                p.addEllipse(r.rectL(8));
                return p;
            }());
            break;
        case kPolygon:
        case kPolygon16:
        case kPolyline:
        case kPolyline16:
        case kPolyBezier:
        case kPolyBezier16:
        case kPolylineTo:
        case kPolylineTo16:
        case kPolyBezierTo:
        case kPolyBezierTo16:
            poly(type, r);
            break;
        case kPolyPolygon:
        case kPolyPolygon16:
        case kPolyPolyline:
        case kPolyPolyline16:
            polyPoly(type, r);
            break;
        case kBeginPath:
            m_inPath = true;
            m_path = QPainterPath();
            m_path.setFillRule(m_s.fillRule);
            break;
        case kEndPath:
            m_inPath = false;
            break;
        case kAbortPath:
            m_inPath = false;
            m_path = QPainterPath();
            break;
        case kCloseFigure:
            if (m_inPath) m_path.closeSubpath();
            break;
        case kFillPath:
        case kStrokeAndFillPath:
        case kStrokePath:
            m_path.setFillRule(m_s.fillRule);
            draw(m_path, type != kFillPath, type != kStrokePath);
            m_path = QPainterPath();
            break;
        case kIntersectClipRect: {
            QPainterPath p;
            p.addRect(r.rectL(8));
            const QPainterPath device = transform().map(p);
            m_s.clip = m_s.clip ? m_s.clip->intersected(device) : device;
            break;
        }
        case kExtSelectClipRgn:
            if (r.u32(12) == 5 || r.u32(8) == 0) m_s.clip.reset(); // RGN_COPY of no region: no clipping
            break;
        case kExtTextOutA:
        case kExtTextOutW:
            text(r, type == kExtTextOutW);
            break;
        case kStretchDiBits:
            bitmap(r, r.pointL(24), QSizeF(r.i32(72), r.i32(76)), QPointF(r.i32(32), r.i32(36)),
                   QSizeF(r.i32(40), r.i32(44)), 48, true);
            break;
        case kSetDiBitsToDevice:
            bitmap(r, r.pointL(24), QSizeF(r.i32(40), r.i32(44)), QPointF(r.i32(32), r.i32(36)),
                   QSizeF(r.i32(40), r.i32(44)), 48, true);
            break;
        case kBitBlt:
        case kStretchBlt:
            blt(type, r);
            break;
        default:
            break;
        }
    }

private:
    // Logical coordinates to picture pixels: world, then page (window to viewport), then output.
    QTransform transform() const
    {
        QSizeF scale;
        switch (m_s.mapMode) {
        case 2: // LOMETRIC: 0.1 mm, y up
            scale = QSizeF(10, -10);
            break;
        case 3: // HIMETRIC: 0.01 mm
            scale = QSizeF(1, -1);
            break;
        case 4: // LOENGLISH: 0.01 inch
            scale = QSizeF(25.4, -25.4);
            break;
        case 5: // HIENGLISH: 0.001 inch
            scale = QSizeF(2.54, -2.54);
            break;
        case 6: // TWIPS
            scale = QSizeF(2540.0 / 1440, -2540.0 / 1440);
            break;
        case 7: // ISOTROPIC
        case 8: // ANISOTROPIC
            scale = QSizeF(m_s.viewportExt.width() / m_s.windowExt.width(),
                           m_s.viewportExt.height() / m_s.windowExt.height());
            if (m_s.mapMode == 7) {
                const double s = std::min(std::abs(scale.width()), std::abs(scale.height()));
                scale = QSizeF(std::copysign(s, scale.width()), std::copysign(s, scale.height()));
            }
            break;
        default: // TEXT: device pixels
            scale = QSizeF(1, 1);
            break;
        }
        if (m_s.mapMode >= 2 && m_s.mapMode <= 6)
            scale = QSizeF(scale.width() * m_pixelsPerHmm.width(), scale.height() * m_pixelsPerHmm.height());
        const QTransform page(scale.width(), 0, 0, scale.height(),
                              m_s.viewportOrg.x() - m_s.windowOrg.x() * scale.width(),
                              m_s.viewportOrg.y() - m_s.windowOrg.y() * scale.height());
        return m_s.world * page * m_output;
    }

    static QTransform xform(const Bytes& r, qint64 at)
    {
        return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                          r.f32(at + 20));
    }
    void setWorld(const QTransform& t)
    {
        if (finite(t) && t.isInvertible()) m_s.world = t;
    }

    static void scaleExtent(QSizeF& ext, const Bytes& r)
    {
        const qint32 xNum = r.i32(8), xDen = r.i32(12), yNum = r.i32(16), yDen = r.i32(20);
        if (xNum && xDen && yNum && yDen) ext = QSizeF(ext.width() * xNum / xDen, ext.height() * yNum / yDen);
    }

    void restore(qint32 which)
    {
        // Negative: relative to the newest saved state; positive: the n-th saved one.
        const qsizetype index = which < 0 ? m_saved.size() + which : qsizetype(which) - 1;
        if (index < 0 || index >= m_saved.size()) return;
        m_s = m_saved[index];
        m_saved.resize(index);
    }

    void createPen(quint32 slot, quint32 style, qint32 width, quint32 color)
    {
        if (slot == 0 || slot > kMaxObjectSlot) return; // GDI's handle table is 16-bit
        Object o{Object::Pen, {}, {}, {}};
        o.pen = QPen(colorRef(color), std::abs(double(width)), penStyle(style), Qt::RoundCap, Qt::RoundJoin);
        m_objects.insert(slot, o);
    }

    void createBrush(const Bytes& r)
    {
        const quint32 slot = r.u32(8), style = r.u32(12), hatch = r.u32(20);
        if (slot == 0 || slot > kMaxObjectSlot) return; // GDI's handle table is 16-bit
        Object o{Object::Brush, {}, {}, {}};
        const QColor color = colorRef(r.u32(16));
        o.brush = style == 1 ? QBrush(Qt::NoBrush) : style == 2 ? hatchBrush(hatch, color) : QBrush(color);
        m_objects.insert(slot, o);
    }

    void createFont(const Bytes& r)
    {
        const quint32 slot = r.u32(8);
        if (slot == 0 || slot > kMaxObjectSlot) return; // GDI's handle table is 16-bit
        Object o{Object::Font, {}, {}, {}};
        o.font.height = r.i32(12);
        o.font.escapement = r.i32(20) / 10.0;
        o.font.weight = std::clamp(r.i32(28), 0, 1000);
        o.font.italic = r.u8(32);
        o.font.underline = r.u8(33);
        o.font.strikeOut = r.u8(34);
        const QByteArrayView face = r.view(40, 64);
        QString name = QString::fromUtf16(reinterpret_cast<const char16_t*>(face.data()), face.size() / 2);
        o.font.face = name.left(name.indexOf(QChar(0)) < 0 ? name.size() : name.indexOf(QChar(0)));
        m_objects.insert(slot, o);
    }

    void select(quint32 slot)
    {
        if (slot & kStockObject) {
            switch (slot & ~kStockObject) {
            case 0: // WHITE_BRUSH
                m_s.brush = QBrush(Qt::white);
                break;
            case 1:
                m_s.brush = QBrush(QColor(192, 192, 192));
                break;
            case 2:
                m_s.brush = QBrush(QColor(128, 128, 128));
                break;
            case 3:
                m_s.brush = QBrush(QColor(64, 64, 64));
                break;
            case 4:
                m_s.brush = QBrush(Qt::black);
                break;
            case 5: // NULL_BRUSH
                m_s.brush = Qt::NoBrush;
                break;
            case 6:
                m_s.pen = QPen(Qt::white, 0);
                break;
            case 7:
                m_s.pen = QPen(Qt::black, 0);
                break;
            case 8: // NULL_PEN
                m_s.pen = Qt::NoPen;
                break;
            default: // fonts and palettes: the default font
                if ((slot & ~kStockObject) >= 10 && (slot & ~kStockObject) <= 17) m_s.font = Font();
                break;
            }
            return;
        }
        const auto it = m_objects.constFind(slot);
        if (it == m_objects.constEnd()) return;
        switch (it->kind) {
        case Object::Pen:
            m_s.pen = it->pen;
            break;
        case Object::Brush:
            m_s.brush = it->brush;
            break;
        case Object::Font:
            m_s.font = it->font;
            break;
        }
    }

    // Every drawing goes through here: in a path bracket it only adds to the path.
    void draw(const QPainterPath& path, bool withPen, bool withBrush)
    {
        const QTransform t = transform();
        if (!finite(t)) return;
        m_painter.setTransform(QTransform());
        if (m_s.clip)
            m_painter.setClipPath(*m_s.clip);
        else
            m_painter.setClipping(false);
        m_painter.setTransform(t);
        QPen pen = withPen ? m_s.pen : QPen(Qt::NoPen);
        const double scale = std::max(1e-9, std::sqrt(std::abs(t.determinant())));
        if (pen.style() != Qt::NoPen && pen.widthF() <= 1.0 / scale)
            pen.setWidth(0); // thinner than a pixel: GDI draws one pixel
        else if (pen.widthF() * scale > m_maxPenPixels)
            pen.setWidthF(m_maxPenPixels / scale);
        m_painter.setPen(pen);
        m_painter.setBrush(withBrush ? m_s.brush : QBrush(Qt::NoBrush));
        m_painter.drawPath(path);
    }

    void shape(const QPainterPath& path)
    {
        if (m_inPath)
            m_path.addPath(path);
        else
            draw(path, true, true);
    }

    void stroke(QPainterPath path, QPointF to)
    {
        path.lineTo(to);
        draw(path, true, false);
    }

    // Points of a poly record: 16-bit ones as pairs of shorts, others as pairs of longs.
    bool points(const Bytes& r, qint64 at, qint64 count, bool shorts, QList<QPointF>* out)
    {
        const qint64 step = shorts ? 4 : 8;
        if (count < 0 || !r.has(at, count * step) || count > m_pointsLeft) return false;
        m_pointsLeft -= count;
        out->reserve(out->size() + count);
        for (qint64 i = 0; i < count; ++i)
            out->append(shorts ? QPointF(r.i16(at + i * 4), r.i16(at + i * 4 + 2)) : r.pointL(at + i * 8));
        return true;
    }

    static bool isShort(quint32 type) { return type >= kPolyBezier16 && type <= kPolyPolygon16; }

    void poly(quint32 type, const Bytes& r)
    {
        QList<QPointF> pts;
        if (!points(r, 28, r.u32(24), isShort(type), &pts) || pts.isEmpty()) return;
        const bool to =
            type == kPolylineTo || type == kPolylineTo16 || type == kPolyBezierTo || type == kPolyBezierTo16;
        const bool bezier =
            type == kPolyBezier || type == kPolyBezier16 || type == kPolyBezierTo || type == kPolyBezierTo16;
        const bool closed = type == kPolygon || type == kPolygon16;
        QPainterPath path;
        qsizetype i = 0;
        if (to) {
            path.moveTo(m_s.position);
        } else {
            path.moveTo(pts[0]);
            i = 1;
        }
        if (bezier) {
            for (; i + 2 < pts.size(); i += 3)
                path.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
        } else {
            for (; i < pts.size(); ++i)
                path.lineTo(pts[i]);
        }
        if (closed) path.closeSubpath();
        if (to) m_s.position = pts.last();
        if (m_inPath) {
            if (to && m_path.elementCount() > 0)
                m_path.connectPath(path);
            else
                m_path.addPath(path);
            return;
        }
        path.setFillRule(m_s.fillRule);
        draw(path, true, closed);
    }

    void polyPoly(quint32 type, const Bytes& r)
    {
        const qint64 polys = r.u32(24), total = r.u32(28);
        if (!r.has(32, polys * 4)) return;
        QList<QPointF> pts;
        if (!points(r, 32 + polys * 4, total, isShort(type), &pts)) return;
        const bool closed = type == kPolyPolygon || type == kPolyPolygon16;
        QPainterPath path;
        path.setFillRule(m_s.fillRule);
        qint64 at = 0;
        for (qint64 k = 0; k < polys; ++k) {
            const qint64 n = r.u32(32 + k * 4);
            if (n > total - at) return;
            if (n == 0) continue;
            path.moveTo(pts[at]);
            for (qint64 i = 1; i < n; ++i)
                path.lineTo(pts[at + i]);
            if (closed) path.closeSubpath();
            at += n;
        }
        if (m_inPath)
            m_path.addPath(path);
        else
            draw(path, true, closed);
    }

    void text(const Bytes& r, bool wide)
    {
        const QPointF reference = r.pointL(36);
        const qint64 count = r.u32(44), offString = r.u32(48), options = r.u32(52), offDx = r.u32(72);
        const QByteArrayView bytes = r.view(offString, count * (wide ? 2 : 1));
        if (count == 0 || bytes.isNull()) return;
        const QString s = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data()), count)
                               : QString::fromLatin1(bytes);
        const QTransform t = transform();
        if (!finite(t)) return;
        m_painter.setTransform(QTransform());
        if (m_s.clip)
            m_painter.setClipPath(*m_s.clip);
        else
            m_painter.setClipping(false);
        if (options & 0x2) { // ETO_OPAQUE: the rectangle is filled with the background colour
            m_painter.setPen(Qt::NoPen);
            m_painter.setBrush(m_s.bkColor);
            m_painter.drawPolygon(t.map(QPolygonF(r.rectL(56))));
        }

        // Drawn in picture pixels: a font of the mapped height, turned with the picture.
        const double scaleY = std::hypot(t.m21(), t.m22()), scaleX = std::hypot(t.m11(), t.m12());
        const double cell = std::abs(m_s.font.height);
        const double px = m_s.font.height == 0 ? 16.0 : (m_s.font.height > 0 ? cell * 0.8 : cell) * scaleY;
        const int pixelSize = int(std::lround(px));
        if (pixelSize < 1 || pixelSize > 4 * std::max(1, m_painter.device()->height())) return;
        QFont font(m_s.font.face.isEmpty() ? QStringLiteral("Sans") : m_s.font.face);
        font.setPixelSize(pixelSize);
        font.setWeight(QFont::Weight(std::clamp(m_s.font.weight, 1, 1000)));
        font.setItalic(m_s.font.italic);
        font.setUnderline(m_s.font.underline);
        font.setStrikeOut(m_s.font.strikeOut);
        m_painter.setFont(font);
        const QFontMetricsF metrics(font);

        // Advances: from the record when it has them (they fix the line's length), else the font's.
        QList<double> advances;
        advances.reserve(s.size());
        const bool hasDx = offDx && r.has(offDx, count * 4);
        double width = 0.0;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const double a = hasDx ? r.i32(offDx + i * 4) * scaleX : metrics.horizontalAdvance(s.at(i));
            advances.append(a);
            width += a;
        }
        const quint32 align = m_s.textAlign;
        const bool updateCp = align & 1;
        QPointF origin = t.map(updateCp ? m_s.position : reference);
        QTransform turn;
        turn.translate(origin.x(), origin.y());
        turn.rotate(-m_s.font.escapement); // counter-clockwise on the page
        double x = 0.0;
        if ((align & 6) == 6)
            x = -width / 2;
        else if (align & 2)
            x = -width;
        double y = metrics.ascent(); // TA_TOP
        if ((align & 24) == 24)
            y = 0.0;
        else if (align & 8)
            y = -metrics.descent();
        m_painter.setTransform(turn);
        if (m_s.opaqueBackground)
            m_painter.fillRect(QRectF(x, y - metrics.ascent(), width, metrics.height()), m_s.bkColor);
        m_painter.setPen(m_s.textColor);
        for (qsizetype i = 0; i < s.size(); ++i) {
            m_painter.drawText(QPointF(x, y), QString(s.at(i)));
            x += advances[i];
        }
        if (updateCp) m_s.position = t.inverted().map(turn.map(QPointF(x, 0)));
    }

    // `fromBottom`: the source rectangle counts rows from the bitmap's lowest one when it is stored
    // bottom-up (StretchDIBits); a BitBlt source counts from the top.
    void bitmap(const Bytes& r, QPointF dest, QSizeF destSize, QPointF src, QSizeF srcSize, qint64 offsets,
                bool fromBottom)
    {
        const qint64 offBmi = r.u32(offsets), cbBmi = r.u32(offsets + 4), offBits = r.u32(offsets + 8),
                     cbBits = r.u32(offsets + 12);
        if (!r.has(offBmi, cbBmi) || !r.has(offBits, cbBits) || cbBmi < 12) return;
        const QImage image = decodeDib(r.view(offBmi, cbBmi), r.view(offBits, cbBits),
                                       std::min(m_maxDibPixels, m_dibPixelsLeft));
        m_dibPixelsLeft -= qint64(image.width()) * image.height();
        if (image.isNull()) return;
        const bool bottomUp = r.u32(offBmi) == 12 || r.i32(offBmi + 8) > 0;
        if (fromBottom && bottomUp) src.setY(image.height() - src.y() - srcSize.height());
        QImage part = image;
        if (srcSize.width() < 0 || srcSize.height() < 0) return;
        const QRect source = QRectF(src, srcSize).toAlignedRect().intersected(image.rect());
        if (source.isEmpty()) return;
        if (source != image.rect()) part = image.copy(source);
        QRectF target(dest, destSize);
        part = part.mirrored(target.width() < 0, target.height() < 0);
        target = target.normalized();
        const QTransform t = transform();
        if (!finite(t) || target.isEmpty()) return;
        m_painter.setTransform(QTransform());
        if (m_s.clip)
            m_painter.setClipPath(*m_s.clip);
        else
            m_painter.setClipping(false);
        m_painter.setTransform(t);
        m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painter.drawImage(target, part);
    }

    void blt(quint32 type, const Bytes& r)
    {
        const QPointF dest = r.pointL(24);
        const QSizeF destSize(r.i32(32), r.i32(36));
        const qint64 cbBmi = r.u32(88);
        if (cbBmi == 0) { // no source: a fill with the current brush (PATCOPY and friends)
            QPainterPath p;
            p.addRect(QRectF(dest, destSize).normalized());
            draw(p, false, true);
            return;
        }
        const QSizeF srcSize = type == kStretchBlt ? QSizeF(r.i32(100), r.i32(104)) : destSize;
        bitmap(r, dest, destSize, QPointF(r.i32(44), r.i32(48)), srcSize, 84, false);
    }

    QPainter& m_painter;
    QTransform m_output;
    QSizeF m_pixelsPerHmm;
    State m_s;
    QList<State> m_saved;
    QHash<quint32, Object> m_objects;
    bool m_inPath = false;
    QPainterPath m_path;

    qint64 m_pointsLeft = kMaxPoints;

public:
    qint64 m_maxDibPixels = kMaxPicturePixels;
    qint64 m_dibPixelsLeft = kDibPixelsPerPicturePixel * kMaxPicturePixels;
    // A pen wider than this (pixels) covers the whole picture anyway; wider ones only cost time.
    double m_maxPenPixels = 1e5;
};

// The records from the header on, each within the file, up to the end-of-file record: checked
// before any is played, so that a cut or damaged file is refused at once. False when the chain
// breaks or has more records than a file may ask for.
bool recordChainComplete(const Bytes& h, qint64 headerSize)
{
    qint64 records = 0;
    for (qint64 at = headerSize; h.has(at, 8) && ++records <= kMaxRecords;) {
        const quint32 type = h.u32(at), size = h.u32(at + 4);
        if (size < 8 || size % 4 || !h.has(at, size)) return false;
        if (type == kEof) return true;
        at += size;
    }
    return false;
}

} // namespace

bool looksLikeEmf(QByteArrayView d)
{
    const Bytes b(d);
    return b.has(0, 88) && b.u32(0) == kHeader && b.u32(40) == 0x464D4520;
}

Picture decodeEmf(QByteArrayView d, QString* problem, qint64 maxPixels)
{
    if (!looksLikeEmf(d)) {
        *problem = QStringLiteral("cabeçalho EMF inválido");
        return {};
    }
    const Bytes h(d);
    const quint32 headerSize = h.u32(4);
    if (headerSize < 88 || headerSize % 4 || headerSize > d.size()) {
        *problem = QStringLiteral("cabeçalho EMF inválido");
        return {};
    }
    if (h.u32(48) > quint32(d.size()) || !recordChainComplete(h, headerSize)) {
        *problem = QStringLiteral("o arquivo EMF termina antes do fim dos registros");
        return {};
    }
    // The picture's rectangle in reference-device pixels: the frame (0.01 mm) when the header tells
    // the device's size in pixels and millimetres; the bounds (pixels) otherwise.
    const QRectF frame(h.pointL(24), h.pointL(32));
    const QSizeF device(h.i32(72), h.i32(76)), millimetres(h.i32(80), h.i32(84));
    QSizeF pixelsPerHmm(1, 1);
    QRectF area;
    double dpiX = 0.0, dpiY = 0.0;
    if (frame.width() > 0 && frame.height() > 0 && device.width() > 0 && device.height() > 0 &&
        millimetres.width() > 0 && millimetres.height() > 0) {
        pixelsPerHmm = QSizeF(device.width() / (millimetres.width() * 100),
                              device.height() / (millimetres.height() * 100));
        area =
            QRectF(frame.left() * pixelsPerHmm.width(), frame.top() * pixelsPerHmm.height(),
                   (frame.width() + 1) * pixelsPerHmm.width(), (frame.height() + 1) * pixelsPerHmm.height());
        dpiX = pixelsPerHmm.width() * 2540;
        dpiY = pixelsPerHmm.height() * 2540;
    } else {
        area = QRectF(h.pointL(8), h.pointL(16)).adjusted(0, 0, 1, 1);
    }
    const qint64 width = std::llround(std::clamp(area.width(), -1.0, 1e9));
    const qint64 height = std::llround(std::clamp(area.height(), -1.0, 1e9));
    if (!sizeAllowed(width, height, maxPixels)) {
        *problem = width > 0 && height > 0 ? tooLargeReason(width, height)
                                           : QStringLiteral("o EMF não declara o tamanho da figura");
        return {};
    }

    Picture p;
    p.image = QImage(int(width), int(height), QImage::Format_RGB32);
    if (p.image.isNull()) {
        *problem = QStringLiteral("memória insuficiente para a imagem");
        return {};
    }
    p.image.fill(Qt::white);
    p.dpiX = dpiX;
    p.dpiY = dpiY;
    {
        QPainter painter(&p.image);
        QTransform output;
        output.scale(width / area.width(), height / area.height());
        output.translate(-area.left(), -area.top());
        Player player(painter, output, pixelsPerHmm);
        player.m_maxDibPixels = maxPixels;
        player.m_dibPixelsLeft = kDibPixelsPerPicturePixel * maxPixels;
        player.m_maxPenPixels = 2.0 * std::hypot(double(width), double(height));
        bool ended = false;
        for (qint64 at = headerSize; !ended;) {
            if (!h.has(at, 8)) break;
            const quint32 type = h.u32(at), size = h.u32(at + 4);
            if (size < 8 || size % 4 || !h.has(at, size)) break;
            if (type == kEof)
                ended = true;
            else
                player.play(type, Bytes(d.sliced(at, size)));
            at += size;
        }
        if (!ended) {
            *problem = QStringLiteral("o arquivo EMF termina antes do fim dos registros");
            return {};
        }
    }
    return p;
}

} // namespace imaging
