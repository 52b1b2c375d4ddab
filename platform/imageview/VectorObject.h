#pragma once

#include "platform/imageview/Measure.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <array>

enum class ObjectKind : quint8
{
    Line = 0,
    Box = 1,
    Ruler = 2,
    Angle = 3
};
inline constexpr int kObjectKindCount = 4;

// Pen styles, in the order of the pen-style enumeration of the original platform.
enum class LineStyle : quint8
{
    Solid = 0,
    Dash,
    Dot,
    DashDot,
    DashDotDot,
    None,
    InsideFrame
};
inline constexpr int kLineStyleCount = 7;
// Brush styles, in the order of the brush-style enumeration.
enum class FillStyle : quint8
{
    Solid = 0,
    Clear,
    Horizontal,
    Vertical,
    FDiagonal,
    BDiagonal,
    Cross,
    DiagCross
};
inline constexpr int kFillStyleCount = 8;
enum class LineEnd : quint8
{
    None = 0,
    Inwards,
    Outwards
};
inline constexpr int kLineEndCount = 3;

// Every property an object carries; also the defaults for the next object drawn.
struct ObjectStyle
{
    QColor lineColor = Qt::white;
    LineStyle lineStyle = LineStyle::Solid;
    int lineWidth = 1; // image pixels at 100 %
    QColor fillColor = Qt::white;
    FillStyle fillStyle = FillStyle::Clear;
    LineEnd startMark = LineEnd::None;
    LineEnd endMark = LineEnd::None;
    bool visible = true;
    bool selectable = true;
    bool movable = true;
    bool sizeable = true;

    bool operator==(const ObjectStyle&) const = default;
};

// An annotation object in image-pixel coordinates. Lines, boxes and rulers use points 0 and 1; an
// angle uses 0 (first arm end), 1 (vertex) and 2 (second arm end).
struct VectorObject
{
    ObjectKind kind = ObjectKind::Line;
    std::array<QPointF, 3> points{};
    ObjectStyle style;
    TIEUnits rulerUnit = ieuPIXELS; // the unit in force when a ruler was drawn

    int pointCount() const { return kind == ObjectKind::Angle ? 3 : 2; }
    QRectF bounds() const;
    void moveBy(QPointF delta);

    bool operator==(const VectorObject&) const = default;
};

using ObjectList = QList<VectorObject>;

// The arrowhead triangle at the end `end` of the segment from `other` to `end`, in the units of the
// points given: 10 wide, 20 long, scaled by `scale`. Inwards: base centred on the end, tip towards
// `other`; outwards: tip on the end, base towards `other`. Empty for a zero-length segment.
QPolygonF arrowHead(QPointF end, QPointF other, LineEnd mark, double scale);

// Distance from p to the segment a-b.
double segmentDistance(QPointF p, QPointF a, QPointF b);
