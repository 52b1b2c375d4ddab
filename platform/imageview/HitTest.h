#pragma once

#include "platform/imageview/PointLayer.h"
#include "platform/imageview/VectorObject.h"

#include <QList>
#include <QPointF>

// Which object, or which grip of a selected object, lies under a point of the view. Objects are in
// image pixels; the tolerances are in screen pixels, so they hold at every zoom.
namespace hittest {

constexpr double kTolerance = 5.0; // around a line, beyond half its drawn width
constexpr double kGripReach = 7.0; // each way from a grip's centre

// How image pixels lie in the view: zoom in percent, then the view point of the image's origin.
struct ViewMapping
{
    double zoom = 100.0;
    QPointF origin;

    QPointF toView(QPointF imagePoint) const { return imagePoint * (zoom / 100.0) + origin; }
};

// The points a selected object is resized by: a box's four corners (its first point, then clockwise
// as drawn when the first point is the top left), every point of the other kinds.
QList<QPointF> grips(const VectorObject& object);

// Whether a view point touches an object: near one of its lines, or inside a filled box.
bool touches(const VectorObject& object, const ViewMapping& mapping, QPointF viewPoint);

// The topmost visible, selectable object the point touches, or -1.
int objectAt(const ObjectList& objects, const ViewMapping& mapping, QPointF viewPoint);

struct GripHit
{
    int object = -1; // -1: no grip under the point
    int grip = -1;
};
// The topmost grip under the point among the visible objects listed in `selected`.
GripHit gripAt(const ObjectList& objects, const QList<int>& selected, const ViewMapping& mapping,
               QPointF viewPoint);

// The anatomical point nearest to the view point within kGripReach, or an empty identifier.
QString pointAt(const PointLayer& layer, const ViewMapping& mapping, QPointF viewPoint);

struct ReferenceHit
{
    std::optional<Reference> reference; // none under the point
    int end = -1;                       // 0 or 1: an end of the drawn line; -1: the line itself
};
// The reference line under the view point: its ends first (within kGripReach), then the drawn line
// (within kTolerance); the floor before the plumb line.
ReferenceHit referenceAt(const PointLayer& layer, const ViewMapping& mapping, QPointF viewPoint);

} // namespace hittest
