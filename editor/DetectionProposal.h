#pragma once

#include "analysis/PhotoAnalysis.h"
#include "platform/imageview/PointLayer.h"

#include <QHash>
#include <QString>

// What "Detectar" does to the points already on a photo. Every reference found replaces the one
// drawn; every point found replaces the one placed, except that a doubtful proposal never replaces a
// point the user placed or confirmed. What was not found stays as it was.
PointLayer withDetection(PointLayer layer, const analysis::PhotoAnalysis& found);

// The line the editor shows after a detection: what was found, what is doubtful and what is missing,
// by the points' Portuguese names (`names`: identifier -> name).
QString detectionSummary(const PointLayer& before, const PointLayer& after,
                         const analysis::PhotoAnalysis& found, const QHash<QString, QString>& names);
