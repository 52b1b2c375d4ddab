#include "workspace/ReportBands.h"

#include "platform/report/PagePainter.h"

#include <QFontMetricsF>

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
    return TextBox{QRectF(x, y, width, f.pointSize * 0.45), text, f, alignment, false, false};
}

namespace {

// A caption followed by its value; the value keeps to its column, cut at a word where it is too long.
void captioned(Band& band, double x, double y, double columnEnd, const QString& caption, const QString& value)
{
    const FontSpec bold = font(10, true);
    const FontSpec plain = font(10);
    double captionWidth = advance(caption, bold);
    if (!caption.endsWith(QLatin1Char(' '))) captionWidth += advance(QStringLiteral(" "), plain);
    band.text(label(x, y, captionWidth + 1.0, caption, bold));
    const double valueX = x + captionWidth;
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
    band.frame(Frame{QRectF(0, 12.0, kBandWidth, 18.0), thin, QColor()});
    band.line(Line{QPointF(0, 21.0), QPointF(kBandWidth, 21.0), thin});
    const double first = 14.3;
    const double second = 23.3;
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
    band.text(label(0, 6.5, kBandWidth, d.webAddress, small, Qt::AlignHCenter));
    return band;
}

} // namespace reportbands
