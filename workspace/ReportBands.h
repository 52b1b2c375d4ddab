#pragma once

#include "platform/report/ReportLayout.h"
#include "workspace/ExamReports.h"

// The pieces every exam printout shares: its fonts, its one-line labels, the framed title band with
// the client and the exam, and the page footer.
namespace reportbands {

inline constexpr double kBandWidth = 190.0; // A4 less two 10 mm margins

FontSpec font(double points, bool bold = false);
// Width of a text in millimetres.
double advance(const QString& text, const FontSpec& f);
// One line of text that never wraps.
layout::TextBox label(double x, double y, double width, const QString& text, const FontSpec& f = font(10),
                      Qt::Alignment alignment = Qt::AlignLeft);
// A label that keeps inside its column: a text too wide is set smaller, on the same baseline, and cut
// short only when even the smallest type (5,5 points) is too wide.
layout::TextBox fittedLabel(double x, double y, double width, QString text, const FontSpec& f,
                            Qt::Alignment alignment = Qt::AlignLeft, QColor colour = Qt::black,
                            Qt::TextElideMode elide = Qt::ElideRight);

// The title, then two framed lines: name, sex and age; the date (under `dateCaption`) and the
// evaluator.
layout::Band titleBand(const QString& title, const ExamReportData& d, const QString& dateCaption,
                       const QString& date);
// The system's name and the installation's web address.
layout::Band footerBand(const ExamReportData& d);

} // namespace reportbands
