#pragma once

#include "analysis/PhotoAnalysis.h"
#include "analysis/Raster.h"

#include <QList>
#include <functional>

// Adhesive markers on the photograph: candidates where the marker's colour stands out of its
// surroundings on the reduced picture, each then measured on the full picture by fitting a circle
// to its edge, found to a fraction of a pixel along rays from its centre: on the colour, and for a
// coloured marker then on the luminance, which JPEG keeps at full resolution.
namespace analysis {

struct MarkerSearch
{
    MarkerColour colour = MarkerColour::White;
    double minDiameterPx = 0; // full resolution
    double maxDiameterPx = 0;
    // Without a scale the size range is only a guess: the markers must then agree with each other.
    bool sizeKnown = false;
};

// Centres in full-resolution OpenCV coordinates (the top-left pixel's centre at 0, 0), from the
// top of the picture down. `cancelled` is asked now and then.
QList<Marker> findMarkers(const cv::Mat& fullBgra, const Reduced& reduced, const MarkerSearch& search,
                          const std::function<bool()>& cancelled);

} // namespace analysis
