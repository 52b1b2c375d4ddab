#pragma once

#include "exam/PostureGeometry.h"

#include <QByteArray>

// The points of a view as files and the command line carry them:
//   in:  {"scale_px_per_cm": F, "floor": [[x1,y1],[x2,y2]], "plumb": [[x1,y1],[x2,y2]],
//         "points": {"NAME": [x, y], ...}, "doubtful": ["NAME", ...]}
//   out: {"values": {"COLUMN": number, ...}, "angles": {"NAME": degrees, ...}}
// Pixels of the photograph; values in each box's unit, angles in degrees.
namespace exam {

// Raises AppError, in Portuguese, for anything that is not that shape: bad JSON, a missing or
// non-positive scale, a line or point that is not a pair of numbers, a key it does not know.
// `floor` and `plumb` may be left out; the boxes that need them are then not measured. `doubtful`, also
// optional, names placed points that are proposals not confirmed yet, which measure nothing.
PostureInput readPointsJson(const QByteArray& json);

QByteArray postureResultJson(const PostureResult& result);

// The points and references of a photograph as the store keeps them: the input's shape, with the
// scale they were measured at, so the boxes, the angles and the printouts read the same values from
// them later. Coordinates come back exactly as they were given.
QByteArray storedPointsJson(const PostureInput& input);
// An empty text is a photograph without points; a text without a scale gives scale 0. Raises AppError
// for a text that is not that shape.
PostureInput readStoredPoints(const QString& stored);

} // namespace exam
