#include "platform/imaging/Resample.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace imaging {

namespace {

// Weights are fixed point with this many fraction bits; the rows between the two passes keep
// kMiddleBits fraction bits of each 8-bit channel, so the second pass adds no rounding of its own.
constexpr int kWeightBits = 14;
constexpr int kMiddleBits = 7;
constexpr int kMiddleMax = 255 << kMiddleBits;

double sinc(double x)
{
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double support(ResampleFilter filter)
{
    switch (filter) {
    case ResampleFilter::None:
        return 0.5;
    case ResampleFilter::Triangle:
    case ResampleFilter::Hermite:
        return 1.0;
    case ResampleFilter::Bell:
        return 1.5;
    case ResampleFilter::BSpline:
    case ResampleFilter::Mitchell:
        return 2.0;
    case ResampleFilter::Lanczos3:
        return 3.0;
    }
    return 1.0;
}

double kernel(ResampleFilter filter, double x)
{
    x = std::abs(x);
    switch (filter) {
    case ResampleFilter::None:
        return x < 0.5 ? 1.0 : 0.0;
    case ResampleFilter::Triangle:
        return x < 1.0 ? 1.0 - x : 0.0;
    case ResampleFilter::Hermite:
        return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
    case ResampleFilter::Bell:
        if (x < 0.5) return 0.75 - x * x;
        if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
        return 0.0;
    case ResampleFilter::BSpline:
        if (x < 1.0) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
        if (x < 2.0) return (2.0 - x) * (2.0 - x) * (2.0 - x) / 6.0;
        return 0.0;
    case ResampleFilter::Lanczos3:
        return x < 3.0 ? sinc(x) * sinc(x / 3.0) : 0.0;
    case ResampleFilter::Mitchell: {
        constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (x < 1.0)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
        if (x < 2.0)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                    (8 * B + 24 * C)) /
                   6.0;
        return 0.0;
    }
    }
    return 0.0;
}

// Which source pixels make each output pixel along one axis, and with what weights.
struct Axis
{
    std::vector<int> start;
    std::vector<int> count;
    std::vector<int32_t> weights; // `stride` per output pixel
    int stride = 1;
};

Axis axis(int from, int to, ResampleFilter filter)
{
    Axis a;
    a.start.resize(to);
    a.count.resize(to);
    const double scale = double(to) / from;
    if (from == to || filter == ResampleFilter::None) {
        // A pixel stretch: each output pixel takes the source pixel under its centre.
        a.weights.assign(to, 1 << kWeightBits);
        for (int i = 0; i < to; ++i) {
            a.start[i] = std::min(from - 1, int(std::floor((i + 0.5) / scale)));
            a.count[i] = 1;
        }
        return a;
    }
    // Shrinking widens the kernel so every source pixel contributes.
    const double stretch = scale < 1.0 ? 1.0 / scale : 1.0;
    const double radius = support(filter) * stretch;
    // Room for every source pixel from floor(centre - radius) to ceil(centre + radius).
    a.stride = int(std::ceil(radius)) * 2 + 2;
    a.weights.assign(size_t(to) * a.stride, 0);
    std::vector<double> w(a.stride);
    for (int i = 0; i < to; ++i) {
        const double centre = (i + 0.5) / scale; // in source pixels, a pixel's centre at +0.5
        const int first = std::max(0, int(std::floor(centre - radius)));
        const int last = std::min(from - 1, int(std::ceil(centre + radius)));
        int n = 0;
        double sum = 0.0;
        for (int j = first; j <= last; ++j, ++n) {
            w[n] = kernel(filter, (j + 0.5 - centre) / stretch);
            sum += w[n];
        }
        int32_t* out = &a.weights[size_t(i) * a.stride];
        a.start[i] = first;
        a.count[i] = n;
        if (std::abs(sum) < 1e-9) {
            // No weight reaches a source pixel: take the nearest one.
            a.start[i] = std::clamp(int(centre), 0, from - 1);
            a.count[i] = 1;
            out[0] = 1 << kWeightBits;
            continue;
        }
        // Quantised weights add up to exactly one, so flat areas stay exactly flat.
        int32_t total = 0;
        int largest = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = int32_t(std::lround(w[k] / sum * (1 << kWeightBits)));
            total += out[k];
            if (out[k] > out[largest]) largest = k;
        }
        out[largest] += (1 << kWeightBits) - total;
    }
    return a;
}

// One source row along x into a middle row: 4 channels, kMiddleBits fraction bits.
void horizontal(const uint8_t* src, uint16_t* dst, const Axis& ax, int width)
{
    constexpr int half = 1 << (kWeightBits - kMiddleBits - 1);
    for (int x = 0; x < width; ++x) {
        const uint8_t* p = src + size_t(ax.start[x]) * 4;
        const int32_t* w = &ax.weights[size_t(x) * ax.stride];
        int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int k = 0; k < ax.count[x]; ++k, p += 4) {
            s0 += w[k] * p[0];
            s1 += w[k] * p[1];
            s2 += w[k] * p[2];
            s3 += w[k] * p[3];
        }
        uint16_t* d = dst + size_t(x) * 4;
        d[0] = uint16_t(std::clamp((s0 + half) >> (kWeightBits - kMiddleBits), 0, kMiddleMax));
        d[1] = uint16_t(std::clamp((s1 + half) >> (kWeightBits - kMiddleBits), 0, kMiddleMax));
        d[2] = uint16_t(std::clamp((s2 + half) >> (kWeightBits - kMiddleBits), 0, kMiddleMax));
        d[3] = uint16_t(std::clamp((s3 + half) >> (kWeightBits - kMiddleBits), 0, kMiddleMax));
    }
}

