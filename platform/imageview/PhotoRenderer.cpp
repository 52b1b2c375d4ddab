#include "platform/imageview/PhotoRenderer.h"

#include "platform/imageview/PhotoBlob.h"
#include "platform/imaging/Resample.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <numbers>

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
