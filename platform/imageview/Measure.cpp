/*
 * Turns pixel geometry into lengths, areas and angles, and those numbers into display text. Unit,
 * resolution and measure scale meet in pixelSize; the length, outline and area functions only
 * multiply by its result, while angles need none of it. For text, decimalOf splits a number into
 * decimal digits, roundTo shortens them, and valueText chooses between fixed and exponent form
 * before the length, area and angle texts append their unit or sign. The functions keep no state
 * between calls.
 */
#include "platform/imageview/Measure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace measure {

TIEUnits unitFromInt(int value)
{
    return value >= 0 && value < kUnitCount ? static_cast<TIEUnits>(value) : ieuPIXELS;
}

double calibratedScale(QPointF a, QPointF b, double length, int unit, double dpiX, double dpiY)
{
    // Measuring with scale 1 first makes the wanted scale a plain ratio. At 100 dpi a 100 pixel
    // line is 2.54 cm, so a given length of 5.08 cm yields 2.
    const double unscaled = distance(a, b, pixelSize(unit, dpiX, dpiY, 1.0));
    // The negated comparisons also catch NaN, which a test for <= 0 would let through.
    if (!(unscaled > 0) || !(length > 0) || !std::isfinite(length)) return 0.0;
    return length / unscaled;
}

PixelSize pixelSize(int unit, double dpiX, double dpiY, double measureScale)
{
    const TIEUnits u = unitFromInt(unit);
    // Pixels ignore the resolution, so this returns before any dpi is considered.
    if (u == ieuPIXELS) return {measureScale, measureScale};
    if (!(dpiX > 0)) dpiX = kAssumedDpi;
    if (!(dpiY > 0)) dpiY = kAssumedDpi;
    // The factor is the number of units in one inch, and 1 / dpi is the inches in one pixel. In
    // millimetres at 254 dpi that gives 25.4 / 254 = 0.1 per pixel at scale 1.
    double factor = 1.0;
    switch (u) {
    case ieuPIXELS:
    case ieuINCHES:
        factor = 1.0;
        break;
    case ieuKM:
        factor = 2.54 / 100000;
        break;
    case ieuMETERS:
        factor = 2.54 / 100;
        break;
    case ieuCENTIMETERS:
        factor = 2.54;
        break;
    case ieuMILLIMETERS:
        factor = 2.54 * 10;
        break;
    case ieuMICRONS:
        factor = 2.54 * 10000;
        break;
    case ieuNANOMETERS:
        factor = 2.54 * 10000000;
        break;
    }
    return {1.0 / dpiX * factor * measureScale, 1.0 / dpiY * factor * measureScale};
}

QString unitName(int unit)
{
    static const char* const names[] = {"pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers"};
    return QString::fromLatin1(names[unitFromInt(unit)]);
}

namespace {

// Decimal digits of |value| (17 significant) and the exponent of the first one.
struct Decimal
{
    QByteArray digits; // without leading zeros, at least one digit
    int exponent = 0;  // value = 0.d1d2d3... * 10^(exponent)
};

// The sign is dropped here and put back by valueText. 12.5 becomes the digits 125 followed by
// zeros, with exponent 2, that is 0.125 * 10^2.
Decimal decimalOf(double value)
{
    Decimal d;
    if (value == 0.0) {
        d.digits = "0";
        d.exponent = 1;
        return d;
    }
    const QByteArray e = QByteArray::number(std::fabs(value), 'e', 16); // d.dddddddddddddddde+XX
    const int ePos = e.indexOf('e');
    d.digits = e.left(1) + e.mid(2, ePos - 2);
    d.exponent = e.mid(ePos + 1).toInt() + 1;
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; the exponent grows on a carry.
void roundTo(Decimal& d, int keep)
{
    // A negative count means the value lies below a tenth of the last place kept, so it can only
    // round to zero.
    if (keep < 0) {
        d.digits = "0";
        d.exponent = 1;
        return;
    }
    if (keep >= d.digits.size()) return;
    const bool up = d.digits[keep] >= '5';
    d.digits.truncate(keep);
    // With keep 0 there is no digit left to raise, so the carry alone makes the result: 0.006 at
    // two decimals has exponent -2, keeps 0 digits, and becomes 1 with exponent -1, which is 0.01.
    // Likewise 9.996 cut to three digits turns 999 into 1000 and the exponent from 1 to 2.
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9')
            d.digits[i--] = '0';
        if (i >= 0) {
            d.digits[i] = char(d.digits[i] + 1);
        } else {
            d.digits.prepend('1');
            ++d.exponent;
        }
    }
    // Every zero result gets this one form, because valueText recognises zero by comparing the
    // digits with "0".
    if (d.digits.isEmpty() || d.digits.count('0') == d.digits.size()) {
        d.digits = "0";
        d.exponent = 1;
    }
}

} // namespace

