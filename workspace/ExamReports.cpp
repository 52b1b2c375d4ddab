#include "workspace/ExamReports.h"

#include "platform/report/PagePainter.h"
#include "platform/report/ReportLayout.h"

#include <QFontMetricsF>
#include <vector>

using namespace layout;

namespace {

const QString kComputedTitle = QStringLiteral("Avaliação Postural Computadorizada");
const QString kFunctionalTitle = QStringLiteral("Avaliação Postural Funcional");
constexpr double kBandWidth = 190.0; // A4 less two 10 mm margins

FontSpec font(double points, bool bold = false)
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

// One line of text that never wraps.
TextBox label(double x, double y, double width, const QString& text, const FontSpec& f = font(10),
              Qt::Alignment alignment = Qt::AlignLeft)
{
    return TextBox{QRectF(x, y, width, f.pointSize * 0.45), text, f, alignment, false, false};
}

// ---------------------------------------------------------------- title band and footer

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

Band titleBand(const QString& title, const ExamReportData& d)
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
    captioned(band, 10.6, second, 101.7, QStringLiteral("Data : "), d.date);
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

// ---------------------------------------------------------------- the detail band of the first three

struct Landmark
{
    const char* label;
    const char* column;
    const char* unit;
};

struct Section
{
    const char* photo;
    const char* title;
    std::vector<Landmark> rows;
    const char* result;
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
constexpr double kFirstRow = 9.0;
constexpr double kLaudoTop = 40.0;
constexpr double kTextX = 76.0;
constexpr double kTextWidth = 110.0;
constexpr double kResultTop = 48.0;
constexpr double kGrowingResultHeight = 42.6;
constexpr double kObservationHeight = 11.0;
constexpr double kUpperSection = 3.7;
constexpr double kLowerSection = 116.4;

std::vector<Landmark> profileRows(bool left)
{
    if (!left)
        return {{"Ápice posterior  Prumo", "ApicePosteriorPrumo", "cm"},
                {"Pavilhão Auditivo", "PavilhaoAuditivo", "cm"},
                {"Acrômio", "AcromioPerfil", "cm"},
                {"Lordose Lombar", "LordoseLombar", "cm"},
                {"Crista Ilíaca", "CristaIliacaPerfil", "cm"}};
    return {{"Ápice posterior  Prumo", "ApicePosteriorPrumo_E", "cm"},
            {"Pavilhão Auditivo", "PavilhaoAuditivo_E", "cm"},
            {"Acrômio", "AcromioPerfil_E", "cm"},
            {"Lordose Lombar", "LordoseLombar_E", "cm"},
            {"Crista Ilíaca", "CristaIliacaPerfil_E", "cm"}};
}

std::vector<Section> sectionsOf(ExamReport report)
{
    switch (report) {
    case ExamReport::QuickRepVentral:
        return {{"FotoVentral",
                 "Face Ventral",
                 {{"Acrômio Direito", "AcromioDireito", "mt"},
                  {"Acrômio Esquerdo", "AcromioEsquerdo", "mt"},
                  {"Crista Ilíaca Direita", "CristaIliacaDireita", "mt"},
                  {"Crista Ilíaca Esquerda", "CristaIliacaEsquerda", "mt"},
                  {"Glabela", "Glabela", "cm"},
                  {"Cintura Escapular / Pélvica (Direito)", "CinturaEscapular", "cm"},
                  {"Cintura Escapular / Pélvica (Esquerdo)", "CinturaEscapular_E", "cm"}},
                 "ResultadoVentral",
                 kGrowingResultHeight,
                 true,
                 "Observ_Ventral"},
                {"FotoPosterior",
                 "Face Posterior",
                 {{"Ângulo Inferior da Escapula Direita", "Escapula", "mt"},
                  {"Ângulo Inferior da Escapula Esquerda", "Escapula_E", "mt"},
                  {"Ângulo de Tales Direito", "AnguloTale", "cm"},
                  {"Ângulo de Tales Esquerdo", "AnguloTale_E", "cm"}},
                 "ResultadoPosterior",
                 42.6,
                 false,
                 "Observ_Posterior"}};
    case ExamReport::QuickRepPerfil:
        return {{"FotoPerfilDireito", "Perfil Direito", profileRows(false), "ResultadoPerfil",
                 kGrowingResultHeight, true, "Observ_Perfil"},
                {"FotoPerfilEsquerdo", "Perfil Esquerdo", profileRows(true), "ResultadoPerfil_E",
                 kGrowingResultHeight, true, "Observ_Perfil_E"}};
    case ExamReport::QuickRepFlexao:
        return {{"FotoFlexaoVentral",
                 "Flexão Anterior ",
                 {{"Ápice da Curvatura do Dorso (Direito)", "EspinhaIliacaPosterior", "mt"},
                  {"Ápice da Curvatura do Dorso (Esquerdo)", "EspinhaIliacaPosterior_E", "mt"}},
                 "ResultadoFlexaoVentral",
                 kGrowingResultHeight,
                 true,
                 "Observ_Flex_Ventral"},
                {"FotoFlexaoPerfil",
                 "Flexão Perfil",
                 {{"Espinha Ilíaca Postero Superior", "EspinhaIliaca", "mt"},
                  {"Ápice da Curvatura do Torax", "ApiceTorax", "mt"}},
                 "ResultadoFlexaoPerfil",
                 34.0,
                 false,
                 "Observ_Flex_Perfil"}};
    case ExamReport::QuickRep2:
        break;
    }
    return {};
}

QString memo(const ExamReportData& d, const char* column)
{
    return d.values.value(QLatin1String(column));
}

QByteArray photo(const ExamReportData& d, const char* column)
{
    return d.photos.value(QLatin1String(column));
}

void addSection(Band& band, double top, const Section& s, const ExamReportData& d)
{
    band.image(ImageBox{QRectF(QPointF(kPhotoX, top), kPhotoSize), photo(d, s.photo)});
    const FontSpec heading = font(14, true);
    band.text(label(kTitleX, top, kTitleWidth, QString::fromUtf8(s.title), heading, Qt::AlignHCenter));
    const FontSpec plain = font(10);
    double y = top + kFirstRow;
    for (const Landmark& row : s.rows) {
        band.text(label(kLabelX, y, kValueX - kLabelX - 1.0, QString::fromUtf8(row.label)));
        band.text(label(kValueX, y, kUnitX - kValueX, d.values.value(QLatin1String(row.column))));
        band.text(label(kUnitX, y, 15.0, QString::fromUtf8(row.unit)));
        y += kRowPitch;
    }
    band.text(
        label(kTitleX, top + kLaudoTop, kTitleWidth, QStringLiteral("Laudo"), heading, Qt::AlignHCenter));
    const double resultTop = top + kResultTop;
    band.text(TextBox{QRectF(kTextX, resultTop, kTextWidth, s.resultHeight), memo(d, s.result), plain,
                      Qt::AlignLeft, true, s.resultGrows});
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
    const char* columns[3][2] = {{"FotoPerfilDireito", "FotoPerfilEsquerdo"},
                                 {"FotoVentral", "FotoPosterior"},
                                 {"FotoFlexaoVentral", "FotoFlexaoPerfil"}};
    const double rows[3] = {3.7, 52.4, 103.2};
    const double lefts[2] = {4.2, 99.5};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            band.image(ImageBox{QRectF(lefts[c], rows[r], 80.7, 47.4), photo(d, columns[r][c])});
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
    layout.setTitleBand(titleBand(title, data));
    for (Band& band : functional ? QList<Band>{functionalBand(data)} : sectionBands(report, data))
        layout.addDetailBand(std::move(band));
    layout.setFooterBand(footerBand(data));
    return layout.build(title);
}
