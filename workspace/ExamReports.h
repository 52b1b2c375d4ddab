#pragma once

#include "platform/report/ReportPage.h"

#include <QHash>
#include <QString>

// The four printouts of an exam, laid out on A4 pages from the exam's saved values. Nothing here
// reads the database or shows a window: the workspace gathers what is printed, these functions
// place it.
enum class ExamReport
{
    QuickRepVentral, // "Face Ventral / Posterior"
    QuickRepPerfil,  // "Face Perfilada"
    QuickRepFlexao,  // "Flexão"
    QuickRep2,       // the functional report with the six evaluation photographs
};

struct ExamReportData
{
    // Title band.
    QString name;
    QString sex;
    QString age;
    QString date; // "dd/mm/yyyy"
    QString evaluator;
    // Second line of the page footer.
    QString webAddress;
    // The exam's values record by column, as texts (numbers in their text form).
    QHash<QString, QString> values;
    // The evaluation photographs by column, each an encoded picture (PNG, BMP, JPEG); a missing or
    // empty one prints an empty frame.
    QHash<QString, QByteArray> photos;
};

Report prepareExamReport(ExamReport report, const ExamReportData& data);

// Where the layouts put things, in millimetres from the band's top-left corner, for the few callers
// that need to find them on a page (the page itself is 10 mm further in on both axes).
namespace examlayout {
inline constexpr double kMargin = 10.0;
inline constexpr double kTitleBandHeight = 32.5;
inline constexpr double kDetailBandHeight = 224.4;
inline constexpr double kFooterHeight = 12.7;
} // namespace examlayout
