#include "analysis/ReferenceLines.h"

#include "analysis/Raster.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace analysis {

namespace {

// A point seen on a line: `along` the line's direction, `across` it.
struct Sample
{
    double along = 0;
    double across = 0;
};

// across = slope * along + offset, with the range of `along` its samples cover.
struct LineFit
{
    double slope = 0;
    double offset = 0;
    double from = 0, to = 0;
    int inliers = 0;
};

double at(const LineFit& f, double along)
{
    return f.slope * along + f.offset;
}

// The line through the most samples within `tolerance`, nearer than `maxSlope` to the `along`
// axis: random pairs propose it, least squares over its samples settle it.
std::optional<LineFit> dominantLine(const std::vector<Sample>& samples, double maxSlope, double tolerance,
                                    int minInliers)
{
    const int n = int(samples.size());
    if (n < std::max(2, minInliers)) return std::nullopt;
    cv::RNG rng(0x1f1e);
    LineFit best;
    for (int t = 0; t < 600; ++t) {
        const Sample& a = samples[size_t(rng.uniform(0, n))];
        const Sample& b = samples[size_t(rng.uniform(0, n))];
        if (std::abs(a.along - b.along) < 4) continue;
        LineFit f;
        f.slope = (b.across - a.across) / (b.along - a.along);
        if (std::abs(f.slope) > maxSlope) continue;
        f.offset = a.across - f.slope * a.along;
        for (const Sample& s : samples)
            f.inliers += std::abs(at(f, s.along) - s.across) <= tolerance;
        if (f.inliers > best.inliers) best = f;
    }
    if (best.inliers < minInliers) return std::nullopt;
    for (int round = 0; round < 3; ++round) {
        double sa = 0, sc = 0, saa = 0, sac = 0;
        int count = 0;
        double from = 1e300, to = -1e300;
        for (const Sample& s : samples) {
            if (std::abs(at(best, s.along) - s.across) > tolerance) continue;
            sa += s.along, sc += s.across, saa += s.along * s.along, sac += s.along * s.across;
            from = std::min(from, s.along), to = std::max(to, s.along);
            ++count;
        }
        const double det = count * saa - sa * sa;
        if (count < 2 || det <= 0) break;
        best.slope = (count * sac - sa * sc) / det;
        best.offset = (sc - best.slope * sa) / count;
        best.from = from, best.to = to, best.inliers = count;
    }
    if (best.inliers < minInliers || std::abs(best.slope) > maxSlope) return std::nullopt;
    return best;
}

// The vertex of the parabola through (-1, l), (0, c), (1, r).
double parabolaPeak(double l, double c, double r)
{
    const double d = l - 2 * c + r;
    return d == 0 ? 0 : std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
}

constexpr double kMaxTilt = 0.18; // about 10 degrees

// A thin dark line at i of `g`, sampled with `stride`: how much darker it is than both sides.
inline float darkLine(const float* g, int i, int reach, int stride)
{
    return std::min(g[(i - reach) * stride], g[(i + reach) * stride]) - g[i * stride];
}

double floorRowAt(const std::optional<QLineF>& floor, double x, int factor, int rows)
{
    if (!floor) return rows;
    const QLineF& f = *floor;
    const double y = f.dx() == 0 ? f.y1() : f.y1() + (x * factor - f.x1()) * f.dy() / f.dx();
    return std::clamp((y + 0.5) / factor - 0.5, 0.0, double(rows));
}

// The grid's period along a profile of line strength: the autocorrelation's first strong peak,
// refined over its multiples. 0 when the profile shows no period.
double period(const std::vector<double>& profile)
{
    const int n = int(profile.size());
    if (n < 40) return 0;
    // Smoothed over about a pixel, so a period that falls between whole lags still lines up.
    std::vector<double> p(profile.size());
    for (int i = 0; i < n; ++i) {
        const double l = profile[size_t(std::max(0, i - 1))], r = profile[size_t(std::min(n - 1, i + 1))];
        p[size_t(i)] = 0.25 * l + 0.5 * profile[size_t(i)] + 0.25 * r;
    }
    const double mean = std::accumulate(p.begin(), p.end(), 0.0) / n;
    for (double& v : p)
        v -= mean;
    const int maxLag = n / 2;
    std::vector<double> ac(size_t(maxLag + 1), 0.0);
    for (int l = 0; l <= maxLag; ++l) {
        double s = 0;
        for (int i = 0; i + l < n; ++i)
            s += p[size_t(i)] * p[size_t(i + l)];
        ac[size_t(l)] = s / (n - l);
    }
    if (ac[0] <= 0) return 0;
    // Past the width of one line: after the first fall below zero.
    int start = 1;
    while (start < maxLag && ac[size_t(start)] > 0)
        ++start;
    int best = -1;
    for (int l = start + 1; l < std::min(maxLag, n / 3); ++l)
        if (ac[size_t(l)] > ac[size_t(l - 1)] && ac[size_t(l)] >= ac[size_t(l + 1)] &&
            (best < 0 || ac[size_t(l)] > ac[size_t(best)]))
            best = l;
    if (best < 0 || ac[size_t(best)] < 0.25 * ac[0]) return 0;
    // The first peak nearly as strong as the best: the best may be a multiple of the period.
    for (int l = start + 1; l < best; ++l)
        if (ac[size_t(l)] > ac[size_t(l - 1)] && ac[size_t(l)] >= ac[size_t(l + 1)] &&
            ac[size_t(l)] >= 0.6 * ac[size_t(best)] &&
            std::abs(double(best) / l - std::round(double(best) / l)) * l < 2) {
            best = l;
            break;
        }
    // Every multiple's peak, through the origin by least squares.
    double smm = 0, sml = 0;
    double guess = best;
    for (int m = 1; m * guess + 2 < maxLag; ++m) {
        int l = int(std::lround(m * guess));
        for (int i = l - 2; i <= l + 2; ++i)
            if (i > 0 && i < maxLag && ac[size_t(i)] > ac[size_t(l)]) l = i;
        if (l <= 0 || l >= maxLag) break;
        const double peak = l + parabolaPeak(ac[size_t(l - 1)], ac[size_t(l)], ac[size_t(l + 1)]);
        smm += double(m) * m, sml += m * peak;
        guess = sml / smm;
    }
    return smm > 0 ? sml / smm : 0;
}

} // namespace

