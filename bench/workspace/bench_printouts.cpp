// The four exam printouts, each prepared from a full exam and its first page drawn as the preview
// shows it at 100 % (96 dpi), against Qt alone drawing the same page: the same texts word-wrapped by
// QPainter into the same boxes, the same frames and lines, the same PNG photographs decoded and drawn
// into their frames. Tiny under APRUMETA_BENCH_SMOKE.
#include "bench/PhotoFixture.h"
#include "bench/RatioReporter.h"
#include "data/Tables.h"
#include "platform/report/PagePainter.h"
#include "workspace/ExamReports.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

namespace {

// ---------------------------------------------------------------- the exam

const QString kReportText = QStringLiteral(
    "Observa-se elevação do ombro direito em relação ao esquerdo, com diferença de 1,45 cm entre os "
    "acrômios, e inclinação da pelve para a esquerda, com diferença de 0,82 cm entre as cristas ilíacas. "
    "A cintura escapular apresenta assimetria compatível com atitude escoliótica de convexidade torácica "
    "à direita. Recomenda-se reavaliação em trinta dias, fortalecimento da musculatura paravertebral e "
    "alongamento da cadeia posterior.");
const QString kObservation =
    QStringLiteral("Paciente relata dor lombar ao final do dia; pratica corrida três vezes por semana.");

// An evaluation photograph as the screen capture stores it: a photo-like picture with its view's name.
QByteArray capturePng(const QString& view)
{
    const QSize size = benchSmoke() ? QSize(64, 90) : QSize(640, 900);
    QImage image = bench::makePhoto(size.width(), size.height()).image;
    QPainter(&image).drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop, view);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// What the workspace gathers for a printout: every column of the exam's values record filled.
const ExamReportData& exam()
{
    static const ExamReportData data = [] {
        ExamReportData d;
        d.name = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA");
        d.sex = QStringLiteral("Feminino");
        d.age = QStringLiteral("47");
        d.date = QStringLiteral("12/03/2024");
        d.evaluator = QStringLiteral("Dra. Fernanda Ribeiro");
        d.webAddress = QStringLiteral("www.aprumeta.com.br");
        const auto& tables = aprumetaTables();
        const auto values = std::find_if(tables.begin(), tables.end(), [](const TableDef& t) {
            return t.name == QLatin1String("FaceVentral");
        });
        int n = 0;
        for (const FieldDef& f : values->fields) {
            if (f.type == FieldType::Float)
                d.values.insert(f.name, QString::number(0.35 + 0.17 * n++, 'f', 2).replace(u'.', u','));
            else if (f.type == FieldType::Memo)
                d.values.insert(f.name,
                                f.name.startsWith(QLatin1String("Resultado")) ? kReportText : kObservation);
            else if (f.type == FieldType::Blob)
                d.photos.insert(f.name, capturePng(f.name));
        }
        return d;
    }();
    return data;
}

// The preview's page at 100 % (96 dpi).
QImage previewCanvas()
{
    QImage canvas(report::pagePixelSize(ReportPage(), 96.0), QImage::Format_RGB32);
    canvas.setDotsPerMeterX(3780);
    canvas.setDotsPerMeterY(3780);
    return canvas;
}

void preview(const ReportPage& page, QImage& canvas)
{
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    report::paintPage(painter, page, QRectF(canvas.rect()));
}

// ---------------------------------------------------------------- Qt alone

// The same page as a plain Qt program lays it out: boxes in millimetres from the page's corner.
struct TextBox
{
    QRectF mm;
    QString text;
    double points = 10.0;
    bool bold = false;
    int flags = Qt::AlignLeft | Qt::AlignTop;
    bool followsPrevious = false; // starts where the text before it ended, as a value after its caption
};
struct Picture
{
    QRectF mm;
    QByteArray png;
};
struct QtPage
{
    std::vector<TextBox> texts;
    std::vector<QRectF> frames; // 0.2 mm
    std::vector<QLineF> lines;  // 0.2 mm
    std::vector<Picture> pictures;
};

constexpr int kWrap = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

struct Row
{
    const char* label;
    const char* column;
    const char* unit;
};
struct Section
{
    const char* photo;
    const char* title;
    std::vector<Row> rows;
    const char* result;
    double resultHeight;
    const char* observation;
    const char* suffix = ""; // of the row columns
};

std::vector<Row> profileRows()
{
    return {{"Ápice posterior  Prumo", "ApicePosteriorPrumo", "cm"},
            {"Pavilhão Auditivo", "PavilhaoAuditivo", "cm"},
            {"Acrômio", "AcromioPerfil", "cm"},
            {"Lordose Lombar", "LordoseLombar", "cm"},
            {"Crista Ilíaca", "CristaIliacaPerfil", "cm"}};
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
                 42.6,
                 "Observ_Ventral"},
                {"FotoPosterior",
                 "Face Posterior",
                 {{"Ângulo Inferior da Escapula Direita", "Escapula", "mt"},
                  {"Ângulo Inferior da Escapula Esquerda", "Escapula_E", "mt"},
                  {"Ângulo de Tales Direito", "AnguloTale", "cm"},
                  {"Ângulo de Tales Esquerdo", "AnguloTale_E", "cm"}},
                 "ResultadoPosterior",
                 42.6,
                 "Observ_Posterior"}};
    case ExamReport::QuickRepPerfil:
        return {
            {"FotoPerfilDireito", "Perfil Direito", profileRows(), "ResultadoPerfil", 42.6, "Observ_Perfil"},
            {"FotoPerfilEsquerdo", "Perfil Esquerdo", profileRows(), "ResultadoPerfil_E", 42.6,
             "Observ_Perfil_E", "_E"}};
    case ExamReport::QuickRepFlexao:
        return {{"FotoFlexaoVentral",
                 "Flexão Anterior ",
                 {{"Ápice da Curvatura do Dorso (Direito)", "EspinhaIliacaPosterior", "mt"},
                  {"Ápice da Curvatura do Dorso (Esquerdo)", "EspinhaIliacaPosterior_E", "mt"}},
                 "ResultadoFlexaoVentral",
                 42.6,
                 "Observ_Flex_Ventral"},
                {"FotoFlexaoPerfil",
                 "Flexão Perfil",
                 {{"Espinha Ilíaca Postero Superior", "EspinhaIliaca", "mt"},
                  {"Ápice da Curvatura do Torax", "ApiceTorax", "mt"}},
                 "ResultadoFlexaoPerfil",
                 34.0,
                 "Observ_Flex_Perfil"}};
    case ExamReport::QuickRep2:
        break;
    }
    return {};
}

