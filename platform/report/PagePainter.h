#pragma once

#include "platform/report/ReportPage.h"

#include <QFont>
#include <QImage>
#include <QSize>

class QPainter;

namespace report {

// Logical units used while painting and measuring text: hundredths of a millimetre, fine enough
// that integer font pixel sizes match the point sizes closely.
inline constexpr double kUnitsPerMm = 100.0;

// The font of a run in logical units (pixel size = height in hundredths of a millimetre).
QFont unitFont(const FontSpec& style);

// Draws the page stretched onto target (device coordinates of the painter).
void paintPage(QPainter& painter, const ReportPage& page, const QRectF& target);

// The page's size in pixels at a resolution: 96 dpi gives 794 x 1123 for A4.
QSize pagePixelSize(const ReportPage& page, double dpi);

// Renders the page on white paper. Format_RGB888 gives a 24-bit raster.
QImage renderPage(const ReportPage& page, double dpi, QImage::Format format = QImage::Format_RGB888);

} // namespace report