QString valueText(double value, int digits, int precision, const QLocale& locale)
{
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    digits = std::clamp(digits, 0, 18);
    precision = std::clamp(precision, 1, 17);
    const QString decimalPoint = locale.decimalPoint();

    Decimal d = decimalOf(value);
    // The form is chosen after rounding, since a carry can add an integer digit. With precision 5,
    // 99999.6 rounds to 100000, whose exponent 6 exceeds 5, so the text is 1E5.
    Decimal sig = d;
    roundTo(sig, precision);
    const bool zero = sig.digits == "0";
    QString text;
    if (!zero && sig.exponent > precision) {
        // Exponent form: mantissa of at most `precision` significant digits, trailing zeros dropped.
        QByteArray m = sig.digits;
        while (m.size() > 1 && m.endsWith('0'))
            m.chop(1);
        text = QString::fromLatin1(m.left(1));
        if (m.size() > 1) text += decimalPoint + QString::fromLatin1(m.mid(1));
        text += QLatin1Char('E') + QString::number(sig.exponent - 1);
    } else {
        // Keep no more than `precision` significant digits and no more than `digits` decimals.
        roundTo(d, std::min(precision, d.exponent + digits));
        QByteArray intPart;
        QByteArray fracPart;
        if (d.digits == "0") {
            intPart = "0";
        } else if (d.exponent <= 0) {
            intPart = "0";
            fracPart = QByteArray(-d.exponent, '0') + d.digits;
        } else {
            QByteArray all = d.digits;
            if (all.size() < d.exponent) all.append(QByteArray(d.exponent - all.size(), '0'));
            intPart = all.left(d.exponent);
            fracPart = all.mid(d.exponent);
        }
        fracPart = fracPart.left(digits);
        if (fracPart.size() < digits) fracPart.append(QByteArray(digits - fracPart.size(), '0'));
        text = QString::fromLatin1(intPart);
        if (digits > 0) text += decimalPoint + QString::fromLatin1(fracPart);
        // A value rounded away to zero leaves before the sign is added, so -0.001 at two decimals
        // reads 0.00 without a minus.
        if (d.digits == "0") return text;
    }
    return value < 0 && !zero ? QLatin1Char('-') + text : text;
}

QString lengthText(double value, int unit, int digits, int precision, const QLocale& locale)
{
    return valueText(value, digits, precision, locale) + QLatin1Char(' ') + unitName(unit);
}

QString areaText(double value, int unit, int digits, int precision, const QLocale& locale)
{
    return lengthText(value, unit, digits, precision, locale) + QChar(0x00B2);
}

QString angleText(double degrees, int digits, int precision, const QLocale& locale)
{
    return valueText(degrees, digits, precision, locale) + QChar(0x00B0);
}

// Each axis is scaled before the root is taken, because pixels need not be square when the two
// resolutions differ.
double distance(QPointF a, QPointF b, PixelSize size)
{
    return std::hypot((b.x() - a.x()) * size.sx, (b.y() - a.y()) * size.sy);
}

double screenDistance(double dx, double dy, double zoom, PixelSize size)
{
    // Without this a zoom of 0 would divide by zero. At zoom 200, 100 screen pixels count as 50
    // image pixels.
    if (!(zoom > 0)) return 0.0;
    return std::hypot(dx * 100.0 / zoom * size.sx, dy * 100.0 / zoom * size.sy);
}

double selectionArea(const QList<QPolygonF>& parts, PixelSize size)
{
    double total = 0.0;
    for (const QPolygonF& part : parts) {
        const qsizetype n = part.size();
        if (n < 3) continue;
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& p = part[i];
            const QPointF& q = part[(i + 1) % n];
            // Each edge adds twice its signed trapezoid, so a 10 by 10 square sums to 200 in size
            // and halves to 100. The sign follows the drawing direction and is dropped only after
            // the whole sum, so parts wound opposite ways subtract from each other.
            total += (p.x() - q.x()) * (p.y() + q.y());
        }
    }
    return std::fabs(total / 2.0) * size.sx * size.sy;
}

double selectionOutline(const QList<QPolygonF>& parts, PixelSize size)
{
    double total = 0.0;
    for (const QPolygonF& part : parts) {
        for (qsizetype i = 0; i + 1 < part.size(); ++i)
            total += distance(part[i], part[i + 1], size);
        // A part with two points is a single line; closing it would count that line twice.
        if (part.size() > 2) total += distance(part.last(), part.first(), size);
    }
    return total;
}

double openOutline(const QPolygonF& vertices, QPointF pointer, PixelSize size)
{
    double total = 0.0;
    for (qsizetype i = 0; i + 1 < vertices.size(); ++i)
        total += distance(vertices[i], vertices[i + 1], size);
    if (!vertices.isEmpty()) total += distance(vertices.last(), pointer, size);
    return total;
}

// The size of the angle comes from the law of cosines, and the side it opens to from the sign of a
// cross product.
double angleDegrees(QPointF a, QPointF v, QPointF b)
{
    auto len = [](QPointF p, QPointF q) {
        const double l = std::hypot(q.x() - p.x(), q.y() - p.y());
        // An arm of length 0 counts as 1, which keeps the division below defined.
        return l == 0.0 ? 1.0 : l;
    };
    const double la = len(v, a);
    const double lb = len(v, b);
    const double lc = len(a, b);
    // Rounding can push the quotient slightly past 1 or -1, where acos would return NaN.
    const double c = std::clamp((la * la + lb * lb - lc * lc) / (2.0 * la * lb), -1.0, 1.0);
    const double theta = std::acos(c) * 180.0 / std::numbers::pi;

    const QPointF d1 = v - a;
    const QPointF d2 = b - a;
    // With v at the origin, a = (10, 0) and b = (0, -10) give turn 100 and so 90 degrees; swapping
    // a and b gives -100 and 270.
    const double turn = d1.x() * d2.y() - d1.y() * d2.x();
    if (turn > 0) return theta;
    if (turn < 0) return 360.0 - theta;
    // Here the three points lie on one line. A vertex between the ends gives 180; with both ends
    // on the same side the result is 0, or 360 when a lies between v and b.
    const bool opposite = d1.x() * d2.x() < 0 || d1.y() * d2.y() < 0;
    return opposite ? 360.0 - theta : theta;
}

} // namespace measure
