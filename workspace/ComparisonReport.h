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

// A number of the table: the system's text form, a difference with its sign.
QString comparedNumber(std::optional<double> value, bool signed_ = false);

namespace comparisonlayout {
inline constexpr QSizeF kPhotoSize{32.0, 48.0}; // mm
} // namespace comparisonlayout