// Output rows [first, last): each source row they need is filtered along x once into a ring of
// middle rows, then the ring is filtered along y.
void band(const QImage& source, QImage& result, const Axis& ax, const Axis& ay, int first, int last)
{
    const int values = result.width() * 4;
    const int ring = ay.stride;
    std::vector<uint16_t> rows(size_t(ring) * values);
    std::vector<int> held(ring, -1);
    std::vector<int32_t> acc(values);
    constexpr int shift = kWeightBits + kMiddleBits;
    constexpr int32_t half = 1 << (shift - 1);
    for (int y = first; y < last; ++y) {
        std::fill(acc.begin(), acc.end(), 0);
        const int32_t* w = &ay.weights[size_t(y) * ay.stride];
        for (int k = 0; k < ay.count[y]; ++k) {
            const int row = ay.start[y] + k;
            const int slot = row % ring;
            uint16_t* middle = &rows[size_t(slot) * values];
            if (held[slot] != row) {
                horizontal(source.constScanLine(row), middle, ax, result.width());
                held[slot] = row;
            }
            const int32_t weight = w[k];
            for (int i = 0; i < values; ++i)
                acc[i] += weight * middle[i];
        }
        uint8_t* out = result.scanLine(y);
        for (int i = 0; i < values; ++i)
            out[i] = uint8_t(std::clamp((acc[i] + half) >> shift, 0, 255));
    }
}

} // namespace

QImage resample(const QImage& source, QSize size, ResampleFilter filter)
{
    if (source.isNull() || size.isEmpty()) return {};
    const QImage::Format format =
        source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    const QImage src = source.format() == format ? source : source.convertToFormat(format);
    if (src.isNull()) return {};
    if (src.size() == size) return src;
    QImage result(size, format);
    if (result.isNull()) return {};
    result.setDotsPerMeterX(src.dotsPerMeterX());
    result.setDotsPerMeterY(src.dotsPerMeterY());

    const Axis ax = axis(src.width(), size.width(), filter);
    const Axis ay = axis(src.height(), size.height(), filter);
    // A few bands per core; each recomputes only the source rows it shares with its neighbour.
    const int threads = std::max(1, QThread::idealThreadCount());
    const int bandCount = std::min(size.height(), threads * 4);
    std::vector<std::pair<int, int>> bands;
    for (int b = 0; b < bandCount; ++b)
        bands.emplace_back(int(qint64(size.height()) * b / bandCount),
                           int(qint64(size.height()) * (b + 1) / bandCount));
    QtConcurrent::blockingMap(
        bands, [&](const std::pair<int, int>& rows) { band(src, result, ax, ay, rows.first, rows.second); });
    return result;
}

namespace {

// One pass of at most 4 halvings, each 2^k x 2^k block averaged at once: halving step by step would
// first fill a copy a quarter the size of the photo. Red and blue, then green, are summed in 16-bit
// lanes, which hold at most 256 samples of 255.
QImage downsamplePass(const QImage& src, int k)
{
    const int s = 1 << k;
    const int w = std::max(1, src.width() >> k), h = std::max(1, src.height() >> k);
    const int lastX = src.width() - 1, lastY = src.height() - 1;
    const quint32 half = quint32(s * s / 2) * 0x10001u;
    std::vector<quint32> rb(w), g(w);
    QImage out(w, h, QImage::Format_RGB32);
    if (out.isNull()) return out;
    for (int y = 0; y < h; ++y) {
        std::fill(rb.begin(), rb.end(), half);
        std::fill(g.begin(), g.end(), half);
        for (int j = 0; j < s; ++j) {
            const auto* line =
                reinterpret_cast<const quint32*>(src.constScanLine(std::min(y * s + j, lastY)));
            for (int x = 0; x < w; ++x)
                for (int i = 0; i < s; ++i) {
                    const quint32 p = line[std::min(x * s + i, lastX)];
                    rb[x] += p & 0xff00ff;
                    g[x] += (p >> 8) & 0xff00ff;
                }
        }
        auto* d = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x)
            d[x] = ((rb[x] >> 2 * k) & 0xff00ff) | (((g[x] >> 2 * k) & 0xff00ff) << 8) | 0xff000000;
    }
    return out;
}

} // namespace

QImage downsample(const QImage& source, int halvings)
{
    if (source.isNull() || halvings <= 0) return source;
    // The sums take the channels as they lie in a 32-bit pixel.
    QImage r =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    for (int k = halvings; k > 0 && !r.isNull(); k -= std::min(k, 4))
        r = downsamplePass(r, std::min(k, 4));
    return r;
}

} // namespace imaging
