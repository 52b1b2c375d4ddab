#pragma once

#include "analysis/PhotoAnalysis.h"

namespace analysis {

// What analysePhotograph() does, done here with OpenCV; the program reaches it through the image
// module.
std::optional<PhotoAnalysis> analyseWithOpenCv(const QImage& photo, const exam::ViewProtocol& view,
                                               const DetectionSettings& settings,
                                               const Progress& progress = {});

} // namespace analysis
