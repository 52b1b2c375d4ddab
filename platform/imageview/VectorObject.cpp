#include "platform/imageview/VectorObject.h"

#include <QPolygonF>
#include <cmath>

QRectF VectorObject::bounds() const
{
    QRectF r(points[0], points[0]);
    for (int i = 1; i < pointCount(); ++i) {
        r.setLeft(std::min(r.left(), points[i].x()));
        r.setRight(std::max(r.right(), points[i].x()));
        r.setTop(std::min(r.top(), points[i].y()));
        r.setBottom(std::max(r.bottom(), points[i].y()));
    }
    return r;
}

void VectorObject::moveBy(QPointF delta)
{
    for (int i = 0; i < pointCount(); ++i)
        points[i] += delta;
}

QPolygonF arrowHead(QPointF end, QPointF other, LineEnd mark, double scale)
{
    if (mark == LineEnd::None) return {};
    const QPointF d = other - end;
    const double len = std::hypot(d.x(), d.y());
    if (len == 0.0) return {};
    const QPointF u = d / len;      // along the line, towards the other end
    const QPointF n(-u.y(), u.x()); // across
    const double length = 20.0 * scale;
    const double half = 5.0 * scale;
    if (mark == LineEnd::Inwards) return QPolygonF({end + n * half, end - n * half, end + u * length});
    const QPointF base = end + u * length;
    return QPolygonF({end, base + n * half, base - n * half});
}

double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = len2 > 0 ? ((p - a).x() * ab.x() + (p - a).y() * ab.y()) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + ab * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}
