#include "analysis/MarkerFinder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace analysis {

namespace {

// How much a pixel looks like a marker of that colour: high on the marker, low around it. White
// is the darkest of the three colours, less what saturation it has, so skin and the wall's tint
// stay below a white ball.
inline float markerness(MarkerColour colour, float b, float g, float r)
{
    switch (colour) {
    case MarkerColour::White: {
        const float lo = std::min({b, g, r}), hi = std::max({b, g, r});
        return lo - 0.5f * (hi - lo);
    }
    case MarkerColour::Green:
        return g - std::max(r, b);
    case MarkerColour::Blue:
        return b - std::max(r, g);
    case MarkerColour::Orange:
        return 2 * std::min(r - g, g - b);
    case MarkerColour::Automatic:
        break;
    }
    return 0;
}

cv::Mat channel(const cv::Mat& bgra, MarkerColour colour)
{
    cv::Mat out(bgra.size(), CV_32F);
    for (int y = 0; y < bgra.rows; ++y) {
        const uchar* in = bgra.ptr<uchar>(y);
        float* o = out.ptr<float>(y);
        for (int x = 0; x < bgra.cols; ++x, in += 4)
            o[x] = std::max(0.0f, markerness(colour, in[0], in[1], in[2]));
    }
    return out;
}

// How far above its surroundings a marker must stand, in grey levels of its channel.
float contrastNeeded(MarkerColour colour)
{
    return colour == MarkerColour::White ? 18 : 30;
}

int odd(double v)
{
    return std::max(1, int(v)) | 1;
}

struct Candidate
{
    QPointF centre; // full resolution
    double radius = 0;
    float strength = 0;
};

// Peaks of the marker channel above what is left of it when everything of a marker's size is taken
// away (a morphological top-hat), with the radius where each falls to half.
std::vector<Candidate> candidates(const Reduced& reduced, MarkerColour colour, const MarkerSearch& search)
{
    const int k = reduced.factor;
    const cv::Mat ch = channel(reduced.bgra, colour);
    const double minD = search.minDiameterPx / k, maxD = search.maxDiameterPx / k;
    cv::Mat top, level;
    const int size = odd(1.4 * maxD + 3);
    cv::morphologyEx(ch, top, cv::MORPH_TOPHAT, cv::getStructuringElement(cv::MORPH_RECT, {size, size}));
    const int smooth = odd(minD * 0.4);
    if (smooth > 1) cv::blur(top, top, {smooth, smooth});
    if (smooth > 1)
        cv::blur(ch, level, {smooth, smooth});
    else
        level = ch;
    cv::Mat peaks;
    // Two markers are at least a diameter apart.
    const int window = std::max(3, odd(minD));
    cv::dilate(top, peaks, cv::getStructuringElement(cv::MORPH_RECT, {window, window}));
    const float need = contrastNeeded(colour);
    std::vector<Candidate> found;
    const int border = 2;
    for (int y = border; y < top.rows - border; ++y) {
        const float* t = top.ptr<float>(y);
        const float* p = peaks.ptr<float>(y);
        for (int x = border; x < top.cols - border; ++x) {
            if (t[x] < need || t[x] < p[x]) continue;
            // Where the peak falls to half along eight directions from (cx, cy).
            const float half = 0.5f * t[x];
            const auto reachFrom = [&](double cx, double cy) {
                std::array<double, 8> reach{};
                for (int d = 0; d < 8; ++d) {
                    const double a = d * CV_PI / 4, dx = std::cos(a), dy = std::sin(a);
                    double r = 0;
                    for (; r < maxD; r += 0.5) {
                        const int sx = int(std::lround(cx + r * dx)), sy = int(std::lround(cy + r * dy));
                        if (sx < 0 || sy < 0 || sx >= top.cols || sy >= top.rows ||
                            top.at<float>(sy, sx) < half)
                            break;
                    }
                    reach[size_t(d)] = r;
                }
                return reach;
            };
            // Darker all round, a little way out: not a patch of wall between grid lines, nor a gap
            // between arm and trunk. An outlined marker on a wall as light as itself stands out by
            // its outline alone: darker just outside its reach, all round.
            const float centre = level.at<float>(y, x);
            const auto standsOut = [&](double cx, double cy, double radius) {
                if (radius > 0.65 * maxD || radius < 0.25 * minD) return false;
                int darker = 0, outlined = 0, ring = 0;
                for (int d = 0; d < 16; ++d) {
                    const double a = d * CV_PI / 8, dx = std::cos(a), dy = std::sin(a);
                    const auto at = [&](double t, float& v) {
                        const int sx = int(std::lround(cx + t * dx)), sy = int(std::lround(cy + t * dy));
                        if (sx < 0 || sy < 0 || sx >= top.cols || sy >= top.rows) return false;
                        v = level.at<float>(sy, sx);
                        return true;
                    };
                    float v = 0;
                    if (!at(1.7 * radius + 1.5, v)) continue;
                    ++ring;
                    darker += v < centre - need;
                    bool rim = false;
                    for (double t = 0.7 * radius; !rim && t <= radius + 2; t += 0.5)
                        rim = at(t, v) && v < centre - need;
                    outlined += rim;
                }
                return ring >= 12 && (darker >= ring - 4 || outlined >= ring - 1);
            };
            // A highlight draws the peak off the centre: half of each chord through it is then the
            // radius, and the chords' middles move it back. On one side a marker may border
            // something nearly as bright, the wall beside an arm: then the reaches that stop soon
            // tell the radius.
            const std::array<double, 8> reach = reachFrom(x, y);
            std::array<double, 4> chord{};
            for (size_t d = 0; d < 4; ++d)
                chord[d] = (reach[d] + reach[d + 4]) / 2;
            std::sort(chord.begin(), chord.end());
            double cx = x, cy = y, radius = chord[1];
            for (int d = 0; d < 4; ++d) {
                const double r1 = reach[size_t(d)], r2 = reach[size_t(d + 4)];
                if (r1 > 2.5 * radius + 1 || r2 > 2.5 * radius + 1) continue;
                const double a = d * CV_PI / 4;
                cx += 0.25 * (r1 - r2) * std::cos(a), cy += 0.25 * (r1 - r2) * std::sin(a);
            }
            if (standsOut(cx, cy, radius))
                found.push_back({toFull(QPointF(cx, cy), k), (radius + 0.5) * k, t[x]});
            std::array<double, 8> sorted = reach;
            std::sort(sorted.begin(), sorted.end());
            if (sorted[2] < 0.8 * radius && standsOut(x, y, sorted[2]))
                found.push_back({toFull(QPointF(x, y), k), (sorted[2] + 0.5) * k, t[x]});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
    if (found.size() > 300) found.resize(300);
    return found;
}

// The channel around a point of the full picture, lightly smoothed against sensor noise.
struct Patch
{
    cv::Mat values;
    double x0 = 0, y0 = 0;

    // Bilinear; false outside.
    bool sample(double x, double y, float& v) const
    {
        x -= x0, y -= y0;
        const int ix = int(std::floor(x)), iy = int(std::floor(y));
        if (ix < 0 || iy < 0 || ix + 1 >= values.cols || iy + 1 >= values.rows) return false;
        const float fx = float(x - ix), fy = float(y - iy);
        const float* a = values.ptr<float>(iy) + ix;
        const float* b = values.ptr<float>(iy + 1) + ix;
        v = (a[0] * (1 - fx) + a[1] * fx) * (1 - fy) + (b[0] * (1 - fx) + b[1] * fx) * fy;
        return true;
    }

    // Whether rays from `centre` out to `reach` stay on it, clear of its smoothed border.
    bool holds(QPointF centre, double reach) const
    {
        const double margin = reach + 3;
        return centre.x() - margin >= x0 && centre.y() - margin >= y0 &&
               centre.x() + margin <= x0 + values.cols - 1 && centre.y() + margin <= y0 + values.rows - 1;
    }
};

// JPEG's own luminance, the one part of the pixels it keeps at full resolution.
cv::Mat luminance(const cv::Mat& bgra)
{
    cv::Mat out(bgra.size(), CV_32F);
    for (int y = 0; y < bgra.rows; ++y) {
        const uchar* in = bgra.ptr<uchar>(y);
        float* o = out.ptr<float>(y);
        for (int x = 0; x < bgra.cols; ++x, in += 4)
            o[x] = 0.114f * in[0] + 0.587f * in[1] + 0.299f * in[2];
    }
    return out;
}

// `values` of the picture around `centre`: the marker channel of `colour`, or the luminance.
enum class Values
{
    Colour,
    Luminance
};

Patch patch(const cv::Mat& full, Values values, MarkerColour colour, QPointF centre, double half,
            double sigma = 1.0)
{
    const cv::Rect wanted(int(std::floor(centre.x() - half)), int(std::floor(centre.y() - half)),
                          int(std::ceil(2 * half)) + 1, int(std::ceil(2 * half)) + 1);
    const cv::Rect area = wanted & cv::Rect(0, 0, full.cols, full.rows);
    Patch p;
    if (area.width < 4 || area.height < 4) return p;
    p.values = values == Values::Colour ? channel(full(area), colour) : luminance(full(area));
    cv::GaussianBlur(p.values, p.values, cv::Size(), sigma);
    p.x0 = area.x, p.y0 = area.y;
    return p;
}

struct Circle
{
    double x = 0, y = 0, r = 0;
};

// Least squares circle: the algebraic fit, then the geometric one from there.
std::optional<Circle> fitCircle(const std::vector<QPointF>& pts)
{
    if (pts.size() < 5) return std::nullopt;
    cv::Matx33d a = cv::Matx33d::zeros();
    cv::Vec3d b(0, 0, 0);
    for (const QPointF& p : pts) {
        const cv::Vec3d row(p.x(), p.y(), 1);
        const double z = -(p.x() * p.x() + p.y() * p.y());
        a += row * row.t();
        b += row * z;
    }
    cv::Vec3d s;
    if (!cv::solve(a, b, s, cv::DECOMP_SVD)) return std::nullopt;
    Circle c{-s[0] / 2, -s[1] / 2, 0};
    const double rr = c.x * c.x + c.y * c.y - s[2];
    if (!(rr > 0)) return std::nullopt;
    c.r = std::sqrt(rr);
    for (int it = 0; it < 6; ++it) {
        cv::Matx33d jtj = cv::Matx33d::zeros();
        cv::Vec3d jtr(0, 0, 0);
        for (const QPointF& p : pts) {
            const double dx = p.x() - c.x, dy = p.y() - c.y, d = std::hypot(dx, dy);
            if (d == 0) continue;
            const cv::Vec3d j(-dx / d, -dy / d, -1);
            jtj += j * j.t();
            jtr += j * (d - c.r);
        }
        cv::Vec3d step;
        if (!cv::solve(jtj, -jtr, step, cv::DECOMP_SVD)) break;
        c.x += step[0], c.y += step[1], c.r += step[2];
        if (std::abs(step[0]) + std::abs(step[1]) + std::abs(step[2]) < 1e-4) break;
    }
    if (!(c.r > 0)) return std::nullopt;
    return c;
}

struct EdgeFit
{
    Circle circle;
    double coverage = 0; // share of the rays whose edge lies on the circle
    double rms = 0;      // of those edges from the circle, pixels
    double contrast = 0; // inside less outside, median over the rays
    double weakest = 0;  // the same, where it is least but for a few rays
    double score = 0;
};

// Along the ray from `centre`, where the values fall fastest between `lo` and `hi` (rise fastest
// when `falling` is false), to a fraction of a pixel; nothing when the steepest step is below
// `minFall` per pixel, or, when `within`, when it is steepest at an end of the range: the step then
// lies outside it, and what is inside is its flank.
std::optional<QPointF> edgeOnRay(const Patch& p, QPointF centre, double angle, double lo, double hi,
                                 double minFall, bool falling = true, bool within = false)
{
    const double dx = std::cos(angle), dy = std::sin(angle), t0 = std::max(0.0, lo - 1.0);
    thread_local std::vector<double> profile;
    profile.clear();
    for (double t = t0; t <= hi + 1.0; t += 0.5) {
        float v = 0;
        if (!p.sample(centre.x() + t * dx, centre.y() + t * dy, v)) return std::nullopt;
        profile.push_back(falling ? v : -v);
    }
    if (profile.size() < 5) return std::nullopt;
    int best = -1, first = -1, last = -1;
    double fall = 0;
    const auto slope = [&](int j) { return profile[size_t(j + 1)] - profile[size_t(j - 1)]; };
    for (int j = 1; j + 1 < int(profile.size()); ++j) {
        const double t = t0 + 0.5 * j;
        if (t < lo || t > hi) continue;
        if (first < 0) first = j;
        last = j;
        if (const double s = -slope(j); s > fall) fall = s, best = j;
    }
    if ((within && (best <= first || best >= last)) || best < 2 || best + 2 >= int(profile.size()) ||
        fall < minFall)
        return std::nullopt;
    const double l = -slope(best - 1), r = -slope(best + 1), d = l - 2 * fall + r;
    const double sub = d == 0 ? 0 : std::clamp(0.5 * (l - r) / d, -0.5, 0.5);
    const double t = t0 + 0.5 * (best + sub);
    return centre + QPointF(t * dx, t * dy);
}

// The circle through `edges`, found on `rays` rays, leaving out the ones that belong to something
// else; the contrast is left to the caller.
std::optional<EdgeFit> circleThrough(const std::vector<QPointF>& edges, int rays, double minShare,
                                     double tolerance = 0.4)
{
    if (double(edges.size()) < minShare * rays || edges.size() < 5) return std::nullopt;
    std::vector<QPointF> kept = edges;
    std::optional<Circle> c;
    std::vector<double> residual;
    for (int round = 0; round < 3; ++round) {
        c = fitCircle(kept);
        if (!c) return std::nullopt;
        residual.clear();
        for (const QPointF& e : edges)
            residual.push_back(std::abs(std::hypot(e.x() - c->x, e.y() - c->y) - c->r));
        std::vector<double> sorted = residual;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double limit = std::max(tolerance, 2.5 * 1.4826 * sorted[sorted.size() / 2]);
        kept.clear();
        for (size_t i = 0; i < edges.size(); ++i)
            if (residual[i] <= limit) kept.push_back(edges[i]);
    }
    c = fitCircle(kept);
    if (!c) return std::nullopt;
    EdgeFit f;
    f.circle = *c;
    double sq = 0;
    for (const QPointF& e : kept) {
        const double d = std::hypot(e.x() - c->x, e.y() - c->y) - c->r;
        sq += d * d;
    }
    f.rms = std::sqrt(sq / double(kept.size()));
    f.coverage = double(kept.size()) / rays;
    return f;
}

int raysFor(double radius)
{
    return std::clamp(int(2 * CV_PI * radius / 1.5), 32, 128);
}

// Along rays from `centre`, where the channel falls fastest between `lo` and `hi`; the circle
// through those edges.
std::optional<EdgeFit> fitEdge(const Patch& p, QPointF centre, double lo, double hi, float need)
{
    const int rays = raysFor(hi);
    std::vector<QPointF> edges;
    for (int i = 0; i < rays; ++i)
        // A fall of at least a third of the contrast over the smoothed edge's width.
        if (const auto e = edgeOnRay(p, centre, 2 * CV_PI * i / rays, lo, hi, need / 6.0))
            edges.push_back(*e);
    std::optional<EdgeFit> f = circleThrough(edges, rays, 0.6);
    if (!f) return std::nullopt;
    const Circle& c = f->circle;
    // The weakest side is also looked at a little further out: past a thin line the marker may
    // be no more than a patch of the wall.
    std::vector<double> steps, beyond;
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * CV_PI * i / 32, dx = std::cos(a), dy = std::sin(a);
        float in = 0, out = 0, far = 0;
        if (p.sample(c.x + 0.5 * c.r * dx, c.y + 0.5 * c.r * dy, in) &&
            p.sample(c.x + (c.r + 2.5) * dx, c.y + (c.r + 2.5) * dy, out)) {
            steps.push_back(in - out);
            const double t = 1.3 * c.r + 5;
            beyond.push_back(in - (p.sample(c.x + t * dx, c.y + t * dy, far) ? std::max(out, far) : out));
        }
    }
    if (steps.size() < 16) return std::nullopt;
    std::sort(steps.begin(), steps.end());
    std::sort(beyond.begin(), beyond.end());
    f->contrast = steps[steps.size() / 2];
    f->weakest = beyond[beyond.size() / 5];
    f->score = f->coverage * f->coverage * std::clamp(1 - f->rms / (0.1 * c.r + 1.0), 0.0, 1.0) *
               std::min(1.0, f->contrast / (2.5 * need));
    return f;
}

// The circle along the middle of a thin outline all round the marker, darker than its inside,
// whatever lies outside: a drawn marker's rim against a wall as light as the marker itself, on skin
// or on shorts darker than the rim. On each ray the outline is the band between the marker's edge
// and the next step out. Nothing when most rays show no such band (a plain ball).
std::optional<EdgeFit> fitRim(const Patch& luma, QPointF centre, double lo, double hi, float need)
{
    const int rays = raysFor(hi);
    const double widest = 0.35 * hi + 2;
    std::vector<QPointF> edges;
    std::vector<double> depths, bands, widths;
    std::vector<std::pair<double, double>> merged; // where the marker's step lies, and the ray's angle
    std::vector<double> profile;
    const double t0 = std::max(0.0, lo - 1.5);
    // Where the slope at `j` peaks, to a fraction of a step.
    const auto peak = [&profile](int j, double sign) {
        const auto slope = [&](int k) { return sign * (profile[size_t(k + 1)] - profile[size_t(k - 1)]); };
        const double l = slope(j - 1), m = slope(j), r = slope(j + 1), d = l - 2 * m + r;
        return j + (d >= 0 ? 0 : std::clamp(0.5 * (l - r) / d, -0.5, 0.5));
    };
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * CV_PI * i / rays, dx = std::cos(a), dy = std::sin(a);
        profile.clear();
        bool inside = true;
        for (double t = t0; inside && t <= hi + widest + 2; t += 0.5) {
            float v = 0;
            inside = luma.sample(centre.x() + t * dx, centre.y() + t * dy, v);
            profile.push_back(v);
        }
        if (!inside) continue;
        const int n = int(profile.size());
        const auto index = [t0](double t) { return int(std::lround((t - t0) / 0.5)); };
        // The marker's edge: the steepest fall in the range.
        int in = -1;
        for (int j = std::max(2, index(lo)); j <= std::min(n - 3, index(hi)); ++j)
            if (in < 0 || profile[size_t(j + 1)] - profile[size_t(j - 1)] <
                              profile[size_t(in + 1)] - profile[size_t(in - 1)])
                in = j;
        if (in < 0 || profile[size_t(in - 1)] - profile[size_t(in + 1)] < need / 3.0) continue;
        // The outline's far side: the first marked step either way a little further out, not a
        // steeper one beyond it (a grid line along the rim).
        const auto step = [&profile](int j) {
            return std::abs(profile[size_t(j + 1)] - profile[size_t(j - 1)]);
        };
        const double least = std::max(need / 3.0, 0.15 * (profile[size_t(in - 1)] - profile[size_t(in + 1)]));
        const int last = std::min(n - 3, in + int(2 * widest));
        int out = -1, j = in + 1;
        while (j < last && step(j + 1) < step(j)) // off the marker's own step first
            ++j;
        for (; out < 0 && j <= last; ++j)
            if (step(j) >= least && step(j) >= step(j + 1) && step(j) >= step(j - 1)) out = j;
        if (out < 0) {
            // On something darker than the rim, too thin to show apart: its middle is half the
            // rim's width out, once the other rays tell that width.
            if (profile[size_t(last)] < profile[size_t(in + 1)] - need)
                merged.emplace_back(t0 + 0.5 * peak(in, -1), a);
            continue;
        }
        // Inside, band and outside, each a little way from the two steps.
        const auto at = [&](int j) { return profile[size_t(std::clamp(j, 0, n - 1))]; };
        const double before = *std::max_element(profile.begin(), profile.begin() + in);
        double band = *std::min_element(profile.begin() + in, profile.begin() + out + 1);
        const double after = at(out + 3);
        const bool rising = profile[size_t(out + 1)] > profile[size_t(out - 1)];
        if (before - band < need || std::abs(after - band) < need / 2 || (!rising && after > band)) continue;
        const double t = t0 + 0.5 * (peak(in, -1) + peak(out, rising ? 1 : -1)) / 2;
        edges.push_back(centre + QPointF(t * dx, t * dy));
        depths.push_back(before - band);
        bands.push_back(band);
        widths.push_back(rising ? 0.5 * (peak(out, 1) - peak(in, -1)) : -1);
    }
    // Where the marker touches something much darker than its rim (the plumb line), the band found
    // is that instead.
    int occluded = 0;
    if (bands.size() >= 5) {
        std::vector<double> sorted = bands;
        std::nth_element(sorted.begin(), sorted.begin() + long(sorted.size() / 2), sorted.end());
        const double typical = sorted[sorted.size() / 2];
        for (size_t i = bands.size(); i-- > 0;)
            if (std::abs(bands[i] - typical) > 2 * need) {
                ++occluded;
                edges.erase(edges.begin() + long(i));
                depths.erase(depths.begin() + long(i));
                widths.erase(widths.begin() + long(i));
            }
    }
    // Only a dip, darker than both sides, shows a rim, and on enough of the rays: a band darker
    // outside may be the marker's own shading between a highlight and its edge, and a sliver of
    // dark skin between a plain ball and the wall is a dip on a few rays.
    // Those dips must themselves lie on a circle about here (not along the plumb line) before the
    // rays where the rim does not show apart are given its width.
    std::vector<QPointF> dips;
    for (size_t i = 0; i < edges.size(); ++i)
        if (widths[i] >= 0) dips.push_back(edges[i]);
    std::erase_if(widths, [](double w) { return w < 0; });
    if (double(dips.size()) >= std::max(8.0, 0.25 * rays)) {
        const std::optional<EdgeFit> rim = circleThrough(dips, rays, 0.25, std::max(0.4, 0.03 * hi + 0.2));
        if (rim && rim->coverage >= 0.2 && rim->circle.r >= lo && rim->circle.r <= hi &&
            std::hypot(rim->circle.x - centre.x(), rim->circle.y - centre.y()) < 0.3 * rim->circle.r &&
            rim->rms <= 0.05 * rim->circle.r + 0.3) {
            std::nth_element(widths.begin(), widths.begin() + long(widths.size() / 2), widths.end());
            const double half = widths[widths.size() / 2] / 2;
            for (const auto& [t, a] : merged)
                edges.push_back(centre + QPointF((t + half) * std::cos(a), (t + half) * std::sin(a)));
        }
    }
    // The middle of a band a few pixels wide is found less sharply than a single step.
    std::optional<EdgeFit> f = circleThrough(edges, rays, 0.5, std::max(0.4, 0.03 * hi + 0.2));
    if (!f) return std::nullopt;
    // A rim is thin: even where the pixels show it plainly, smoothing leaves it shallow. Where it
    // passes under the plumb line it is hidden, not missing.
    std::nth_element(depths.begin(), depths.begin() + long(depths.size() / 2), depths.end());
    f->contrast = depths[depths.size() / 2];
    const double seen = std::min(1.0, f->coverage + double(occluded) / rays);
    f->score = seen * seen * std::clamp(1 - f->rms / (0.1 * f->circle.r + 1.0), 0.0, 1.0) *
               std::min(1.0, f->contrast / (1.2 * need));
    return f;
}

// How far inside and outside the colours' circle the luminance's edge may lie: the colours' edge is
// drawn inwards by about a pixel. Not much further out, where a grid line or an outline running
// along the marker would make a second, stronger step.
constexpr double kLuminanceInside = 2.0, kLuminanceOutside = 2.5;

// A luminance step smaller than this, in grey levels, does not place an edge.
constexpr float kLuminanceStep = 14;

// A coloured marker's edge again, on the luminance: JPEG keeps the colours at half the resolution,
// and the colour channel is not linear in the pixels, so its edge comes out blurred and drawn
// inwards. The luminance keeps every pixel. Its step may go either way (a green ball is darker than
// the wall and lighter than dark skin), so each ray takes the way of the marker's own luminance
// against what lies just outside it there; rays where the two are alike give no edge.
std::optional<EdgeFit> fitEdgeOnLuminance(const Patch& luma, const Circle& around)
{
    const QPointF centre(around.x, around.y);
    const double r = around.r;
    std::vector<float> inside;
    for (int i = 0; i < 32; ++i) {
        const double a = 2 * CV_PI * i / 32;
        float v = 0;
        if (luma.sample(around.x + 0.5 * r * std::cos(a), around.y + 0.5 * r * std::sin(a), v))
            inside.push_back(v);
    }
    if (inside.size() < 16) return std::nullopt;
    // The median leaves out a highlight.
    std::nth_element(inside.begin(), inside.begin() + long(inside.size() / 2), inside.end());
    const float own = inside[inside.size() / 2];
    const int rays = raysFor(r);
    std::vector<QPointF> edges;
    for (int i = 0; i < rays; ++i) {
        const double a = 2 * CV_PI * i / rays;
        float out = 0;
        if (!luma.sample(around.x + (r + 2.5) * std::cos(a), around.y + (r + 2.5) * std::sin(a), out))
            continue;
        const float step = own - out;
        if (std::abs(step) < kLuminanceStep) continue;
        if (const auto e = edgeOnRay(luma, centre, a, r - kLuminanceInside, r + kLuminanceOutside,
                                     std::abs(step) / 6.0, step > 0, true))
            edges.push_back(*e);
    }
    // Where the luminance tells the marker from its surroundings on too little of its edge, the
    // colours' fit stands.
    std::optional<EdgeFit> f = circleThrough(edges, rays, 0.5);
    if (!f || f->coverage < 0.5 || f->rms > 0.06 * r + 0.4) return std::nullopt;
    if (std::hypot(f->circle.x - around.x, f->circle.y - around.y) > kLuminanceOutside ||
        std::abs(f->circle.r - r) > kLuminanceOutside)
        return std::nullopt;
    return f;
}

struct Found
{
    Marker marker;
    double score = 0;
};

// The candidate measured on the full picture: from its first radius and from a third larger and
// smaller, each fit redone around what it found; the best that looks like a marker.
std::optional<Found> measure(const cv::Mat& full, MarkerColour colour, const Candidate& c,
                             const MarkerSearch& search)
{
    const double rMin = search.minDiameterPx / 2, rMax = search.maxDiameterPx / 2;
    const float need = contrastNeeded(colour);
    const Patch p = patch(full, Values::Colour, colour, c.centre, std::min(rMax, c.radius * 1.35) * 1.6 + 6);
    if (p.values.empty()) return std::nullopt;
    const auto refit = [need](const Patch& on, std::optional<EdgeFit> f) {
        for (int again = 0; f && again < 2; ++again) {
            const Circle k = f->circle;
            f = fitEdge(on, QPointF(k.x, k.y), 0.7 * k.r, 1.3 * k.r, need);
        }
        return f;
    };
    std::optional<EdgeFit> best;
    for (const double guess : {c.radius, c.radius * 1.35, c.radius / 1.35}) {
        const double r0 = std::clamp(guess, rMin * 0.8, rMax * 1.1);
        const std::optional<EdgeFit> f = refit(p, fitEdge(p, c.centre, 0.55 * r0, 1.45 * r0, need));
        if (f && (!best || f->score > best->score)) best = f;
        if (best && best->score > 0.6) break;
    }
    // An outlined marker: its rim is its edge, wherever the colours' step inside it lies.
    if (colour == MarkerColour::White) {
        const QPointF from = best ? QPointF(best->circle.x, best->circle.y) : c.centre;
        const double r0 = std::clamp(best ? best->circle.r * 1.1 : c.radius, rMin * 0.8, rMax * 1.1);
        // A thin rim is only a pixel wide: smoothed as much as the edges, its dip would spread.
        const Patch luma = patch(full, Values::Luminance, colour, from, 2.2 * r0 + 8, 0.6);
        std::optional<EdgeFit> rim = fitRim(luma, from, 0.55 * r0, 1.45 * r0, need);
        for (int again = 0; rim && again < 2; ++again) {
            const Circle k = rim->circle;
            rim = fitRim(luma, QPointF(k.x, k.y), 0.75 * k.r, 1.25 * k.r, need);
        }
        // Half of it is enough where the rest lies on something darker than the rim, as long as
        // that half is closely round.
        const auto closelyRound = [](const EdgeFit& f) {
            return f.coverage >= 0.7 ? f.rms <= 0.05 * f.circle.r + 0.3
                                     : f.coverage >= 0.5 && f.rms <= 0.02 * f.circle.r + 0.2;
        };
        if (rim && closelyRound(*rim)) {
            const Circle& k = rim->circle;
            if (k.r < rMin || k.r > rMax || std::hypot(k.x - c.centre.x(), k.y - c.centre.y()) >= k.r)
                return std::nullopt;
            return Found{{QPointF(k.x, k.y), 2 * k.r, std::clamp(rim->score, 0.0, 1.0)}, rim->score};
        }
    }
    if (!best) return std::nullopt;
    // A candidate off its marker's centre, where the marker borders something nearly as strong in
    // its channel, may leave the far side of the edge outside the patch cut around it: the rays
    // there found nothing, and the marker came out doubtful. It is measured again where it is.
    if (const Circle k = best->circle; !p.holds(QPointF(k.x, k.y), 1.3 * k.r + 1)) {
        const Patch around = patch(full, Values::Colour, colour, QPointF(k.x, k.y), 1.3 * k.r + 6);
        if (const auto f = refit(around, best); f && f->score > best->score) best = f;
    }
    const Circle& k = best->circle;
    // A patch of wall between grid lines and the body stands out on some sides only, and is less
    // round than a marker.
    const bool marker = best->coverage >= 0.7 && best->rms <= 0.04 * k.r + 0.25 && best->contrast >= need &&
                        best->weakest >= need / 2 && k.r >= rMin && k.r <= rMax &&
                        std::hypot(k.x - c.centre.x(), k.y - c.centre.y()) < k.r;
    if (!marker) return std::nullopt;
    Circle at = k;
    if (colour != MarkerColour::White) {
        const Patch luma =
            patch(full, Values::Luminance, colour, QPointF(k.x, k.y), k.r + kLuminanceOutside + 6);
        if (const auto onLuminance = fitEdgeOnLuminance(luma, k)) at = onLuminance->circle;
    }
    return Found{{QPointF(at.x, at.y), 2 * at.r, std::clamp(best->score, 0.0, 1.0)}, best->score};
}

} // namespace

