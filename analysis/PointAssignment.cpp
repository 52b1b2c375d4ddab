#include "analysis/PointAssignment.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace analysis {

namespace {

// Where each point sits on a standing adult of about 170 cm, in centimetres: across, towards the
// client's left in the frontal views and forwards in the profiles, and up from the floor. The
// client's right-side points are listed; the left ones mirror them. Only the finder uses these, to
// tell one marker from another: the person's own size is fitted to the markers.
const QHash<QString, QPointF>& bodyLayout()
{
    static const QHash<QString, QPointF> layout = [] {
        const QList<std::pair<const char*, QPointF>> right{
            // frontal views
            {"TragusDireito", {-7.5, 150}},
            {"AcromioDireito", {-19, 136}},
            {"EIASDireita", {-12, 92}},
            {"TrocanterDireito", {-17, 86}},
            {"JoelhoDireito", {-15, 48}},
            {"PatelaDireita", {-10, 49}},
            {"TuberosidadeTibialDireita", {-9.5, 42}},
            {"MaleoloLateralDireito", {-14, 7}},
            {"EscapulaDireita", {-9, 118}},
            {"CinturaDireita", {-14, 104}},
            {"BracoDireito", {-19.5, 104}},
            {"EIPSDireita", {-5, 96}},
            {"ApiceDorsoDireito", {-9, 101}},
        };
        const QList<std::pair<const char*, QPointF>> middle{
            {"Glabela", {0, 153}},
            // profiles
            {"Tragus", {1.5, 151}},
            {"C7", {-6, 142}},
            {"TuberculoMaior", {1, 133}},
            {"ApicePosterior", {-10, 122}},
            {"ApiceLordose", {-6, 104}},
            {"CristaIliaca", {-1, 99}},
            {"Trocanter", {0, 86}},
            {"Joelho", {1.5, 47}},
            {"MaleoloLateral", {-1, 7}},
            // bent forward, in profile
            {"EIPS", {-8, 96}},
            {"ApiceDorso", {14, 104}},
        };
        QHash<QString, QPointF> all;
        for (const auto& [id, at] : middle)
            all.insert(QLatin1String(id), at);
        for (const auto& [id, at] : right) {
            const QString name = QLatin1String(id);
            all.insert(name, at);
            QString left = name;
            left.replace(QLatin1String("Direito"), QLatin1String("Esquerdo"))
                .replace(QLatin1String("Direita"), QLatin1String("Esquerda"));
            all.insert(left, QPointF(-at.x(), at.y()));
        }
        return all;
    }();
    return layout;
}

// The picture's pixels turned into the body's frame: height above the floor and position across,
// both along the references when there are any.
struct BodyFrame
{
    QPointF origin;
    QPointF across{1, 0}; // unit, towards the picture's right
    QPointF up{0, -1};    // unit
    bool hasFloor = false;

