#pragma once

#include "exam/LandmarkProtocol.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The boxes and postural angles of a view, worked out from the points marked on its photograph, the
// floor and plumb lines and the scale, following the view's protocol. Pixel coordinates of the
// photograph, y downwards.
namespace exam {

struct References
{
    std::optional<QLineF> floor; // where the feet stand: the true horizontal and the zero of heights
    std::optional<QLineF> plumb; // the true vertical and the zero of horizontal distances
    double pxPerCm = 0;
};

// Point identifier -> position on the photograph.
using PointSet = QHash<QString, QPointF>;

struct PostureInput
{
    References references;
    PointSet points;
    // Points proposed by the detection that the user has not confirmed yet: kept and shown, but no box
    // or angle is measured from them until they are.
    QSet<QString> doubtful;
};

struct BoxValue
{
    QString column;
    double value = 0;   // in the box's unit, rounded to its digits
    QStringList points; // the points it was taken from
};

struct AngleValue
{
    QString id;
    QString name;
    double degrees = 0; // rounded to kAngleDigits
    QStringList points;
};

// Tenths of a degree: finer than any photograph of a person standing can tell.
inline constexpr int kAngleDigits = 1;

struct PostureResult
{
    QList<BoxValue> values;   // in the protocol's order; a box whose point or reference is missing is absent
    QList<AngleValue> angles; // likewise
    // Points that look swapped: a right point on the client's left, a profile facing the other way.
    // The values are still given; a swap turns the report's sides and signs.
    QStringList warnings;
};

// Refuses, with AppError in Portuguese, what no box can be measured from: a scale that is not a
// positive number, a reference whose two ends coincide, a floor line nearer the vertical than the
// horizontal or a plumb line nearer the horizontal, a point name the view does not know.
void checkPostureInput(const ViewProtocol& protocol, const PostureInput& input);
// Also refuses a point outside a picture of that size.
void checkPointsInside(const PointSet& points, const QSize& picture);

// Checks the input, then measures every box and angle whose points and references are there; a
// doubtful point counts as not there.
PostureResult analysePosture(const ViewProtocol& protocol, const PostureInput& input);

// ---------------------------------------------------------------- error of measurement

enum class MeasureKind
{
    Height,   // metres above the floor
    Distance, // centimetres
    Angle,    // degrees
};

// A box or derived value by its column's unit, anything else (a postural angle) an angle.
MeasureKind measureKind(const QString& measure);

// The known error of a measure in its own unit (m, cm or degrees): the standard error of
// measurement of photogrammetric posture assessment repeated on another day by another examiner.
double defaultMeasurementError(const QString& measure);
// Where the installation keeps its own value of that error.
QString measurementErrorKey(const QString& measure);

// A change from one exam to the next smaller than the measure's error says nothing of the client.
bool withinMeasurementError(double before, double after, double error);
inline constexpr const char* kWithinMeasurementError = "dentro do erro de medida";

} // namespace exam
