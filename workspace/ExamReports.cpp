/*
 * Turns the gathered texts and pictures of one exam into a finished A4 report. prepareExamReport
 * puts the same kind of title and footer bands around every layout and picks the detail between
 * them: sectionBands for the layouts that show two views, functionalBand for the one with six
 * photographs. The two-view layouts share one drawing routine, addSection, driven by the small
 * table in sectionsOf, while row captions, units and value columns come from the landmark
 * catalogue.
 */
#include "workspace/ExamReports.h"

#include "exam/LandmarkCatalogue.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportLayout.h"
#include "workspace/ReportBands.h"

#include <QFontMetricsF>
#include <vector>

using namespace layout;
using namespace reportbands;

namespace {

const QString kComputedTitle = QStringLiteral("Avaliação Postural Computadorizada");
const QString kFunctionalTitle = QStringLiteral("Avaliação Postural Funcional");
// ---------------------------------------------------------------- the detail band of the first three

struct Section
{
    // Only printed; lookups go by view, so the two may differ, as "Flexão Perfil" does from
    // "Flexão A. Perfil".
    const char* title;
    const char* view;    // its photograph, landmark rows and report text, from the catalogue
    double resultHeight; // a clipped report text keeps to this height
    bool resultGrows;
    const char* observation;
};

// Positions inside a section, from its top.
constexpr double kPhotoX = 4.2;
constexpr QSizeF kPhotoSize{63.8, 104.5};
constexpr double kTitleX = 72.0;
constexpr double kTitleWidth = 114.6;
constexpr double kLabelX = 82.5;
constexpr double kValueX = 160.9;
constexpr double kUnitX = 171.5;
constexpr double kRowPitch = 4.2;
// Rows step by 4.2 from here, so the seventh ends at 9.0 + 7 × 4.2 = 38.4, just above the "Laudo"
// heading at 40.0. An eighth box in a view would run into that heading.
constexpr double kFirstRow = 9.0;
constexpr double kLaudoTop = 40.0;
constexpr double kTextX = 76.0;
constexpr double kTextWidth = 110.0;
constexpr double kResultTop = 48.0;
constexpr double kGrowingResultHeight = 42.6;
constexpr double kObservationHeight = 11.0;
constexpr double kUpperSection = 3.7;
// Both the height of the upper band and the start of the lower section, which leaves the lower
// band 224.4 − 116.4 = 108.0.
constexpr double kLowerSection = 116.4;

std::vector<Section> sectionsOf(ExamReport report)
{
    switch (report) {
    case ExamReport::QuickRepVentral:
        return {{"Face Ventral", "Face Ventral", kGrowingResultHeight, true, "Observ_Ventral"},
                {"Face Posterior", "Face Posterior", 42.6, false, "Observ_Posterior"}};
    case ExamReport::QuickRepPerfil:
        return {{"Perfil Direito", "Perfil Direito", kGrowingResultHeight, true, "Observ_Perfil"},
                {"Perfil Esquerdo", "Perfil Esquerdo", kGrowingResultHeight, true, "Observ_Perfil_E"}};
    case ExamReport::QuickRepFlexao:
        return {{"Flexão Anterior ", "Flexão A. Ventral", kGrowingResultHeight, true, "Observ_Flex_Ventral"},
                {"Flexão Perfil", "Flexão A. Perfil", 34.0, false, "Observ_Flex_Perfil"}};
    // Has no sections: sectionBands reads entries 0 and 1 unchecked, so this layout must go to
    // functionalBand instead.
    case ExamReport::QuickRep2:
        break;
    }
    return {};
}

QString memo(const ExamReportData& d, const char* column)
{
    return d.values.value(QLatin1String(column));
}

// The view's evaluation photograph.
QByteArray photo(const ExamReportData& d, const char* viewName)
{
    // The name must be one the catalogue knows, since the pointer is used without a test. A column
    // with no picture gives an empty array.
    return d.photos.value(exam::findView(QString::fromUtf8(viewName))->photoColumn);
}

void addSection(Band& band, double top, const Section& s, const ExamReportData& d)
{
    band.image(ImageBox{QRectF(QPointF(kPhotoX, top), kPhotoSize), photo(d, s.view)});
    const FontSpec heading = font(14, true);
    band.text(label(kTitleX, top, kTitleWidth, QString::fromUtf8(s.title), heading, Qt::AlignHCenter));
    const FontSpec plain = font(10);
    const exam::View& view = *exam::findView(QString::fromUtf8(s.view));
    double y = top + kFirstRow;
    for (const exam::Box& box : view.boxes) {
        band.text(label(kLabelX, y, kValueX - kLabelX - 1.0, box.printCaption));
        band.text(label(kValueX, y, kUnitX - kValueX, d.values.value(box.column)));
        band.text(label(kUnitX, y, 15.0, exam::printedUnit(box.unit)));
        y += kRowPitch;
    }
    band.text(
        label(kTitleX, top + kLaudoTop, kTitleWidth, QStringLiteral("Laudo"), heading, Qt::AlignHCenter));
    const double resultTop = top + kResultTop;
    band.text(TextBox{QRectF(kTextX, resultTop, kTextWidth, s.resultHeight),
                      d.values.value(view.reportColumn), plain, Qt::AlignLeft, true, s.resultGrows});
    // Counted from the starting height of the report text, not from what it grows to. In the upper
    // section, whose top is 3.7, the report text starts at 51.7, this label at 95.8, and the
    // observations take 100.8 to 111.8, inside the band's 116.4.
    const double observationTop = resultTop + s.resultHeight + 1.5;
    band.text(label(kTextX, observationTop, kTextWidth, QStringLiteral("Observações:"), font(10, true)));
    band.text(TextBox{QRectF(kTextX, observationTop + 5.0, kTextWidth, kObservationHeight),
                      memo(d, s.observation), plain, Qt::AlignLeft, true, true});
}

// The detail of the first three layouts, as two bands one below the other: when a growing text
// pushes the lower section off the page, it moves to the next page whole rather than torn apart.
QList<Band> sectionBands(ExamReport report, const ExamReportData& d)
{
    const std::vector<Section> sections = sectionsOf(report);
    Band upper(kLowerSection);
    addSection(upper, kUpperSection, sections[0], d);
    Band lower(examlayout::kDetailBandHeight - kLowerSection);
    addSection(lower, 0.0, sections[1], d);
    return {upper, lower};
}

// ---------------------------------------------------------------- the functional report

Band functionalBand(const ExamReportData& d)
{
    Band band(examlayout::kDetailBandHeight);
    const char* views[3][2] = {{"Perfil Direito", "Perfil Esquerdo"},
                               {"Face Ventral", "Face Posterior"},
                               {"Flexão A. Ventral", "Flexão A. Perfil"}};
    // At 47.4 high, the pictures end at 51.1, 99.8 and 150.6, clear of the next row and of the
    // text at 154.5.
    const double rows[3] = {3.7, 52.4, 103.2};
    const double lefts[2] = {4.2, 99.5};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            band.image(ImageBox{QRectF(lefts[c], rows[r], 80.7, 47.4), photo(d, views[r][c])});
    // The same column as the "Perfil Esquerdo" section prints, so a change to that text shows in
    // both reports.
    band.text(TextBox{QRectF(4.2, 154.5, 180.0, examlayout::kDetailBandHeight - 154.5),
                      memo(d, "Observ_Perfil_E"), font(9), Qt::AlignLeft, true, true});
    return band;
}

} // namespace

Report prepareExamReport(ExamReport report, const ExamReportData& data)
{
    const bool functional = report == ExamReport::QuickRep2;
    const QString title = functional ? kFunctionalTitle : kComputedTitle;
    ReportLayout layout(a4Size(), examlayout::kMargin);
    layout.setTitleBand(titleBand(title, data, QStringLiteral("Data : "), data.date));
    // The bands are added from top to bottom, so their order in the list is their order on the
    // paper.
    for (Band& band : functional ? QList<Band>{functionalBand(data)} : sectionBands(report, data))
        layout.addDetailBand(std::move(band));
    layout.setFooterBand(footerBand(data));
    return layout.build(title);
}
