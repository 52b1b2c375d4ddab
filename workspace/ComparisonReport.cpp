#include "workspace/ComparisonReport.h"

#include "core/TextForm.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportLayout.h"
#include "workspace/ReportBands.h"

#include <algorithm>

using namespace layout;
using namespace reportbands;

namespace {

const QString kTitle = QStringLiteral("Comparação de Exames");

// Positions inside a view's section, from its top-left corner.
constexpr double kPhotoTop = 8.0;
constexpr double kSecondPhotoX = 29.0;
constexpr double kCaptionX = 58.0;
constexpr double kBeforeX = 106.0;
constexpr double kAfterX = 122.0;
constexpr double kDifferenceX = 138.0;
// Room for "dentro do erro de medida" in the table's type.
constexpr double kChangeX = 154.0;
constexpr double kNumberWidth = 16.0;
constexpr double kRowPitch = 4.2;
constexpr double kTableFontSize = 8.0;
constexpr double kSectionGap = 4.0;

// A cell of a number column. A number cut short keeps its sign and its exponent, so it never reads
// as a smaller number.
TextBox numberCell(double x, double y, const QString& text, const FontSpec& f, QColor colour = Qt::black)
{
    return fittedLabel(x, y, kNumberWidth, text, f, Qt::AlignRight, colour, Qt::ElideMiddle);
}

Band viewBand(const ComparedView& view, const ComparisonReportData& d)
{
    const FontSpec plain = font(kTableFontSize);
    const FontSpec bold = font(kTableFontSize, true);
    // The values a rule works out are set apart from those measured, as in the window.
    FontSpec derived = plain;
    derived.italic = true;
    const double photoBottom = kPhotoTop + comparisonlayout::kPhotoSize.height();
    const double tableBottom = kPhotoTop + kRowPitch * (view.values.size() + 1);
    Band band(std::max(photoBottom + 5.0, tableBottom) + kSectionGap);

    band.text(label(0, 0, kBandWidth, view.view, font(12, true)));

    // The photographs, each dated underneath.
    const auto [before, after] = d.pictures.value(view.view);
    const QSizeF size = comparisonlayout::kPhotoSize;
    band.image(ImageBox{QRectF(QPointF(0, kPhotoTop), size), before});
    band.image(ImageBox{QRectF(QPointF(kSecondPhotoX, kPhotoTop), size), after});
    band.text(label(0, photoBottom + 0.8, size.width(), d.beforeDate, plain, Qt::AlignHCenter));
    band.text(label(kSecondPhotoX, photoBottom + 0.8, size.width(), d.afterDate, plain, Qt::AlignHCenter));

    // The table: a heading row, then a row a value; differences in the colour of their change.
    double y = kPhotoTop;
    band.text(fittedLabel(kCaptionX, y, kBeforeX - kCaptionX, QStringLiteral("Medida"), bold));
    band.text(numberCell(kBeforeX, y, d.beforeDate, bold));
    band.text(numberCell(kAfterX, y, d.afterDate, bold));
    band.text(numberCell(kDifferenceX, y, QStringLiteral("Diferença"), bold));
    band.text(fittedLabel(kChangeX + 1.0, y, kBandWidth - kChangeX - 1.0, QStringLiteral("Evolução"), bold));
    band.line(Line{QPointF(kCaptionX, y + 3.9), QPointF(kBandWidth, y + 3.9), PenSpec{Qt::black, 0.2}});
    for (const ComparedValue& v : view.values) {
        y += kRowPitch;
        QString caption = v.caption.caption;
        if (!v.caption.unit.isEmpty()) caption += QStringLiteral(" (") + v.caption.unit + QLatin1Char(')');
        const QColor colour = evolutionColour(v);
        band.text(fittedLabel(kCaptionX, y, kBeforeX - kCaptionX, caption, v.derived ? derived : plain));
        band.text(numberCell(kBeforeX, y, comparedNumber(v.before, false, v.digits), plain));
        band.text(numberCell(kAfterX, y, comparedNumber(v.after, false, v.digits), plain));
        band.text(numberCell(kDifferenceX, y, comparedNumber(v.difference(), true, v.digits), plain, colour));
        band.text(fittedLabel(kChangeX + 1.0, y, kBandWidth - kChangeX - 1.0, evolutionText(v), plain,
                              Qt::AlignLeft, colour));
    }
    return band;
}

Band legendBand(const ComparisonReportData& d)
{
    Band band(12.0);
    band.text(TextBox{
        QRectF(0, 1.0, kBandWidth, 10.0),
        QStringLiteral("Diferença: o valor do exame de %1 menos o do exame de %2. Evolução: se o valor "
                       "se aproximou (melhorou) ou se afastou (piorou) dos valores que o laudo "
                       "considera normais; as medidas que o laudo não classifica não são avaliadas. "
                       "Uma diferença menor que o erro conhecido da medida está \"dentro do erro de "
                       "medida\": não indica mudança do cliente.")
            .arg(d.afterDate, d.beforeDate),
        font(8), Qt::AlignLeft, true, true});
    return band;
}

} // namespace

Report prepareComparisonReport(const ComparisonReportData& data)
{
    ReportLayout layout(a4Size(), examlayout::kMargin);
    layout.setTitleBand(titleBand(kTitle, data.client, QStringLiteral("Datas : "),
                                  data.beforeDate + QStringLiteral(" e ") + data.afterDate));
    for (const ComparedView& view : data.views)
        layout.addDetailBand(viewBand(view, data));
    layout.addDetailBand(legendBand(data));
    layout.setFooterBand(footerBand(data.client));
    return layout.build(kTitle);
}