QList<Marker> findMarkers(const cv::Mat& fullBgra, const Reduced& reduced, const MarkerSearch& search,
                          const std::function<bool()>& cancelled)
{
    std::vector<MarkerColour> colours{search.colour};
    if (search.colour == MarkerColour::Automatic)
        colours = {MarkerColour::White, MarkerColour::Green, MarkerColour::Orange, MarkerColour::Blue};
    std::vector<Found> found;
    for (const MarkerColour colour : colours) {
        int done = 0;
        for (const Candidate& c : candidates(reduced, colour, search)) {
            if (++done % 32 == 0 && cancelled && cancelled()) return {};
            // A peak on a marker already measured is that marker again.
            const bool known = std::any_of(found.begin(), found.end(), [&c](const Found& f) {
                const QPointF d = f.marker.centre - c.centre;
                return std::hypot(d.x(), d.y()) < f.marker.diameterPx / 2;
            });
            if (known) continue;
            if (auto f = measure(fullBgra, colour, c, search)) found.push_back(*f);
        }
    }
    // Two fits of one marker: the better stays.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.score > b.score; });
    std::vector<Found> unique;
    for (const Found& f : found) {
        const bool twice = std::any_of(unique.begin(), unique.end(), [&f](const Found& u) {
            const QPointF d = u.marker.centre - f.marker.centre;
            return std::hypot(d.x(), d.y()) < 0.7 * std::max(u.marker.diameterPx, f.marker.diameterPx);
        });
        if (!twice) unique.push_back(f);
    }
    // One set of markers is of one size: what is much smaller or larger than most is something else.
    if (unique.size() >= 3) {
        std::vector<double> d;
        for (const Found& f : unique)
            d.push_back(f.marker.diameterPx);
        std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
        const double median = d[d.size() / 2];
        std::erase_if(unique, [median](const Found& f) {
            return f.marker.diameterPx < 0.72 * median || f.marker.diameterPx > 1.4 * median;
        });
    }
    QList<Marker> markers;
    for (const Found& f : unique)
        markers << f.marker;
    std::sort(markers.begin(), markers.end(), [](const Marker& a, const Marker& b) {
        return a.centre.y() != b.centre.y() ? a.centre.y() < b.centre.y() : a.centre.x() < b.centre.x();
    });
    return markers;
}

} // namespace analysis
