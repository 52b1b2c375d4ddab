#pragma once

#include <QImage>
#include <QLineF>
#include <QPointF>
#include <opencv2/core.hpp>

// The photograph as OpenCV sees it, and the smaller copy the search runs on. Inside this library
// coordinates are OpenCV's (the centre of the top-left pixel at (0, 0)) until the result is made.
namespace analysis {

// The 32-bit pixels of `photo` (Format_RGB32 or ARGB32) as a BGRA matrix, without a copy.
cv::Mat bgraView(const QImage& photo);

// `bgra` shrunk by a whole factor, each pixel the mean of a factor × factor block, so that a
// position maps back exactly (toFull).
struct Reduced
{
    cv::Mat bgra;
    int factor = 1;
};
Reduced reduce(const cv::Mat& bgra, int factor);

inline double toFull(double reduced, int factor)
{
    return (reduced + 0.5) * factor - 0.5;
}
inline QPointF toFull(QPointF reduced, int factor)
{
    return {toFull(reduced.x(), factor), toFull(reduced.y(), factor)};
}
inline QLineF toFull(const QLineF& reduced, int factor)
{
    return {toFull(reduced.p1(), factor), toFull(reduced.p2(), factor)};
}

// Mean of the three colours, as 32-bit floats.
cv::Mat greyOf(const cv::Mat& bgra);

} // namespace analysis