// The floor's edge found on the reduced picture, settled on the full one: at columns across it, the
// steepest change of brightness near it.
std::optional<QLineF> settleFloorLine(const LineFit& coarse, const cv::Mat& full, int factor)
{
    const int reach = 2 * factor + 3;
    std::vector<Sample> samples;
    const int step = std::max(1, full.cols / 400);
    std::vector<double> column;
    const double from = toFull(coarse.from, factor), to = toFull(coarse.to, factor);
    for (int x = int(std::ceil(from)) + 1; x < int(to) - 1; x += step) {
        const double y0 = toFull(at(coarse, (x + 0.5) / factor - 0.5), factor);
        const int top = int(std::lround(y0)) - reach, bottom = int(std::lround(y0)) + reach;
        if (top < 1 || bottom + 1 >= full.rows) continue;
        column.clear();
        for (int y = top - 1; y <= bottom + 1; ++y) {
            const uchar* row = full.ptr<uchar>(y) + (x - 1) * 4;
            double v = 0;
            for (int i = 0; i < 3; ++i, row += 4)
                v += row[0] + row[1] + row[2];
            column.push_back(v / 9);
        }
        // Steepest over two rows, smoothed by the neighbouring ones.
        int best = -1;
        double steepest = 0;
        const auto slope = [&](int i) {
            return std::abs(column[size_t(i + 1)] - column[size_t(i - 1)]) +
                   0.5 * std::abs(column[size_t(i + 2)] - column[size_t(i - 2)]);
        };
        for (int i = 2; i + 2 < int(column.size()); ++i)
            if (const double s = slope(i); s > steepest) steepest = s, best = i;
        if (best < 3 || best + 3 >= int(column.size())) continue;
        double edge = best + parabolaPeak(slope(best - 1), steepest, slope(best + 1));
        // A thin dark line drawn along the edge has a second step the other way, a few rows off:
        // the edge is the line's middle.
        const auto rise = [&](int i) { return column[size_t(i + 1)] - column[size_t(i - 1)]; };
        const int side = rise(best) < 0 ? 1 : -1; // where the line's other side lies
        int other = -1;
        double strongest = 0;
        for (int i = best + 2 * side; std::abs(i - best) <= 5 && i >= 3 && i + 3 < int(column.size());
             i += side)
            if (const double s = side * rise(i); s > strongest) strongest = s, other = i;
        if (other >= 0 && strongest >= 0.25 * std::abs(rise(best)) && side * rise(other - 1) <= strongest &&
            side * rise(other + 1) <= strongest)
            edge =
                (edge + other + parabolaPeak(side * rise(other - 1), strongest, side * rise(other + 1))) / 2;
        samples.push_back({double(x), top - 1 + edge});
    }
    const auto fit = dominantLine(samples, kMaxTilt, 1.5, std::max(8, int(samples.size() / 3)));
    if (!fit) return std::nullopt;
    return QLineF(fit->from, at(*fit, fit->from), fit->to, at(*fit, fit->to));
}

