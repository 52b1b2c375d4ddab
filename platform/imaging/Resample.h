#pragma once

#include <QImage>
#include <QSize>

namespace imaging {

// The resampling filters, in the order the resampling dialog lists them. None stretches pixels
// (nearest neighbour); the others are the classic separable kernels.
enum class ResampleFilter
{
    None,
    Triangle,
    Hermite,
    Bell,
    BSpline,
    Lanczos3,
    Mitchell
};

// Resamples a picture to exactly `size` with one separable filter, on all cores. When shrinking,
// the kernel's support grows by the reduction factor; each output pixel's weights are normalised
// over the source pixels that exist (edges are not extended). An axis whose length does not change
// is copied unchanged. The result has the source's format (RGB32, or premultiplied ARGB32 for a
// picture with alpha). A null source, an empty size or a picture that cannot be allocated gives a
// null image.
QImage resample(const QImage& source, QSize size, ResampleFilter filter);

// Shrinks a picture 2^halvings times each way by averaging blocks of pixels (rounded), for showing a
// photo small: far cheaper than a filter and free of aliasing. The size is the source's shifted
// right (at least 1); blocks that pass the right or bottom edge repeat the last column or row.
// The result is RGB32 (opaque); 0 halvings or fewer give the source, a null source a null image.
QImage downsample(const QImage& source, int halvings);

} // namespace imaging