QString valueOf(const ExamReportData& d, const char* column, const char* suffix = "")
{
    return d.values.value(QLatin1String(column) + QLatin1String(suffix));
}

// Bands as the exam layouts place them; positions inside a band are from its top-left corner.
QtPage qtPage(ExamReport report, const ExamReportData& d)
{
    using namespace examlayout;
    const QPointF title(kMargin, kMargin);
    const QPointF detail(kMargin, kMargin + kTitleBandHeight);
    const QPointF footer(kMargin, a4Size().height() - kMargin - kFooterHeight);
    const int centred = Qt::AlignHCenter | Qt::AlignTop;
    const bool functional = report == ExamReport::QuickRep2;
    QtPage page;

    page.texts.push_back({QRectF(52.9, 1.0, 137.1, 8.1).translated(title),
                          functional ? QStringLiteral("Avaliação Postural Funcional")
                                     : QStringLiteral("Avaliação Postural Computadorizada"),
                          18, true});
    page.frames.push_back(QRectF(0, 12, 190, 18).translated(title));
    page.lines.push_back(QLineF(0, 21, 190, 21).translated(title));
    for (const auto& [x, y, end, caption, value] :
         {std::tuple(10.6, 14.3, 101.7, "Nome : ", d.name), std::tuple(103.7, 14.3, 135.6, "Sexo : ", d.sex),
          std::tuple(137.6, 14.3, 189.0, "Idade : ", d.age), std::tuple(10.6, 23.3, 101.7, "Data : ", d.date),
          std::tuple(103.7, 23.3, 189.0, "Avaliador(a) : ", d.evaluator)}) {
        const QRectF column = QRectF(x, y, end - x, 4.5).translated(title);
        page.texts.push_back({column, QString::fromUtf8(caption), 10, true});
        page.texts.push_back({column, value, 10, false, kWrap, true});
    }
    page.texts.push_back({QRectF(0, 2.5, 190, 3.6).translated(footer),
                          QStringLiteral("Sistema Kalvatro de Avaliação - Aprumeta"), 8, false, centred});
    page.texts.push_back({QRectF(0, 6.5, 190, 3.6).translated(footer), d.webAddress, 8, false, centred});

    if (functional) {
        const char* columns[] = {"FotoPerfilDireito", "FotoPerfilEsquerdo", "FotoVentral",
                                 "FotoPosterior",     "FotoFlexaoVentral",  "FotoFlexaoPerfil"};
        const double tops[] = {3.7, 52.4, 103.2};
        for (int i = 0; i < 6; ++i)
            page.pictures.push_back({QRectF(i % 2 ? 99.5 : 4.2, tops[i / 2], 80.7, 47.4).translated(detail),
                                     d.photos.value(QLatin1String(columns[i]))});
        page.texts.push_back({QRectF(4.2, 154.5, 180.0, kDetailBandHeight - 154.5).translated(detail),
                              valueOf(d, "Observ_Perfil_E"), 9, false, kWrap});
        return page;
    }
    double top = 3.7;
    for (const Section& s : sectionsOf(report)) {
        const auto box = [&](double x, double y, double w, double h) {
            return QRectF(x, top + y, w, h).translated(detail);
        };
        page.pictures.push_back({box(4.2, 0, 63.8, 104.5), d.photos.value(QLatin1String(s.photo))});
        page.texts.push_back({box(72.0, 0, 114.6, 6.3), QString::fromUtf8(s.title), 14, true, centred});
        double y = 9.0;
        for (const Row& row : s.rows) {
            page.texts.push_back({box(82.5, y, 77.4, 4.5), QString::fromUtf8(row.label)});
            page.texts.push_back({box(160.9, y, 10.6, 4.5), valueOf(d, row.column, s.suffix)});
            page.texts.push_back({box(171.5, y, 15.0, 4.5), QString::fromUtf8(row.unit)});
            y += 4.2;
        }
        page.texts.push_back({box(72.0, 40.0, 114.6, 6.3), QStringLiteral("Laudo"), 14, true, centred});
        page.texts.push_back(
            {box(76.0, 48.0, 110.0, s.resultHeight), valueOf(d, s.result), 10, false, kWrap});
        const double observation = 48.0 + s.resultHeight + 1.5;
        page.texts.push_back({box(76.0, observation, 110.0, 4.5), QStringLiteral("Observações:"), 10, true});
        page.texts.push_back(
            {box(76.0, observation + 5.0, 110.0, 11.0), valueOf(d, s.observation), 10, false, kWrap});
        top = 116.4;
    }
    return page;
}

