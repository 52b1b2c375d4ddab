#pragma once

#include <QLineF>
#include <opencv2/core.hpp>
#include <optional>

// The floor line, the plumb line and the wall grid's square, found on the reduced grey picture
// (greyOf of a Reduced picture, `factor` its reduction). Results are in full-resolution pixels.
namespace analysis {

// The long, nearly horizontal edge in the lower part of the picture where the feet stand, settled
// on `full`, the picture's own BGRA pixels.
std::optional<QLineF> findFloorLine(const cv::Mat& grey, int factor, const cv::Mat& full);

// The long, thin, dark, nearly vertical line above the floor; it may be hidden over part of its
// length.
std::optional<QLineF> findPlumbLine(const cv::Mat& grey, int factor, const std::optional<QLineF>& floor);

// The side of the wall grid's square in full-resolution pixels, from the spacing of its thin lines
// across and down the wall; 0 when no regular grid is seen.
double measureGridSquare(const cv::Mat& grey, int factor, const std::optional<QLineF>& floor,
                         const std::optional<QLineF>& plumb);

} // namespace analysis
