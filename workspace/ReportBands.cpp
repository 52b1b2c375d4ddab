/*
 * Builds the text boxes and bands of the exam printouts, with positions and sizes in millimetres.
 * Text is measured in the report layer's own units and divided by kUnitsPerMm, so positions that
 * depend on text width are known before painting. The title band places its fields through
 * captioned, which measures a caption to find where its value starts, while fittedLabel adds
 * shrinking and cutting on top of label. The functions share no state and return their results by
 * value.
 */
#include "workspace/ReportBands.h"

#include "platform/report/PagePainter.h"

#include <QFontMetricsF>
#include <algorithm>

using namespace layout;

namespace reportbands {

FontSpec font(double points, bool bold)
{
    FontSpec f;
    f.pointSize = points;
    f.bold = bold;
    return f;
}

double advance(const QString& text, const FontSpec& f)
{
    return QFontMetricsF(report::unitFont(f)).horizontalAdvance(text) / report::kUnitsPerMm;
}

TextBox label(double x, double y, double width, const QString& text, const FontSpec& f,
              Qt::Alignment alignment)
{
    // The height follows the type size: 10 points give 4.5 mm, a little more than the 3.5 mm of
    // the type itself.
    return TextBox{QRectF(x, y, width, f.pointSize * 0.45), text, f, alignment, false, false};
}

TextBox fittedLabel(double x, double y, double width, QString text, const FontSpec& f,
                    Qt::Alignment alignment, QColor colour, Qt::TextElideMode elide)
{
    // Type is never set smaller than this; clear space is kept before the next column.
    constexpr double kSmallestFontSize = 5.5;
    constexpr double kCellGap = 1.0;
    const double room = width - kCellGap;
    FontSpec fitted = f;
    const double natural = advance(text, f);
    if (natural > room) {
        // Widths do not scale exactly with the size, so step down from the proportional guess.
        fitted.pointSize = std::max(kSmallestFontSize, f.pointSize * room / natural);
        while (advance(text, fitted) > room && fitted.pointSize > kSmallestFontSize)
            fitted.pointSize = std::max(kSmallestFontSize, fitted.pointSize - 0.25);
        if (advance(text, fitted) > room)
            text =
                QFontMetricsF(report::unitFont(fitted)).elidedText(text, elide, room * report::kUnitsPerMm);
        const auto ascent = [](const FontSpec& s) {
            return QFontMetricsF(report::unitFont(s)).ascent() / report::kUnitsPerMm;
        };
        // y is the top of the box, and smaller type has a smaller ascent; moving down by the
        // difference keeps the baseline level with neighbours in the full size.
        y += ascent(f) - ascent(fitted);
    }
    TextBox box = label(x, y, width, text, fitted, alignment);
    box.color = colour;
    return box;
}

namespace {

// A caption followed by its value; the value keeps to its column, cut at a word where it is too long.
void captioned(Band& band, double x, double y, double columnEnd, const QString& caption, const QString& value)
{
    const FontSpec bold = font(10, true);
    const FontSpec plain = font(10);
    double captionWidth = advance(caption, bold);
    // A caption without its own trailing space, such as "Avaliador(a) :", gets one here so that
    // the value does not touch it.
    if (!caption.endsWith(QLatin1Char(' '))) captionWidth += advance(QStringLiteral(" "), plain);
    band.text(label(x, y, captionWidth + 1.0, caption, bold));
    const double valueX = x + captionWidth;
    // The width stays at least 1 mm even when the caption reaches the column's end.
    band.text(TextBox{QRectF(valueX, y, std::max(1.0, columnEnd - valueX), 4.5), value, plain, Qt::AlignLeft,
                      true, false});
}

} // namespace

Band titleBand(const QString& title, const ExamReportData& d, const QString& dateCaption, const QString& date)
{
    Band band(examlayout::kTitleBandHeight);
    band.text(label(52.9, 1.0, kBandWidth - 52.9, title, font(18, true)));
    // Two lines of the client and the exam, framed.
    const PenSpec thin{Qt::black, 0.2};
    // The frame runs from 12 to 30 mm and the line at 21 halves it; text starts 2.3 mm below the
    // top of each 9 mm row.
    band.frame(Frame{QRectF(0, 12.0, kBandWidth, 18.0), thin, QColor()});
    band.line(Line{QPointF(0, 21.0), QPointF(kBandWidth, 21.0), thin});
    const double first = 14.3;
    const double second = 23.3;
    // Each value column ends 2 mm before the next caption, as 101.7 does before 103.7.
    captioned(band, 10.6, first, 101.7, QStringLiteral("Nome : "), d.name);
    captioned(band, 103.7, first, 135.6, QStringLiteral("Sexo : "), d.sex);
    captioned(band, 137.6, first, kBandWidth - 1.0, QStringLiteral("Idade : "), d.age);
    captioned(band, 10.6, second, 101.7, dateCaption, date);
    captioned(band, 103.7, second, kBandWidth - 1.0, QStringLiteral("Avaliador(a) :"), d.evaluator);
    return band;
}

Band footerBand(const ExamReportData& d)
{
    Band band(examlayout::kFooterHeight);
    const FontSpec small = font(8);
    band.text(label(0, 2.5, kBandWidth, QStringLiteral("Sistema Kalvatro de Avaliação - Aprumeta"), small,
                    Qt::AlignHCenter));
    // The 8-point line above is 3.6 mm high and ends at 6.1, just clear of this one.
    band.text(label(0, 6.5, kBandWidth, d.webAddress, small, Qt::AlignHCenter));
    return band;
}

} // namespace reportbands