    QPointF map(QPointF p) const
    {
        const QPointF d = p - origin;
        return {d.x() * across.x() + d.y() * across.y(), d.x() * up.x() + d.y() * up.y()};
    }
};

BodyFrame frameOf(const BodyReferences& refs)
{
    BodyFrame f;
    if (refs.floor && refs.floor->length() > 0) {
        QLineF l = *refs.floor;
        if (l.dx() < 0) l = QLineF(l.p2(), l.p1());
        f.across = QPointF(l.dx(), l.dy()) / l.length();
        f.up = QPointF(f.across.y(), -f.across.x());
        f.origin = l.p1();
        f.hasFloor = true;
    } else if (refs.plumb && refs.plumb->length() > 0) {
        QLineF l = *refs.plumb;
        if (l.dy() > 0) l = QLineF(l.p2(), l.p1());
        f.up = QPointF(l.dx(), l.dy()) / l.length();
        f.across = QPointF(-f.up.y(), f.up.x());
    }
    if (refs.plumb) {
        // Across is measured from the plumb line where it meets the floor's frame.
        const QPointF onPlumb = refs.plumb->p1();
        const QPointF d = onPlumb - f.origin;
        f.origin += f.across * (d.x() * f.across.x() + d.y() * f.across.y());
    }
    return f;
}

// How much worse, in the assignment's score (a point left without a marker costs 1), the best
// assignment without a pairing may be for that pairing to count as ambiguous.
constexpr double kAmbiguousWithin = 0.6;

// heights = a * layout height + h0; across (the client's way) = b * layout across + c.
struct Model
{
    double a = 1, h0 = 0, b = 1, c = 0;
    QPointF at(QPointF layout) const { return {b * layout.x() + c, a * layout.y() + h0}; }
};

struct Target
{
    int index = 0; // in the protocol
    QPointF layout;
    double gateCm = 0; // how far from its place a marker may still be this point
    exam::Side side = exam::Side::None;
};

struct Match
{
    int target = -1;
    int marker = -1;
    double cost = 0; // distance over the gate
};

struct Assignment
{
    Model model;
    std::vector<Match> matches;
    double score = 0;
};

// `forbidden` (target, marker) is left out of the pairs: to see what the next best assignment is.
Assignment assign(const std::vector<Target>& targets, const std::vector<QPointF>& seen, Model m, bool frontal,
                  bool fitHeightOffset, std::pair<int, int> forbidden = {-1, -1})
{
    Assignment out;
    for (int round = 0; round < 8; ++round) {
        std::vector<Match> pairs;
        for (size_t t = 0; t < targets.size(); ++t) {
            const QPointF expected = m.at(targets[t].layout);
            const double gate = targets[t].gateCm * m.a;
            for (size_t i = 0; i < seen.size(); ++i) {
                // Sides are the client's: across is already measured the client's way.
                if (frontal && targets[t].side == exam::Side::Right && seen[i].x() >= m.c) continue;
                if (frontal && targets[t].side == exam::Side::Left && seen[i].x() <= m.c) continue;
                if (int(t) == forbidden.first && int(i) == forbidden.second) continue;
                const QPointF d = seen[i] - expected;
                const double cost = std::hypot(d.x(), d.y()) / gate;
                if (cost < 1) pairs.push_back({int(t), int(i), cost});
            }
        }
        std::sort(pairs.begin(), pairs.end(), [](const Match& x, const Match& y) { return x.cost < y.cost; });
        std::vector<bool> targetUsed(targets.size()), markerUsed(seen.size());
        out.matches.clear();
        for (const Match& p : pairs) {
            if (targetUsed[size_t(p.target)] || markerUsed[size_t(p.marker)]) continue;
            targetUsed[size_t(p.target)] = markerUsed[size_t(p.marker)] = true;
            out.matches.push_back(p);
        }
        out.model = m;
        if (out.matches.size() < 2) break;
        // The person's size and place from the markers matched so far.
        double shh = 0, sh = 0, sth = 0, st = 0, n = 0;
        double su = 0, sut = 0, sutu = 0, sutut = 0;
        for (const Match& p : out.matches) {
            const QPointF l = targets[size_t(p.target)].layout, s = seen[size_t(p.marker)];
            shh += l.y() * s.y(), sth += l.y() * l.y(), sh += s.y(), st += l.y(), ++n;
            su += s.x(), sut += l.x(), sutu += l.x() * s.x(), sutut += l.x() * l.x();
        }
        Model next = m;
        if (fitHeightOffset) {
            const double det = n * sth - st * st;
            if (det > 0) next.a = (n * shh - st * sh) / det, next.h0 = (sh - next.a * st) / n;
        } else if (sth > 0) {
            next.a = shh / sth;
        }
        const double det = n * sutut - sut * sut;
        if (det > 9 * n * n) { // the matched points spread at least 3 cm across
            next.b = (n * sutu - sut * su) / det;
            next.c = (su - next.b * sut) / n;
        } else {
            next.c = (su - next.b * sut) / n;
        }
        next.b = std::clamp(next.b, 0.75 * next.a, 1.35 * next.a);
        if (!(next.a > 0)) break;
        const bool settled = std::abs(next.a - m.a) < 1e-3 * m.a && std::abs(next.c - m.c) < 0.05 &&
                             std::abs(next.h0 - m.h0) < 0.05;
        m = next;
        if (settled) break;
    }
    out.score = 0;
    for (const Match& p : out.matches)
        out.score += p.cost * p.cost;
    out.score += double(targets.size() - out.matches.size()) + 0.3 * double(seen.size() - out.matches.size());
    return out;
}

} // namespace