std::optional<QLineF> findFloorLine(const cv::Mat& grey, int factor, const cv::Mat& full)
{
    const int rows = grey.rows, cols = grey.cols;
    const int w = 3;
    std::vector<Sample> samples;
    const int step = std::max(1, cols / 300);
    std::vector<double> column(static_cast<size_t>(rows)), sum(static_cast<size_t>(rows) + 1);
    for (int x = cols / 50 + 1; x < cols - cols / 50 - 1; x += step) {
        for (int y = 0; y < rows; ++y) {
            const float* g = grey.ptr<float>(y);
            column[size_t(y)] = (g[x - 1] + g[x] + g[x + 1]) / 3.0;
        }
        std::partial_sum(column.begin(), column.end(), sum.begin() + 1);
        // The step between the mean of w rows below and of w rows above.
        const auto stepAt = [&](int y) {
            return std::abs((sum[size_t(y + 1 + w)] - sum[size_t(y + 1)]) -
                            (sum[size_t(y)] - sum[size_t(y - w)])) /
                   w;
        };
        int best = -1;
        double strength = 0;
        for (int y = int(rows * 0.4); y < rows - w - 1; ++y)
            if (const double s = stepAt(y); s > strength) strength = s, best = y;
        if (best < 0 || strength < 12) continue;
        const double sub = best > int(rows * 0.4) && best < rows - w - 2
                               ? parabolaPeak(stepAt(best - 1), strength, stepAt(best + 1))
                               : 0;
        samples.push_back({double(x), best + sub});
    }
    const auto fit = dominantLine(samples, kMaxTilt, 1.5, std::max(8, int(samples.size() / 4)));
    if (!fit) return std::nullopt;
    if (const auto settled = settleFloorLine(*fit, full, factor)) return settled;
    return toFull(QLineF(fit->from, at(*fit, fit->from), fit->to, at(*fit, fit->to)), factor);
}

