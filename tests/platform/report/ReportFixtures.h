#pragma once

#include "platform/report/ReportPage.h"

#include <QByteArray>
#include <QString>

// Test reports: A4 pages with a title band, text, frames, a photograph and a footer, as the
// printouts of the main program lay them out.
namespace fixtures {

// A synthetic colour photograph (gradients and shapes), JPEG-encoded.
QByteArray photograph(int width = 640, int height = 480);

// A report of the given number of pages (one detail band per page).
Report sampleReport(int pages, const QString& title = QStringLiteral("Avaliação Postural Computadorizada"));

// Writes sampleReport(pages) to dir/name and returns the full path.
QString writeSampleReport(const QString& dir, int pages, const QString& name = {},
                          const QString& title = QStringLiteral("Avaliação Postural Computadorizada"));

} // namespace fixtures
