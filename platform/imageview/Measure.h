#pragma once

#include <QList>
#include <QLocale>
#include <QPointF>
#include <QPolygonF>
#include <QString>

// Measuring units of the view; the unit list's entry number is the value.
enum TIEUnits : int
{
    ieuPIXELS = 0,
    ieuINCHES,
    ieuKM,
    ieuMETERS,
    ieuCENTIMETERS,
    ieuMILLIMETERS,
    ieuMICRONS,
    ieuNANOMETERS,
};
inline constexpr int kUnitCount = 8;

namespace measure {

// A photo that records no resolution of its own is taken as 96 dots per inch: what Qt and most
// screens assume, so "Cm" gives plausible sizes for screenshots and scanned pictures alike.
inline constexpr double kAssumedDpi = 96.0;

// Size of one image pixel in the unit, across and down, scale applied.
struct PixelSize
{
    double sx = 1.0;
    double sy = 1.0;
};

// Out-of-range units count as pixels; a resolution of 0 or less counts as kAssumedDpi.
PixelSize pixelSize(int unit, double dpiX, double dpiY, double measureScale);
TIEUnits unitFromInt(int value);
// "pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers".
QString unitName(int unit);

// The number in fixed-point form with `digits` decimals, rounded to at most `precision` significant
// digits; a value whose integer part needs more digits than `precision` is written in exponent form.
// Digits are taken between 0 and 18, precision between 1 and 17 (what a double carries).
QString valueText(double value, int digits, int precision, const QLocale& locale = QLocale());
// "50,00 pixels", "200,00 pixels²", "90,00°".
QString lengthText(double value, int unit, int digits, int precision, const QLocale& locale = QLocale());
QString areaText(double value, int unit, int digits, int precision, const QLocale& locale = QLocale());
QString angleText(double degrees, int digits, int precision, const QLocale& locale = QLocale());

// Length between two image points.
double distance(QPointF a, QPointF b, PixelSize size);
// The measure scale that makes the line from a to b measure `length` in the unit, on a photo of that
// resolution; 0 when the line has no length or the length is not a positive number.
double calibratedScale(QPointF a, QPointF b, double length, int unit, double dpiX, double dpiY);
// Length of a drag measured in screen pixels at a zoom in percent.
double screenDistance(double dx, double dy, double zoom, PixelSize size);
// Area of a selection made of closed polygons (trapezoid sum over all parts; parts with fewer than
// three vertices add nothing).
double selectionArea(const QList<QPolygonF>& parts, PixelSize size);
// Outline of finished parts: each part with more than two vertices is closed.
double selectionOutline(const QList<QPolygonF>& parts, PixelSize size);
// Outline of a polygon being drawn: its segments and then the segment to the pointer, not closed.
double openOutline(const QPolygonF& vertices, QPointF pointer, PixelSize size);

// The angle of A (first arm end), V (vertex), B (second arm end) in degrees, 0 to 360: the inner
// angle when A -> V -> B turns clockwise on the screen (y downwards), 360 minus it otherwise.
double angleDegrees(QPointF a, QPointF v, QPointF b);

// A hint value that comes out exactly 0 shows the last value shown before it.
class HintValue
{
public:
    double shown(double value)
    {
        if (value != 0.0) m_last = value;
        return m_last;
    }
    double last() const { return m_last; }

private:
    double m_last = 0.0;
};

} // namespace measure
