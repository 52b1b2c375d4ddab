/*
 * Finds what lies under a view point by mapping image coordinates to the view and comparing
 * distances there in screen pixels. Nothing is kept between calls. touches() settles one object
 * and objectAt() runs it over the list, while gripAt() searches the points that grips() gives.
 */
#include "platform/imageview/HitTest.h"

#include <QLineF>
#include <QRectF>
#include <algorithm>
#include <cmath>
#include <functional>

namespace hittest {

QList<QPointF> grips(const VectorObject& o)
{
    if (o.kind == ObjectKind::Box) {
        // The order matters: gripAt() returns an index into this list, and ImageView::resizeGrip()
        // picks the coordinates to change by it.
        const QPointF a = o.points[0], b = o.points[1];
        return {a, QPointF(b.x(), a.y()), b, QPointF(a.x(), b.y())};
    }
    QList<QPointF> list;
    for (int i = 0; i < o.pointCount(); ++i)
        list << o.points[i];
    return list;
}

// Half the line width grows with the zoom: a width of 4 at 200 percent adds 4 to kTolerance,
// giving 9.
bool touches(const VectorObject& o, const ViewMapping& m, QPointF at)
{
    // A thick line is hit anywhere on its drawn width.
    const double tolerance = kTolerance + o.style.lineWidth * m.zoom / 200.0;
    QPointF p[3];
    for (int k = 0; k < o.pointCount(); ++k)
        p[k] = m.toView(o.points[k]);
    switch (o.kind) {
    case ObjectKind::Line:
    case ObjectKind::Ruler:
        return segmentDistance(at, p[0], p[1]) <= tolerance;
    case ObjectKind::Angle:
        return segmentDistance(at, p[1], p[0]) <= tolerance || segmentDistance(at, p[1], p[2]) <= tolerance;
    case ObjectKind::Box: {
        const QRectF r = QRectF(p[0], p[1]).normalized();
        if (o.style.fillStyle != FillStyle::Clear && r.contains(at)) return true;
        const QPointF c[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
        for (int k = 0; k < 4; ++k)
            if (segmentDistance(at, c[k], c[(k + 1) % 4]) <= tolerance) return true;
        return false;
    }
    }
    return false;
}

int objectAt(const ObjectList& objects, const ViewMapping& m, QPointF at)
{
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        const VectorObject& o = objects[i];
        if (o.style.visible && o.style.selectable && touches(o, m, at)) return int(i);
    }
    return -1;
}

GripHit gripAt(const ObjectList& objects, const QList<int>& selected, const ViewMapping& m, QPointF at)
{
    QList<int> order = selected;
    // Highest index first, so the order in which objects were selected has no effect on the
    // answer.
    std::sort(order.begin(), order.end(), std::greater<>());
    for (int i : order) {
        if (i < 0 || i >= objects.size() || !objects[i].style.visible) continue;
        const QList<QPointF> g = grips(objects[i]);
        for (qsizetype k = 0; k < g.size(); ++k) {
            const QPointF d = m.toView(g[k]) - at;
            // Each axis is tested by itself, so the reach is a square: 6 across and 6 down still
            // hits.
            if (std::fabs(d.x()) <= kGripReach && std::fabs(d.y()) <= kGripReach) return {i, int(k)};
        }
    }
    return {};
}

QString pointAt(const PointLayer& layer, const ViewMapping& m, QPointF at)
{
    // Points lie close together (patella and tibial tuberosity): the nearest one is meant.
    QString nearest;
    double best = kGripReach;
    for (auto it = layer.points.cbegin(); it != layer.points.cend(); ++it) {
        const double d = QLineF(m.toView(*it), at).length();
        // A tie goes to the smaller identifier, whatever the iteration order. The isEmpty() test
        // lets a first point at exactly kGripReach count.
        if (d < best || (d == best && (nearest.isEmpty() || it.key() < nearest))) {
            best = d;
            nearest = it.key();
        }
    }
    return nearest;
}

ReferenceHit referenceAt(const PointLayer& layer, const ViewMapping& m, QPointF at)
{
    // The ends of both lines are tried before either body, so a plumb line's end wins even where
    // it lies on the floor line.
    for (const Reference which : {Reference::Floor, Reference::Plumb}) {
        const std::optional<QLineF>& line = layer.reference(which);
        if (!line) continue;
        const QPointF ends[2] = {m.toView(line->p1()), m.toView(line->p2())};
        for (int k = 0; k < 2; ++k)
            if (QLineF(ends[k], at).length() <= kGripReach) return {which, k};
    }
    for (const Reference which : {Reference::Floor, Reference::Plumb}) {
        const std::optional<QLineF>& line = layer.reference(which);
        if (line && segmentDistance(at, m.toView(line->p1()), m.toView(line->p2())) <= kTolerance)
            return {which, -1};
    }
    return {};
}

} // namespace hittest
