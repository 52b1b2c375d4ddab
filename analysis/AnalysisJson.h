#pragma once

#include "analysis/PhotoAnalysis.h"

#include <QByteArray>

// The analysis of one photograph as the command line prints it:
//   {"scale_px_per_cm": F, "floor": [[x1,y1],[x2,y2]], "plumb": [[x1,y1],[x2,y2]],
//    "markers": [[x, y, diameter_px, confidence], ...], "points": {"NAME": [x, y, confidence], ...},
//    "values": {"COLUMN": number, ...}}
// A reference or scale not found is null; `values` holds the boxes the view's geometry measures
// from the points found, the same object `aprumeta-setup points` prints.
namespace analysis {

QByteArray analysisJson(const PhotoAnalysis& analysis, const exam::ViewProtocol& view);

} // namespace analysis
