/*
 * Runs the stages in order: shrinking, floor and plumb lines, scale, markers, then points. The
 * lines are searched on the grey reduced copy but come back in full-resolution pixels, and the
 * scale turns the marker sizes from millimetres into pixels. Everything stays in OpenCV
 * coordinates until the results are copied out at the end. A refusal from the progress callback at
 * a checkpoint discards the work done so far.
 */
#include "analysis/PhotoAnalysisOpenCv.h"

#include "analysis/MarkerFinder.h"
#include "analysis/PointAssignment.h"
#include "analysis/Raster.h"
#include "analysis/ReferenceLines.h"

#include <cmath>

namespace analysis {

namespace {

// The search runs on a copy no larger than this across; each marker is then measured on the full
// picture.
constexpr int kSearchSize = 1600;

// A posture photograph frames about two metres: the scale to guess when none is known.
constexpr double kFramedCm = 200;

// From OpenCV's pixel centres to the picture's: the top-left pixel's centre is (0.5, 0.5).
QPointF toPicture(QPointF p)
{
    return p + QPointF(0.5, 0.5);
}

std::optional<QLineF> toPicture(const std::optional<QLineF>& l)
{
    if (!l) return std::nullopt;
    return QLineF(toPicture(l->p1()), toPicture(l->p2()));
}

} // namespace

std::optional<PhotoAnalysis> analyseWithOpenCv(const QImage& photo, const exam::ViewProtocol& view,
                                               const DetectionSettings& settings, const Progress& progress)
{
    const auto carryOn = [&progress](int percent) { return !progress || progress(percent); };
    PhotoAnalysis result;
    for (const exam::Landmark& l : view.landmarks)
        result.missing << l.id;
    // A null photo gives a result with every point missing, which callers can tell from a
    // cancelled run's empty optional.
    if (photo.isNull()) return result;
    // Named so that it outlives `full`, which points into its pixels.
    const QImage image = photo.format() == QImage::Format_RGB32 || photo.format() == QImage::Format_ARGB32
                             ? photo
                             : photo.convertToFormat(QImage::Format_RGB32);
    const cv::Mat full = bgraView(image);
    // Rounded up to keep the longer side within kSearchSize: 4000 pixels give 2.5, so 3, and a
    // copy 1333 across.
    const int factor = std::max(1, int(std::ceil(std::max(full.cols, full.rows) / double(kSearchSize))));
    const Reduced reduced = reduce(full, factor);
    if (!carryOn(10)) return std::nullopt;

    const cv::Mat grey = greyOf(reduced.bgra);
    const std::optional<QLineF> floor = findFloorLine(grey, factor, full);
    const std::optional<QLineF> plumb = findPlumbLine(grey, factor, floor);
    if (!carryOn(25)) return std::nullopt;
    if (settings.pxPerCm > 0) {
        result.pxPerCm = settings.pxPerCm;
    } else if (settings.gridCm > 0) {
        const double square = measureGridSquare(grey, factor, floor, plumb);
        if (square > 0) result.pxPerCm = square / settings.gridCm, result.scaleFromGrid = true;
    }
    if (!carryOn(35)) return std::nullopt;

    const bool known = result.pxPerCm > 0;
    const double scale = known ? result.pxPerCm : std::max(full.cols, full.rows) / kFramedCm;
    MarkerSearch search;
    search.colour = settings.markerColour;
    search.sizeKnown = known;
    // A guessed scale widens the range at both ends: with 4000 pixels over 200 cm, 20 per cm, 8 to
    // 30 mm is 16 to 60 pixels, searched as 8 to 120.
    search.minDiameterPx = settings.minMarkerMm / 10 * scale * (known ? 1 : 0.5);
    search.maxDiameterPx = settings.maxMarkerMm / 10 * scale * (known ? 1 : 2);
    bool cancelled = false;
    const QList<Marker> markers =
        findMarkers(full, reduced, search, [&] { return cancelled = !carryOn(60); });
    if (cancelled || !carryOn(85)) return std::nullopt;

    // The guessed scale serves here too, while result.pxPerCm stays 0 to report that none was
    // measured.
    const QList<FoundPoint> points = assignPoints(markers, view, {floor, plumb, scale});
    result.floor = toPicture(floor);
    result.plumb = toPicture(plumb);
    for (Marker m : markers) {
        m.centre = toPicture(m.centre);
        result.markers << m;
    }
    for (FoundPoint p : points) {
        p.at = toPicture(p.at);
        result.points << p;
        result.missing.removeOne(p.id);
        if (p.confidence < kDoubtfulBelow) result.doubtful << p.id;
    }
    if (!carryOn(100)) return std::nullopt;
    return result;
}

} // namespace analysis
