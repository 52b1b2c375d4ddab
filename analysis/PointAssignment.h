#pragma once

#include "analysis/PhotoAnalysis.h"

#include <QLineF>
#include <QList>
#include <optional>

// Which marker is which of the view's anatomical points, by the body's geometry: heights above the
// floor, the side of the body's midline, the direction the client faces in profile.
namespace analysis {

struct BodyReferences
{
    std::optional<QLineF> floor;
    std::optional<QLineF> plumb;
    double pxPerCm = 0; // the scale, or a guess of it; never 0
};

// Each point given a marker, in the protocol's order; a marker serves one point at most.
QList<FoundPoint> assignPoints(const QList<Marker>& markers, const exam::ViewProtocol& view,
                               const BodyReferences& references);

} // namespace analysis
