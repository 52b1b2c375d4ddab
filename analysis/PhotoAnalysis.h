#pragma once

#include "exam/LandmarkProtocol.h"
#include "exam/PostureGeometry.h"

#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// What a posture photograph shows by itself: the floor line, the plumb line, the scale from the wall
// grid, and the adhesive markers stuck on the client, each assigned to one of the view's anatomical
// points. Coordinates are the picture's pixels with the centre of the top-left pixel at (0.5, 0.5),
// as QImage and the points of the editor have them.
namespace analysis {

// "Cor dos marcadores"
enum class MarkerColour
{
    White,
    Green,
    Orange,
    Blue,
    Automatic, // any of the four
};

struct DetectionSettings
{
    MarkerColour markerColour = MarkerColour::White;
    double gridCm = 0;  // "Tamanho do quadriculado": the wall grid's square; 0 when not set
    double pxPerCm = 0; // a scale already known (a calibration); 0 to take it from the grid
    // The markers' diameter range; applied once a scale is known.
    double minMarkerMm = 8;
    double maxMarkerMm = 30;
};

struct Marker
{
    QPointF centre;
    double diameterPx = 0;
    double confidence = 0; // 0..1: how round, complete and distinct its edge is
};

struct FoundPoint
{
    QString id; // the protocol's point identifier
    QPointF at;
    double confidence = 0; // 0..1: the marker's own and how clearly it is this point's
    int marker = -1;       // index into PhotoAnalysis::markers
};

// Below this a point is proposed as doubtful: the user is asked to confirm it.
inline constexpr double kDoubtfulBelow = 0.5;

struct PhotoAnalysis
{
    std::optional<QLineF> floor; // two ends on the edge where the feet stand
    std::optional<QLineF> plumb; // two ends on the visible line
    double pxPerCm = 0;          // 0 when neither given nor measured
    bool scaleFromGrid = false;
    QList<Marker> markers;    // every marker found, from the top of the picture down
    QList<FoundPoint> points; // in the protocol's order
    QStringList doubtful;     // identifiers of points found with a confidence below kDoubtfulBelow
    QStringList missing;      // identifiers of points no marker was assigned to

    // The references and every assigned point, as the geometry of the view takes them.
    exam::PostureInput postureInput() const;
};

// Called between stages with the percentage done; returning false cancels.
using Progress = std::function<bool(int percent)>;

// The whole analysis of one photograph of `view`. Safe to run off the interface thread (it touches
// no widget and no shared state). Returns nothing when `progress` cancelled it.
std::optional<PhotoAnalysis> analysePhotograph(const QImage& photo, const exam::ViewProtocol& view,
                                               const DetectionSettings& settings,
                                               const Progress& progress = {});

} // namespace analysis
