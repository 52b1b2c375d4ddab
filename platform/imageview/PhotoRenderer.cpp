#include "platform/imageview/PhotoRenderer.h"

#include "platform/imageview/PhotoBlob.h"
#include "platform/imaging/Resample.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

constexpr double kAngleArcRadius = 24.0;
constexpr qsizetype kSmoothObjectLimit = 60;
constexpr int kHaloRadius = 2; // pixels of contrasting shade around text drawn over the photo

Qt::PenStyle penStyle(LineStyle s)
{
    switch (s) {
    case LineStyle::Solid:
        return Qt::SolidLine;
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::DashDotDot:
        return Qt::DashDotDotLine;
    case LineStyle::None:
        return Qt::NoPen;
    case LineStyle::InsideFrame:
        return Qt::SolidLine;
    }
    return Qt::SolidLine;
}

Qt::BrushStyle brushStyle(FillStyle s)
{
    switch (s) {
    case FillStyle::Solid:
        return Qt::SolidPattern;
    case FillStyle::Clear:
        return Qt::NoBrush;
    case FillStyle::Horizontal:
        return Qt::HorPattern;
    case FillStyle::Vertical:
        return Qt::VerPattern;
    case FillStyle::FDiagonal:
        return Qt::FDiagPattern;
    case FillStyle::BDiagonal:
        return Qt::BDiagPattern;
    case FillStyle::Cross:
        return Qt::CrossPattern;
    case FillStyle::DiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::NoBrush;
}

const QFont& labelFont()
{
    static const QFont font(QStringLiteral("Arial"), 10);
    return font;
}

const QFont& pointFont()
{
    static const QFont font = [] {
        QFont f(QStringLiteral("Arial"), 9);
        f.setBold(true);
        return f;
    }();
    return font;
}

// A bright line over a dark one of twice its width: visible on a white wall and on dark clothes.
void drawOutlined(QPainter& painter, QLineF line, const QColor& color, double width, Qt::PenStyle style)
{
    painter.setPen(QPen(QColor(0, 0, 0, 200), width + 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(line);
    painter.setPen(QPen(color, width, style, Qt::RoundCap));
    painter.drawLine(line);
}

// The part of the infinite line through `line` that crosses `rect`; empty when it misses it.
QLineF lineAcross(QLineF line, const QRectF& rect)
{
    const QPointF d = line.p2() - line.p1();
    double lo = -1e300, hi = 1e300;
    const double start[2] = {line.p1().x(), line.p1().y()};
    const double step[2] = {d.x(), d.y()};
    const double low[2] = {rect.left(), rect.top()};
    const double high[2] = {rect.right(), rect.bottom()};
    for (int k = 0; k < 2; ++k) {
        if (step[k] == 0) {
            if (start[k] < low[k] || start[k] > high[k]) return {};
            continue;
        }
        double a = (low[k] - start[k]) / step[k], b = (high[k] - start[k]) / step[k];
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    if (lo > hi) return {};
    return {line.p1() + d * lo, line.p1() + d * hi};
}

double screenAngle(QPointF from, QPointF to) // degrees, counter-clockwise on the screen
{
    return std::atan2(-(to.y() - from.y()), to.x() - from.x()) * 180.0 / std::numbers::pi;
}

} // namespace

PhotoRenderer::PhotoRenderer(const VectorDocument& document) : m_document(document) {}

void PhotoRenderer::setPlacement(double zoomPercent, QPointF origin)
{
    m_zoom = zoomPercent;
    m_origin = origin;
}

void PhotoRenderer::setLabelDigits(int digits, int precision)
{
    m_digits = digits;
    m_precision = precision;
}

void PhotoRenderer::forgetPhoto()
{
    m_reduced = QImage();
}

QSizeF PhotoRenderer::contentSize() const
{
    const QSize s = m_document.photoSize();
    return QSizeF(s.width() * m_zoom / 100.0, s.height() * m_zoom / 100.0);
}

QPointF PhotoRenderer::toView(QPointF p) const
{
    return p * (m_zoom / 100.0) + m_origin;
}

void PhotoRenderer::drawObjects(QPainter& painter) const
{
    // Smooth edges cost about three times the drawing time: kept for the usual handful of objects,
    // dropped when so many are drawn that a repaint would miss the next frame.
    painter.setRenderHint(QPainter::Antialiasing, m_document.count() <= kSmoothObjectLimit);
    if (m_document.objectsHidden()) return;
    for (const VectorObject& o : m_document.objects())
        if (o.style.visible) drawObject(painter, o);
}

QString PhotoRenderer::objectLabel(const VectorObject& o) const
{
    if (o.kind == ObjectKind::Ruler)
        return measure::lengthText(
            measure::distance(o.points[0], o.points[1],
                              measure::pixelSize(o.rulerUnit, m_document.dpiX(), m_document.dpiY(),
                                                 m_document.measureScale())),
            o.rulerUnit, m_digits, m_precision);
    if (o.kind == ObjectKind::Angle)
        return measure::angleText(measure::angleDegrees(o.points[0], o.points[1], o.points[2]), m_digits,
                                  m_precision);
    return {};
}

void PhotoRenderer::drawPhoto(QPainter& painter, const QRect& rect) const
{
    const QSize size = m_document.photoSize();
    if (size.isEmpty()) return;
    const QPointF o = m_origin;
    const double z = m_zoom / 100.0;
    const QRectF target(o, contentSize());
    const QRectF visible = target.intersected(QRectF(rect));
    if (visible.isEmpty()) return;
    if (m_zoom == 100.0) {
        painter.drawImage(visible.topLeft(), m_document.photo().image,
                          QRectF(visible.topLeft() - o, visible.size()));
        return;
    }
    if (z < 1.0) {
        // Below 100 % the photo is shown from a copy made once per zoom at the size shown: shrunk
        // (block averages) down to the nearest power of two and then smoothed to the exact size, so
        // a repaint is a plain copy of the visible part. A photo not yet decoded comes already
        // reduced by the decoder.
        const QSize shown(std::max(1, int(std::lround(size.width() * z))),
                          std::max(1, int(std::lround(size.height() * z))));
        if (m_reduced.isNull() || m_reducedFactor != z) {
            const QImage image = m_document.photoToShow(shown);
            int k = 0;
            while ((image.width() >> (k + 1)) >= shown.width() &&
                   (image.height() >> (k + 1)) >= shown.height())
                ++k;
            const QImage r = imaging::downsample(image, k);
            m_reduced =
                r.size() == shown ? r : r.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_reducedFactor = z;
        }
        const QRectF src =
            QRectF(visible.topLeft() - o, visible.size()).intersected(QRectF(m_reduced.rect()));
        painter.drawImage(o + src.topLeft(), m_reduced, src);
        return;
    }
    // Above 100 %: only the visible part of the photo, filtered bilinearly, one pixel of margin.
    const QImage& image = m_document.photo().image;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QRectF src((visible.left() - o.x()) / z, (visible.top() - o.y()) / z, visible.width() / z,
               visible.height() / z);
    src = QRectF(QPointF(std::floor(src.left()) - 1, std::floor(src.top()) - 1),
                 QPointF(std::ceil(src.right()) + 1, std::ceil(src.bottom()) + 1))
              .intersected(QRectF(image.rect()));
    const QRectF dst(o.x() + src.left() * z, o.y() + src.top() * z, src.width() * z, src.height() * z);
    painter.save();
    painter.setClipRect(visible);
    painter.drawImage(dst, image, src);
    painter.restore();
}

void PhotoRenderer::drawObject(QPainter& painter, const VectorObject& o) const
{
    const double z = m_zoom / 100.0;
    const ObjectStyle& s = o.style;
    QPen pen(s.lineColor, s.lineWidth * z, penStyle(s.lineStyle), Qt::FlatCap, Qt::MiterJoin);
    const QBrush brush(s.fillColor, brushStyle(s.fillStyle));
    const QPointF p0 = toView(o.points[0]), p1 = toView(o.points[1]);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (o.kind) {
    case ObjectKind::Line: {
        painter.drawLine(p0, p1);
        painter.setBrush(brush);
        const QPolygonF start = arrowHead(p0, p1, s.startMark, z);
        const QPolygonF end = arrowHead(p1, p0, s.endMark, z);
        if (!start.isEmpty()) painter.drawPolygon(start);
        if (!end.isEmpty()) painter.drawPolygon(end);
        break;
    }
    case ObjectKind::Box: {
        QRectF r = QRectF(p0, p1).normalized();
        if (s.lineStyle == LineStyle::InsideFrame) {
            const double h = s.lineWidth * z / 2.0;
            r.adjust(h, h, -h, -h);
        }
        painter.setBrush(brush);
        painter.drawRect(r);
        break;
    }
    case ObjectKind::Ruler: {
        painter.drawLine(p0, p1);
        const QLineF line(p0, p1);
        if (line.length() > 0) {
            QLineF n = line.normalVector().unitVector();
            const QPointF d = (n.p2() - n.p1()) * 6.0;
            painter.drawLine(p0 - d, p0 + d);
            painter.drawLine(p1 - d, p1 + d);
        }
        double angle = -screenAngle(p0, p1);
        if (angle > 90) angle -= 180;
        if (angle < -90) angle += 180;
        const QImage& label = labelImage(objectLabel(o), labelFont(), s.lineColor);
        painter.save();
        painter.translate((p0 + p1) / 2.0);
        painter.rotate(angle);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QPointF(-label.width() / 2.0, -label.height() - 1.0), label);
        painter.restore();
        break;
    }
    case ObjectKind::Angle: {
        const QPointF pa = p0, pv = p1, pb = toView(o.points[2]);
        painter.drawLine(pv, pa);
        painter.drawLine(pv, pb);
        const double value = measure::angleDegrees(o.points[0], o.points[1], o.points[2]);
        const double start = screenAngle(pv, pa);
        double ccw = std::fmod(screenAngle(pv, pb) - start + 720.0, 360.0);
        const double span = std::fabs(ccw - value) <= std::fabs((360.0 - ccw) - value) ? ccw : ccw - 360.0;
        const double radius = kAngleArcRadius;
        const QRectF arc(pv.x() - radius, pv.y() - radius, 2 * radius, 2 * radius);
        painter.drawArc(arc, int(std::lround(start * 16)), int(std::lround(span * 16)));
        // The value sits just outside the arc, in the middle of the angle.
        const double mid = (start + span / 2.0) * std::numbers::pi / 180.0;
        const QPointF at = pv + QPointF(std::cos(mid), -std::sin(mid)) * (radius + 14);
        const QImage& label = labelImage(objectLabel(o), labelFont(), s.lineColor);
        painter.drawImage(at - QPointF(label.width() / 2.0, label.height() / 2.0), label);
        break;
    }
    }
}

QColor PhotoRenderer::referenceColor(Reference which)
{
    return which == Reference::Floor ? QColor(60, 255, 60) : QColor(255, 60, 255);
}

QColor PhotoRenderer::pointColor(bool doubtful)
{
    // Cyan stands apart from the placed points' yellow and the references' green and magenta.
    return doubtful ? QColor(0, 230, 255) : QColor(255, 230, 0);
}

void PhotoRenderer::drawReference(QPainter& painter, Reference which, QLineF line) const
{
    const QColor color = referenceColor(which);
    const QLineF shown(toView(line.p1()), toView(line.p2()));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    // The geometry takes the whole line, not the part drawn: its continuation is shown dashed.
    const QLineF across = lineAcross(shown, QRectF(m_origin, contentSize()));
    if (!across.isNull()) drawOutlined(painter, across, color, 1.0, Qt::DashLine);
    drawOutlined(painter, shown, color, 2.5, Qt::SolidLine);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(color);
    for (const QPointF& end : {shown.p1(), shown.p2()})
        painter.drawEllipse(end, 4.0, 4.0);
    const QString name = which == Reference::Floor ? QStringLiteral("Chão") : QStringLiteral("Prumo");
    const QImage& label = labelImage(name, pointFont(), color);
    // Beside the end further right (floor) or higher up (plumb), away from the line.
    const QPointF end = which == Reference::Floor
                            ? (shown.p1().x() > shown.p2().x() ? shown.p1() : shown.p2())
                            : (shown.p1().y() < shown.p2().y() ? shown.p1() : shown.p2());
    const QPointF at = which == Reference::Floor ? end + QPointF(8, -label.height() - 2)
                                                 : end + QPointF(8, -label.height() / 2.0);
    painter.drawImage(at, label);
    painter.restore();
}

void PhotoRenderer::drawPointLayer(QPainter& painter, const QHash<QString, QString>& names) const
{
    const PointLayer& layer = m_document.pointLayer();
    for (const Reference which : {Reference::Floor, Reference::Plumb})
        if (const std::optional<QLineF>& line = layer.reference(which)) drawReference(painter, which, *line);
    if (layer.points.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The cross grows with the zoom within bounds: findable on a whole photo, not a blot close up.
    const double arm = std::clamp(8.0 * m_zoom / 100.0, 6.0, 12.0);
    const double middle = m_document.photoSize().width() / 2.0;
    // From the top down, so the names of neighbours (knee and patella) settle the same way each time.
    QList<QString> ids = layer.points.keys();
    std::sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
        const QPointF pa = layer.points.value(a), pb = layer.points.value(b);
        return std::make_tuple(pa.y(), pa.x(), a) < std::make_tuple(pb.y(), pb.x(), b);
    });
    QList<QRectF> taken;
    for (const QString& id : ids) {
        const QPointF c = toView(layer.points.value(id));
        taken << QRectF(c - QPointF(arm + 1, arm + 1), c + QPointF(arm + 1, arm + 1));
        const QLineF bars[2] = {QLineF(c - QPointF(arm, 0), c + QPointF(arm, 0)),
                                QLineF(c - QPointF(0, arm), c + QPointF(0, arm))};
        for (const QLineF& bar : bars) {
            painter.setPen(QPen(QColor(0, 0, 0, 220), 4.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(bar);
        }
        for (const QLineF& bar : bars) {
            painter.setPen(QPen(pointColor(layer.doubtful.contains(id)), 2.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(bar);
        }
    }
    for (const QString& id : ids) {
        const QPointF image = layer.points.value(id);
        const QPointF c = toView(image);
        const bool doubtful = layer.doubtful.contains(id);
        const QString name = names.value(id, id) + (doubtful ? QStringLiteral(" ?") : QString());
        const QImage& label = labelImage(name, pointFont(), pointColor(doubtful));
        const QSizeF size = label.size();
        // The name goes outwards, away from the body's middle, so the two sides' names never cross it;
        // when that covers another cross or name it moves a line up or down, or else inwards.
        const auto place = [&]() -> QRectF {
            const bool outwardsLeft = image.x() < middle;
            for (const bool left : {outwardsLeft, !outwardsLeft})
                for (const int line : {0, -1, 1, -2, 2}) {
                    const QRectF r(QPointF(left ? c.x() - arm - 3 - size.width() : c.x() + arm + 3,
                                           c.y() - size.height() / 2.0 + line * size.height() * 0.8),
                                   size);
                    if (std::none_of(taken.cbegin(), taken.cend(),
                                     [&](const QRectF& t) { return t.intersects(r); }))
                        return r;
                }
            return QRectF(QPointF(outwardsLeft ? c.x() - arm - 3 - size.width() : c.x() + arm + 3,
                                  c.y() - size.height() / 2.0),
                          size);
        };
        const QRectF at = place();
        taken << at;
        painter.drawImage(at.topLeft(), label);
    }
    painter.restore();
}

const QImage& PhotoRenderer::labelImage(const QString& text, const QFont& font, const QColor& color) const
{
    // Labels are drawn from images made once per text, font and colour: rasterizing the glyphs of
    // turned text again on every repaint costs more than the whole photo.
    const QString key =
        text + QLatin1Char('|') + font.key() + QLatin1Char('|') + QString::number(color.rgba());
    auto it = m_labels.find(key);
    if (it != m_labels.end()) return *it;
    if (m_labels.size() > 2000) m_labels.clear();
    // A halo of the opposite shade keeps the text readable over light, dark and busy photos alike.
    const QColor halo = qGray(color.rgb()) < 128 ? QColor(Qt::white) : QColor(Qt::black);
    const QFontMetrics fm(font);
    const int r = kHaloRadius;
    QImage image(fm.horizontalAdvance(text) + 2 + 2 * r, fm.height() + 2 * r,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setFont(font);
    const QPointF baseline(1 + r, r + fm.ascent());
    p.setPen(halo);
    for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx)
            if (dx * dx + dy * dy <= r * r) p.drawText(baseline + QPointF(dx, dy), text);
    p.setPen(color);
    p.drawText(baseline, text);
    p.end();
    return *m_labels.insert(key, image);
}

QImage renderPhotoBlob(const QByteArray& blob, double zoomPercent, QSize pixels)
{
    QImage picture(pixels, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (blob.isEmpty() || zoomPercent <= 0) return picture;
    VectorDocument document;
    document.load(decodePhotoBlob(blob, PhotoPixels::Deferred));
    PhotoRenderer renderer(document);
    // Centred as the view centres a photo smaller than itself; a larger one shows its top left.
    const QSizeF shown = QSizeF(document.photoSize()) * (zoomPercent / 100.0);
    const QPointF origin(std::floor(std::max(0.0, (pixels.width() - shown.width()) / 2.0)),
                         std::floor(std::max(0.0, (pixels.height() - shown.height()) / 2.0)));
    renderer.setPlacement(zoomPercent, origin);
    QPainter painter(&picture);
    renderer.drawPhoto(painter, picture.rect());
    renderer.drawObjects(painter);
    return picture;
}
