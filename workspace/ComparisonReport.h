#pragma once

#include "workspace/ExamComparison.h"
#include "workspace/ExamReports.h"

// The comparison of two exams on A4 pages: the printouts' title band with both dates, then one
// section a view with the two photographs at one scale and the table of values.
struct ComparisonReportData
{
    // Name, sex, age, evaluator and web address; its date is not used.
    ExamReportData client;
    QString beforeDate; // "dd/mm/yyyy"
    QString afterDate;
    QList<ComparedView> views;
    // By view: the earlier and the later exam's photograph, encoded, drawn at one scale in pictures of
    // the frames' shape (comparisonlayout::kPhotoSize); an empty one prints an empty frame.
    QHash<QString, QPair<QByteArray, QByteArray>> pictures;
};

Report prepareComparisonReport(const ComparisonReportData& data);

namespace comparisonlayout {
inline constexpr QSizeF kPhotoSize{27.0, 40.5}; // mm
} // namespace comparisonlayout