std::optional<QLineF> findPlumbLine(const cv::Mat& grey, int factor, const std::optional<QLineF>& floor)
{
    const int rows = grey.rows, cols = grey.cols;
    const int reach = 3;
    std::vector<Sample> samples;
    const int step = std::max(1, rows / 400);
    std::vector<float> line(static_cast<size_t>(cols));
    int tried = 0;
    for (int y = 1; y < rows - 1; y += step) {
        const float* above = grey.ptr<float>(y - 1);
        const float* here = grey.ptr<float>(y);
        const float* below = grey.ptr<float>(y + 1);
        for (int x = 0; x < cols; ++x)
            line[size_t(x)] = (above[x] + here[x] + below[x]) / 3.0f;
        int best = -1;
        float strength = 0;
        for (int x = std::max(reach, cols / 50); x < cols - std::max(reach, cols / 50); ++x) {
            if (y >= floorRowAt(floor, x, factor, rows) - 2) continue;
            if (const float s = darkLine(line.data(), x, reach, 1); s > strength) strength = s, best = x;
        }
        if (best < 0) continue;
        ++tried;
        if (strength < 25) continue;
        const double sub = parabolaPeak(darkLine(line.data(), best - 1, reach, 1), strength,
                                        darkLine(line.data(), best + 1, reach, 1));
        samples.push_back({double(y), best + sub});
    }
    const auto fit = dominantLine(samples, kMaxTilt, 1.5, std::max(8, tried / 6));
    if (!fit) return std::nullopt;
    return toFull(QLineF(at(*fit, fit->from), fit->from, at(*fit, fit->to), fit->to), factor);
}

double measureGridSquare(const cv::Mat& grey, int factor, const std::optional<QLineF>& floor,
                         const std::optional<QLineF>& plumb)
{
    const int rows = grey.rows, cols = grey.cols, reach = 2;
    // The grid's lines run along the references; without them, along the picture's edges.
    double down = 0; // dx/dy of the vertical lines
    if (plumb && plumb->dy() != 0)
        down = plumb->dx() / plumb->dy();
    else if (floor && floor->dx() != 0)
        down = -floor->dy() / floor->dx();
    double across = 0; // dy/dx of the horizontal lines
    if (floor && floor->dx() != 0)
        across = floor->dy() / floor->dx();
    else
        across = -down;
    const double cx = cols / 2.0, cy = rows / 2.0;
    std::vector<double> byColumn(size_t(cols), 0.0), byRow(size_t(rows), 0.0);
    const auto add = [](std::vector<double>& profile, double at, double v) {
        const int i = int(std::floor(at));
        const double f = at - i;
        if (i >= 0 && i + 1 < int(profile.size()))
            profile[size_t(i)] += v * (1 - f), profile[size_t(i + 1)] += v * f;
    };
    // Each line's contribution is capped so the plumb line and the body's outline do not outweigh
    // the grid's faint lines.
    const float cap = 40;
    for (int y = reach; y < rows - reach; ++y) {
        const float* g = grey.ptr<float>(y);
        const size_t stride = grey.step1();
        for (int x = reach; x < cols - reach; ++x) {
            if (y >= floorRowAt(floor, x, factor, rows) - 3) continue;
            const float v = std::clamp(darkLine(g, x, reach, 1), 0.0f, cap);
            if (v > 0) add(byColumn, x - down * (y - cy), v);
            const float h = std::clamp(darkLine(g + x, 0, reach, int(stride)), 0.0f, cap);
            if (h > 0) add(byRow, y - across * (x - cx), h);
        }
    }
    const double px = period(byColumn) / std::sqrt(1 + down * down);
    const double py = period(byRow) / std::sqrt(1 + across * across);
    // The squares are square. The autocorrelation may take a multiple of the period for it, when
    // the lines fall alternately on and between the reduced picture's pixels (a period of 37.5
    // pixels, say): then the shorter is the grid's.
    const double shorter = std::min(px, py), longer = std::max(px, py);
    double square = 0;
    if (shorter <= 0)
        square = longer;
    else if (longer - shorter < 0.05 * longer)
        square = (px + py) / 2;
    else if (const double times = std::round(longer / shorter);
             times >= 2 && std::abs(longer / times - shorter) < 0.02 * shorter)
        square = shorter;
    else
        square = longer;
    return square * factor;
}

} // namespace analysis
