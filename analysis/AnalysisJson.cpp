/*
 * Builds one JSON object from a finished analysis: positions, sizes and confidences are rounded
 * and copied, and the posture values are computed here from the same analysis. Those values depend
 * on a scale, so the rest is written with or without one.
 */
#include "analysis/AnalysisJson.h"

#include "exam/PointsJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace analysis {

namespace {

// Thousandths of a pixel are finer than any fit; more digits would only be noise in the file.
double rounded(double v)
{
    // For example, 12.34567 becomes 12345.67, then 12346, then 12.346.
    return std::round(v * 1000) / 1000;
}

QJsonValue line(const std::optional<QLineF>& l)
{
    if (!l) return QJsonValue::Null;
    return QJsonArray{QJsonArray{rounded(l->x1()), rounded(l->y1())},
                      QJsonArray{rounded(l->x2()), rounded(l->y2())}};
}

} // namespace

QByteArray analysisJson(const PhotoAnalysis& analysis, const exam::ViewProtocol& view)
{
    QJsonArray markers;
    for (const Marker& m : analysis.markers)
        markers.append(QJsonArray{rounded(m.centre.x()), rounded(m.centre.y()), rounded(m.diameterPx),
                                  rounded(m.confidence)});
    // Keyed by id, so a later point with the same id would replace the earlier one.
    QJsonObject points;
    for (const FoundPoint& p : analysis.points)
        points.insert(p.id, QJsonArray{rounded(p.at.x()), rounded(p.at.y()), rounded(p.confidence)});
    // Stays an empty object, not null, when there is no scale.
    QJsonObject values;
    if (analysis.pxPerCm > 0) {
        // The same object `points` prints, made by the same code.
        const exam::PostureResult result = exam::analysePosture(view, analysis.postureInput());
        // The posture text is parsed back and its "values" member kept; toObject gives an empty
        // object if that is absent.
        values = QJsonDocument::fromJson(exam::postureResultJson(result))
                     .object()
                     .value(QLatin1String("values"))
                     .toObject();
    }
    // The scale goes out unrounded, unlike the coordinates. QJsonObject sorts its keys, so the
    // order here is not the order printed.
    const QJsonObject root{
        {QStringLiteral("scale_px_per_cm"),
         analysis.pxPerCm > 0 ? QJsonValue(analysis.pxPerCm) : QJsonValue()},
        {QStringLiteral("floor"), line(analysis.floor)},
        {QStringLiteral("plumb"), line(analysis.plumb)},
        {QStringLiteral("markers"), markers},
        {QStringLiteral("points"), points},
        {QStringLiteral("values"), values},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace analysis