QList<FoundPoint> assignPoints(const QList<Marker>& markers, const exam::ViewProtocol& view,
                               const BodyReferences& refs)
{
    std::vector<Target> targets;
    for (int i = 0; i < view.landmarks.size(); ++i) {
        const exam::Landmark& l = view.landmarks[i];
        if (bodyLayout().contains(l.id)) targets.push_back({i, bodyLayout().value(l.id), 0, l.side});
    }
    if (targets.empty() || markers.isEmpty()) return {};
    for (Target& t : targets) {
        double nearest = 20;
        for (const Target& o : targets)
            if (&o != &t) {
                const QPointF d = o.layout - t.layout;
                nearest = std::min(nearest, std::hypot(d.x(), d.y()));
            }
        t.gateCm = std::clamp(0.6 * nearest, 3.0, 10.0);
    }
    const bool frontal = view.facing == exam::Facing::Camera || view.facing == exam::Facing::Away;
    // The client's left (frontal) or forward (profile) is the picture's right when facing the
    // camera or the picture's right.
    const double way =
        view.facing == exam::Facing::Camera || view.facing == exam::Facing::PictureRight ? 1 : -1;
    const BodyFrame frame = frameOf(refs);
    std::vector<QPointF> seen;
    for (const Marker& m : markers) {
        const QPointF b = frame.map(m.centre);
        seen.emplace_back(way * b.x(), b.y());
    }
    // A first guess of the person's size and place, then the fit from a few sizes around it.
    Model start;
    start.a = start.b = refs.pxPerCm;
    std::vector<double> across, layoutAcross, heights, layoutHeights;
    for (const QPointF& s : seen)
        across.push_back(s.x()), heights.push_back(s.y());
    for (const Target& t : targets)
        layoutAcross.push_back(t.layout.x()), layoutHeights.push_back(t.layout.y());
    const auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    start.c = median(across) - start.b * median(layoutAcross);
    if (!frame.hasFloor) start.h0 = median(heights) - start.a * median(layoutHeights);
    const auto bestWithout = [&](std::pair<int, int> forbidden) {
        std::optional<Assignment> best;
        for (const double size : {1.0, 0.92, 1.08, 0.85, 1.15}) {
            Model m = start;
            m.a *= size, m.b *= size;
            m.c = median(across) - m.b * median(layoutAcross);
            if (!frame.hasFloor) m.h0 = median(heights) - m.a * median(layoutHeights);
            Assignment a = assign(targets, seen, m, frontal, !frame.hasFloor, forbidden);
            if (!best || a.score < best->score) best = a;
        }
        return *best;
    };
    std::optional<Assignment> best = bestWithout({-1, -1});
    QList<FoundPoint> points;
    std::sort(best->matches.begin(), best->matches.end(),
              [](const Match& x, const Match& y) { return x.target < y.target; });
    for (const Match& match : best->matches) {
        const Target& t = targets[size_t(match.target)];
        const QPointF expected = best->model.at(t.layout);
        const double gate = t.gateCm * best->model.a;
        // Another marker nearly as near makes this one less certain.
        double clarity = 1;
        for (size_t i = 0; i < seen.size(); ++i) {
            if (int(i) == match.marker) continue;
            const QPointF d = seen[i] - expected;
            const double cost = std::hypot(d.x(), d.y()) / gate;
            if (cost < 1 && cost < 1.5 * match.cost + 0.15) clarity = std::min(clarity, 0.6);
        }
        // Ambiguous when the markers fit the body nearly as well without this pairing: a marker
        // missing or one too many may have shifted the others onto the wrong points.
        // A lone marker has no others to place the body by: which point it is rests on the guess.
        if (best->matches.size() < 2 ||
            bestWithout({match.target, match.marker}).score < best->score + kAmbiguousWithin)
            clarity = std::min(clarity, 0.45);
        const Marker& m = markers[match.marker];
        const double confidence = m.confidence * (1 - 0.5 * match.cost * match.cost) * clarity;
        points << FoundPoint{view.landmarks[t.index].id, m.centre, std::clamp(confidence, 0.0, 1.0),
                             match.marker};
    }
    return points;
}

} // namespace analysis