void paint(const QtPage& page, QImage& canvas)
{
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const double perMm = canvas.width() / 210.0;
    const auto px = [perMm](const QRectF& mm) { return QRectF(mm.topLeft() * perMm, mm.size() * perMm); };
    p.setPen(QPen(Qt::black, 0.2 * perMm));
    for (const QRectF& frame : page.frames)
        p.drawRect(px(frame));
    for (const QLineF& line : page.lines)
        p.drawLine(QLineF(line.p1() * perMm, line.p2() * perMm));
    for (const Picture& picture : page.pictures) {
        const QRectF frame = px(picture.mm);
        const QImage photo = QImage::fromData(picture.png);
        const QSizeF fit = QSizeF(photo.size()).scaled(frame.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(frame.center() - QPointF(fit.width(), fit.height()) / 2, fit), photo);
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(frame);
    }
    QFont font(QStringLiteral("Arial"));
    double previousEnd = 0;
    for (const TextBox& t : page.texts) {
        font.setPointSizeF(t.points);
        font.setBold(t.bold);
        p.setFont(font);
        QRectF box = px(t.mm);
        if (t.followsPrevious) box.setLeft(previousEnd);
        QRectF drawn;
        p.drawText(box, t.flags, t.text, &drawn);
        previousEnd = drawn.right();
    }
}

// ---------------------------------------------------------------- the benchmarks

int photoCount(const ReportPage& page)
{
    return int(std::count_if(page.items.begin(), page.items.end(),
                             [](const PageItem& i) { return std::holds_alternative<ImageItem>(i); }));
}

// How far two pages drawn at the same size differ, as the mean grey difference of 5 mm cells (0-255).
double cellDifference(const QImage& a, const QImage& b)
{
    const QSize cells(42, 59);
    const QImage x = a.scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage y = b.scaled(cells, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int row = 0; row < cells.height(); ++row)
        for (int col = 0; col < cells.width(); ++col)
            sum += std::abs(qGray(x.pixel(col, row)) - qGray(y.pixel(col, row)));
    return sum / (cells.width() * cells.height());
}

void BM_Ours(benchmark::State& state, ExamReport which)
{
    const ExamReportData& data = exam();
    QImage canvas = previewCanvas();
    Report report;
    for (auto _ : state) {
        report = prepareExamReport(which, data);
        preview(report.pages.first(), canvas);
    }
    if (report.pages.size() != 1 ||
        photoCount(report.pages.first()) != (which == ExamReport::QuickRep2 ? 6 : 2))
        state.SkipWithError("the printout is not one page with its photographs");
}

void BM_QtAlone(benchmark::State& state, ExamReport which)
{
    const ExamReportData& data = exam();
    QImage canvas = previewCanvas();
    for (auto _ : state)
        paint(qtPage(which, data), canvas);
    // Drawn alike, the two pages differ only in glyph shapes and where a line breaks.
    QImage ours = previewCanvas();
    preview(prepareExamReport(which, data).pages.first(), ours);
    const double difference = cellDifference(ours, canvas);
    state.counters["cell_difference"] = difference;
    if (difference > 4.0) state.SkipWithError("Qt alone does not draw the same page");
}

#define PRINTOUT(report)                                                                                     \
    BENCHMARK_CAPTURE(BM_Ours, report, ExamReport::report)->Unit(benchmark::kMillisecond);                   \
    BENCHMARK_CAPTURE(BM_QtAlone, report, ExamReport::report)->Unit(benchmark::kMillisecond)
PRINTOUT(QuickRepVentral);
PRINTOUT(QuickRepPerfil);
PRINTOUT(QuickRepFlexao);
PRINTOUT(QuickRep2);

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessChosen();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter({{"BM_Ours/QuickRepVentral", "BM_QtAlone/QuickRepVentral"},
                            {"BM_Ours/QuickRepPerfil", "BM_QtAlone/QuickRepPerfil"},
                            {"BM_Ours/QuickRepFlexao", "BM_QtAlone/QuickRepFlexao"},
                            {"BM_Ours/QuickRep2", "BM_QtAlone/QuickRep2"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
