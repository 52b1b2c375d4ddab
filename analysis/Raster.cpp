/*
 * Wraps the photograph's pixels as a matrix and derives from it the block-averaged copy and the
 * grey image that the searches read.
 */
#include "analysis/Raster.h"

#include <opencv2/imgproc.hpp>

namespace analysis {

cv::Mat bgraView(const QImage& photo)
{
    Q_ASSERT(photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32);
    // The matrix borrows the image's memory: the image must outlive it, and the const_cast makes
    // writing through it off limits.
    return cv::Mat(photo.height(), photo.width(), CV_8UC4, const_cast<uchar*>(photo.constBits()),
                   size_t(photo.bytesPerLine()));
}

Reduced reduce(const cv::Mat& bgra, int factor)
{
    // At factor 1 the result shares the input's pixels instead of copying them.
    if (factor <= 1) return {bgra, 1};
    // Only whole blocks: the last partial row and column of blocks are left out.
    const cv::Mat whole = bgra(cv::Rect(0, 0, bgra.cols / factor * factor, bgra.rows / factor * factor));
    Reduced r{cv::Mat(), factor};
    // With an exact whole ratio, INTER_AREA averages each block, which toFull relies on.
    cv::resize(whole, r.bgra, cv::Size(whole.cols / factor, whole.rows / factor), 0, 0, cv::INTER_AREA);
    return r;
}

cv::Mat greyOf(const cv::Mat& bgra)
{
    cv::Mat grey(bgra.size(), CV_32F);
    for (int y = 0; y < bgra.rows; ++y) {
        const uchar* in = bgra.ptr<uchar>(y);
        float* out = grey.ptr<float>(y);
        for (int x = 0; x < bgra.cols; ++x, in += 4)
            out[x] = (in[0] + in[1] + in[2]) * (1.0f / 3.0f);
    }
    return grey;
}

} // namespace analysis
