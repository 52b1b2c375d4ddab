#pragma once

#include "platform/report/ReportPage.h"

#include <QString>

namespace report {

// Writes the report as a PDF of real text: each page at its own size, the texts as text in their
// fonts (embedded, so any reader shows them and they can be searched and copied), the pictures at
// their own resolution. The file appears in one piece or not at all. Throws AppError.
void writeReportPdf(const Report& report, const QString& path);

} // namespace report
