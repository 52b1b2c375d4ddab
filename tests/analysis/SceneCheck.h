#pragma once

#include "analysis/PhotoAnalysis.h"
#include "tools/demo/PosturePhotograph.h"

#include <QBuffer>
#include <cmath>

// A rendered posture photograph taken through JPEG as a camera writes it, and what the analysis found
// on it measured against the truth it was drawn from.
namespace scene {

inline QByteArray jpegOf(const QImage& image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A photograph of a clinic's setting rather than the demonstration's drawing: a wall a little
// darker than the markers, foam balls with a highlight, shine and jewellery on the client, and the
// camera's blur, noise and light falling off towards the floor.
inline demo::Scene camera(double pxPerCm)
{
    demo::Scene s = demo::Scene::framed(pxPerCm);
    s.demonstrationMarkers = false;
    s.wall = QColor(196, 199, 203);
    s.markerCm = 2.0;
    s.highlight = true;
    s.accessories = true;
    s.blurPx = 1.0;
    s.noise = 3;
    s.falloff = 0.25;
    return s;
}

// Signed distance of `p` from the infinite line through `l`.
inline double offLine(QPointF p, const QLineF& l)
{
    return ((p.x() - l.x1()) * l.dy() - (p.y() - l.y1()) * l.dx()) / l.length();
}

struct Centres
{
    int matched = 0;
    int invented = 0; // markers found where none was drawn
    double mean = 0, worst = 0;
};

// Each marker found paired with the drawn one it lies on (within a radius).
inline Centres compareCentres(const analysis::PhotoAnalysis& found, const demo::PosturePhotograph& truth)
{
    Centres c;
    double sum = 0;
    for (const analysis::Marker& m : found.markers) {
        double nearest = 1e300;
        for (const QPointF& t : truth.truth.points)
            nearest = std::min(nearest, std::hypot(m.centre.x() - t.x(), m.centre.y() - t.y()));
        if (nearest > truth.markerDiameterPx / 2) {
            ++c.invented;
            continue;
        }
        ++c.matched;
        sum += nearest;
        c.worst = std::max(c.worst, nearest);
    }
    c.mean = c.matched ? sum / c.matched : 0;
    return c;
}

} // namespace scene
