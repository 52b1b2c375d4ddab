#pragma once

#include "exam/ExamAngles.h"
#include "workspace/ExamReports.h"

#include <QImage>

class Database;

// "Análise Angular": for each view whose points were marked, its photograph with the points, the floor
// and plumb lines and the lines of each angle drawn, and a table of the angles and of the values the
// points give, with their units. Laid out on the report platform like the other printouts.

struct AngularView
{
    QString view; // "Face Ventral"
    QImage photo; // the view's photograph; null when it has none
    exam::PostureInput posture;
};

struct AngularReportData
{
    ExamReportData client; // the title band and the footer
    QList<AngularView> views;
};

// The views of an exam that have points, in the order of an exam's photographs, each with its
// photograph decoded from the stored photo blob.
QList<AngularView> angularViews(const exam::ExamPostures& postures, const QHash<QString, QByteArray>& photos);

// The printout's data of an exam as stored. Throws AppError for an exam that does not exist.
AngularReportData readAngularReportData(Database& db, const QString& exam, const QString& webAddress);

// The photograph scaled to fit `pixels` (kept in shape, on white), with the references, the lines of
// each measured angle and the points drawn over it.
QImage drawPosture(const QImage& photo, const exam::ViewProtocol& protocol, const exam::PostureInput& posture,
                   QSize pixels);

Report prepareAngularReport(const AngularReportData& data);

namespace angularlayout {
inline constexpr QSizeF kPhotoSize{92.0, 150.0}; // mm
inline constexpr double kPrintDpi = 200.0;
// The colours of the drawing, as its legend names them.
inline constexpr QRgb kFloorColour = 0xff1a9641; // green
inline constexpr QRgb kPlumbColour = 0xff2166ac; // blue
inline constexpr QRgb kAngleColour = 0xffe66101; // orange
inline constexpr QRgb kPointColour = 0xffd7191c; // red
} // namespace angularlayout
