// The four exam printouts as laid out pages: where every item lands in millimetres, the exact texts,
// growing and clipped report texts, and the evaluation photographs in their frames.
#include "platform/report/PagePainter.h"
#include "workspace/ExamReports.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QtTest>

namespace {

// Page coordinates of the bands: 10 mm margins, the detail right below the 32.5 mm title band.
constexpr double kLeft = 10.0;
constexpr double kDetailTop = 42.5;
// Half a millimetre, used only by positions(). Row spacing, frames and box limits are checked to
// 0.01 mm instead.
constexpr double kTolerance = 0.5; // mm

// Encodes a plain picture of one colour as PNG bytes, the form in which ExamReportData takes its
// photographs. PNG is lossless, so photographFrames() can compare a rendered pixel with the exact
// colour given here.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix from which QImage could
    // choose one.
    image.save(&buffer, "PNG");
    return bytes;
}

// The order matters: photographFrames_data() derives the cell of each photograph on the functional
// printout from its index here, two to a row. FotoPosterior has index 3, so it is expected in the
// right column of the second row.
const QStringList kPhotoColumns{"FotoPerfilDireito", "FotoPerfilEsquerdo", "FotoVentral",
                                "FotoPosterior",     "FotoFlexaoVentral",  "FotoFlexaoPerfil"};

// Every landmark gets its own value, so each value text is found once.
const QStringList kLandmarks{"AcromioDireito",
                             "AcromioEsquerdo",
                             "CristaIliacaDireita",
                             "CristaIliacaEsquerda",
                             "Glabela",
                             "CinturaEscapular",
                             "CinturaEscapular_E",
                             "Escapula",
                             "Escapula_E",
                             "AnguloTale",
                             "AnguloTale_E",
                             "ApicePosteriorPrumo",
                             "PavilhaoAuditivo",
                             "AcromioPerfil",
                             "LordoseLombar",
                             "CristaIliacaPerfil",
                             "ApicePosteriorPrumo_E",
                             "PavilhaoAuditivo_E",
                             "AcromioPerfil_E",
                             "LordoseLombar_E",
                             "CristaIliacaPerfil_E",
                             "EspinhaIliacaPosterior",
                             "EspinhaIliacaPosterior_E",
                             "EspinhaIliaca",
                             "ApiceTorax"};

// Builds the expected text of a landmark from its place in kLandmarks. The offset of 10 keeps two
// decimals throughout: Glabela, at index 4, gives "1,14" and the last entry gives "1,34". A column
// missing from the list has index -1 and would give "1,9", so new landmarks belong in kLandmarks
// first.
QString valueOf(const QString& column)
{
    return QStringLiteral("1,%1").arg(kLandmarks.indexOf(column) + 10);
}

// A complete examination with every text and photograph filled in. Tests take it as it is, or
// change one entry of their own copy. The report and observation texts carry their column's name,
// so each can be found on the page by its exact text and a mix-up of columns shows up.
ExamReportData sample()
{
    ExamReportData d;
    d.name = QStringLiteral("MARIA DA SILVA");
    d.sex = QStringLiteral("Feminino");
    d.age = QStringLiteral("41");
    d.date = QStringLiteral("15/12/2026");
    d.evaluator = QStringLiteral("DRA. ANA");
    d.webAddress = QStringLiteral("https://www.exemplo.test");
    for (const QString& c : kLandmarks)
        d.values.insert(c, valueOf(c));
    for (const char* c : {"ResultadoVentral", "ResultadoPosterior", "ResultadoPerfil", "ResultadoPerfil_E",
                          "ResultadoFlexaoVentral", "ResultadoFlexaoPerfil"})
        d.values.insert(QLatin1String(c), QStringLiteral("Laudo de %1.").arg(QLatin1String(c)));
    for (const char* c : {"Observ_Ventral", "Observ_Posterior", "Observ_Perfil", "Observ_Perfil_E",
                          "Observ_Flex_Ventral", "Observ_Flex_Perfil"})
        d.values.insert(QLatin1String(c), QStringLiteral("Obs. %1").arg(QLatin1String(c)));
    // Hues run from 0 to 250 in steps of 50, so the six photographs all differ in colour. The 300
    // x 400 size gives the 0.75 shape that photographFrames() expects back.
    for (int i = 0; i < kPhotoColumns.size(); ++i)
        d.photos.insert(kPhotoColumns[i], png(QSize(300, 400), QColor::fromHsv(i * 50, 255, 220)));
    return d;
}

// Copies the text items out of the page's mixed item list and keeps their order. The results stay
// usable after the page itself is gone.
std::vector<TextRun> runs(const ReportPage& page)
{
    std::vector<TextRun> out;
    for (const PageItem& item : page.items)
        if (const auto* r = std::get_if<TextRun>(&item)) out.push_back(*r);
    return out;
}

// Matches the whole text, not a part of it, and returns the first hit in page order. A text
// printed twice, such as a unit, can't be told apart this way and has to be looked up by its
// position.
std::optional<TextRun> findRun(const ReportPage& page, const QString& text)
{
    for (const TextRun& r : runs(page))
        if (r.text == text) return r;
    return std::nullopt;
}

// Runs whose text starts with `prefix`, in page order.
std::vector<TextRun> runsStartingWith(const ReportPage& page, const QString& prefix)
{
    std::vector<TextRun> out;
    for (const TextRun& r : runs(page))
        if (r.text.startsWith(prefix)) out.push_back(r);
    return out;
}

// Printed width of a run in millimetres. The font is measured in page units, hence the division.
// It covers only the run's own text, so a trailing blank that was trimmed from the run doesn't
// count.
double width(const TextRun& run)
{
    return QFontMetricsF(report::unitFont(run.font)).horizontalAdvance(run.text) / report::kUnitsPerMm;
}

// True if some rectangle on the page agrees with `rect` in left, top, width and height, each
// within 0.01 mm. The tolerance absorbs floating point differences from adding up the offsets.
bool hasFrame(const ReportPage& page, const QRectF& rect)
{
    for (const PageItem& item : page.items)
        if (const auto* r = std::get_if<RectItem>(&item))
            if (std::abs(r->rect.left() - rect.left()) < 0.01 &&
                std::abs(r->rect.top() - rect.top()) < 0.01 &&
                std::abs(r->rect.width() - rect.width()) < 0.01 &&
                std::abs(r->rect.height() - rect.height()) < 0.01)
                return true;
    return false;
}

std::vector<ImageItem> images(const ReportPage& page)
{
    std::vector<ImageItem> out;
    for (const PageItem& item : page.items)
        if (const auto* i = std::get_if<ImageItem>(&item)) out.push_back(*i);
    return out;
}

// A long report text of numbered words, so every printed line starts with one.
QString longText(int words = 300)
{
    // With the default of 300 the words run from palavra0 to palavra299. longReportText() looks
    // for palavra299 to tell whether the end of the text was printed, so a new default has to be
    // carried over there.
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << QStringLiteral("palavra%1").arg(i);
    return text.join(QLatin1Char(' '));
}

// Which point of a run the expected x refers to in positions(): its left edge, or its middle,
// found by adding half the measured width. The expected y is the top of the run in both cases.
enum class Anchor
{
    Left,
    Centre
};

// One section of a printout as sectionRows() expects it. The three lists run in parallel: entry i
// of each describes the same printed row. The loop there is bounded by `labels`, so `columns` and
// `units` must be at least as long.
struct Section
{
    QString title;
    double top; // of the section, on the page
    QStringList labels;
    // Names from kLandmarks, which valueOf() turns into the value text expected in that row.
    QStringList columns;
    QStringList units;
};

} // namespace

// QTest::addColumn and QFETCH carry these types through QMetaType. The macro has to stand at
// global scope, so the declarations come after the anonymous namespace is closed.
Q_DECLARE_METATYPE(ExamReport)
Q_DECLARE_METATYPE(Anchor)
Q_DECLARE_METATYPE(Section)

class TestExamReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Items of the title band, the detail and the footer where the layouts put them.
    void positions_data()
    {
        // Each row below must stream its values in the order and with the types of these columns,
        // and positions() fetches them by these names.
        QTest::addColumn<ExamReport>("report");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Anchor>("anchor");
        QTest::addColumn<QPointF>("at"); // left edge or centre, top; page millimetres
        QTest::addColumn<double>("points");

        // The title is expected at the same spot and size on all four printouts; only its wording
        // differs for the functional one.
        const auto title = [](const char* name, ExamReport r, const char* text) {
            QTest::newRow(name) << r << QString::fromUtf8(text) << Anchor::Left << QPointF(kLeft + 52.9, 11.0)
                                << 18.0;
        };
        title("ventral title", ExamReport::QuickRepVentral, "Avaliação Postural Computadorizada");
        title("perfil title", ExamReport::QuickRepPerfil, "Avaliação Postural Computadorizada");
        title("flexao title", ExamReport::QuickRepFlexao, "Avaliação Postural Computadorizada");
        title("functional title", ExamReport::QuickRep2, "Avaliação Postural Funcional");

        // `x` counts from the left margin, and -1 marks a client's value: its place depends on the
        // printed width of its caption, so it gets no row here and is checked by captionValues().
        // `line` picks the upper (24.3 mm) or the lower (33.3 mm) line of the title band.
        const struct
        {
            const char* text;
            double x;
            int line;
        } captions[] = {{"Nome : ", 10.6, 0}, {"MARIA DA SILVA", -1, 0}, {"Sexo : ", 103.7, 0},
                        {"Feminino", -1, 0},  {"Idade : ", 137.6, 0},    {"41", -1, 0},
                        {"Data : ", 10.6, 1}, {"15/12/2026", -1, 1},     {"Avaliador(a) :", 103.7, 1},
                        {"DRA. ANA", -1, 1}};
        for (ExamReport r : {ExamReport::QuickRepVentral, ExamReport::QuickRep2})
            for (const auto& c : captions)
                if (c.x >= 0)
                    QTest::addRow("%d %s", int(r), c.text)
                        << r << QString::fromUtf8(c.text) << Anchor::Left
                        << QPointF(kLeft + c.x, c.line ? 33.3 : 24.3) << 10.0;

        // Tops of the two sections on the page, 46.2 mm and 158.9 mm. The headings are centred in
        // a column that starts 72 mm from the margin and is 114.6 mm wide, which puts their middle
        // at 10 + 72 + 57.3 = 139.3 mm.
        const double upper = kDetailTop + 3.7;
        const double lower = kDetailTop + 116.4;
        const double centre = kLeft + 72 + 114.6 / 2;
        const auto heading = [&](const char* name, ExamReport r, const char* text, double top) {
            QTest::newRow(name) << r << QString::fromUtf8(text) << Anchor::Centre << QPointF(centre, top)
                                << 14.0;
        };
        heading("Face Ventral", ExamReport::QuickRepVentral, "Face Ventral", upper);
        heading("Face Posterior", ExamReport::QuickRepVentral, "Face Posterior", lower);
        heading("Perfil Direito", ExamReport::QuickRepPerfil, "Perfil Direito", upper);
        heading("Perfil Esquerdo", ExamReport::QuickRepPerfil, "Perfil Esquerdo", lower);
        heading("Flexão Anterior", ExamReport::QuickRepFlexao, "Flexão Anterior", upper);
        heading("Flexão Perfil", ExamReport::QuickRepFlexao, "Flexão Perfil", lower);

        // The report text starts 48 mm below the top of its section, at 94.2 mm here. The rows
        // after this one build on the same offset.
        QTest::newRow("ventral report text")
            << ExamReport::QuickRepVentral << QStringLiteral("Laudo de ResultadoVentral.") << Anchor::Left
            << QPointF(kLeft + 76, upper + 48) << 10.0;
        // Below the report text: its 42.6 mm box and a gap of 1.5 mm put the label at 46.2 + 48 +
        // 42.6 + 1.5 = 138.3 mm. The lookup returns the first run with this text, so this row pins
        // the first such label in page order.
        QTest::newRow("ventral observation label")
            << ExamReport::QuickRepVentral << QStringLiteral("Observações:") << Anchor::Left
            << QPointF(kLeft + 76, upper + 48 + 42.6 + 1.5) << 10.0;
        // The observation itself stands 5 mm below its label. With the 34 mm box that makes 158.9
        // + 48 + 34 + 1.5 + 5 = 247.4 mm.
        QTest::newRow("flexion profile observation, below its 34 mm report text")
            << ExamReport::QuickRepFlexao << QStringLiteral("Obs. Observ_Flex_Perfil") << Anchor::Left
            << QPointF(kLeft + 76, lower + 48 + 34 + 1.5 + 5) << 10.0;
        QTest::newRow("functional observation")
            << ExamReport::QuickRep2 << QStringLiteral("Obs. Observ_Perfil_E") << Anchor::Left
            << QPointF(kLeft + 4.2, kDetailTop + 154.5) << 9.0;

        for (ExamReport r : {ExamReport::QuickRepFlexao, ExamReport::QuickRep2}) {
            // Measured from the bottom of an A4 sheet: 297 mm less the 10 mm margin and a 12.7 mm
            // band puts the band's top at 274.3 mm and this line at 276.8 mm. The web address
            // follows 4 mm lower. 105 mm is the middle of the 210 mm wide sheet.
            QTest::addRow("%d footer", int(r))
                << r << QStringLiteral("Sistema Kalvatro de Avaliação - Aprumeta") << Anchor::Centre
                << QPointF(105, 297 - 10 - 12.7 + 2.5) << 8.0;
            QTest::addRow("%d web address", int(r))
                << r << QStringLiteral("https://www.exemplo.test") << Anchor::Centre
                << QPointF(105, 297 - 10 - 12.7 + 6.5) << 8.0;
        }
    }
    // Lays out the sample data, finds one text and compares its place, size and font family with
    // the row. The sample texts are short enough that every printout must fit on a single page.
    void positions()
    {
        QFETCH(ExamReport, report);
        QFETCH(QString, text);
        QFETCH(Anchor, anchor);
        QFETCH(QPointF, at);
        QFETCH(double, points);
        const Report r = prepareExamReport(report, sample());
        QCOMPARE(r.pages.size(), 1);
        // Lines are printed without their trailing blanks.
        const std::optional<TextRun> run = findRun(r.pages[0], text.trimmed());
        QVERIFY2(run, qPrintable(text));
        // `topLeft` holds the left edge even for centred text, so the middle has to be worked out
        // from the measured width.
        const double x = anchor == Anchor::Left ? run->topLeft.x() : run->topLeft.x() + width(*run) / 2;
        QVERIFY2(std::abs(x - at.x()) <= kTolerance, qPrintable(QString::number(x)));
        QVERIFY2(std::abs(run->topLeft.y() - at.y()) <= kTolerance,
                 qPrintable(QString::number(run->topLeft.y())));
        QCOMPARE(run->font.pointSize, points);
        QCOMPARE(run->font.family, QStringLiteral("Arial"));
    }

    // The client's values follow their captions on the same line, before the next caption.
    void captionValues()
    {
        // One printout stands for all here. The expected x isn't a constant: it follows from the
        // width of the caption that was found.
        const ReportPage page = prepareExamReport(ExamReport::QuickRepPerfil, sample()).pages[0];
        const QList<QPair<QString, QString>> pairs{{"Nome : ", "MARIA DA SILVA"},
                                                   {"Sexo : ", "Feminino"},
                                                   {"Idade : ", "41"},
                                                   {"Data : ", "15/12/2026"},
                                                   {"Avaliador(a) :", "DRA. ANA"}};
        for (const auto& [caption, value] : pairs) {
            const std::optional<TextRun> found = findRun(page, caption.trimmed());
            QVERIFY2(found, qPrintable(caption));
            const TextRun c = *found;
            const std::optional<TextRun> v = findRun(page, value);
            QVERIFY2(v, qPrintable(value));
            QCOMPARE(v->topLeft.y(), c.topLeft.y());
            // The value may not overlap its caption, and may start at most 3 mm after it. That
            // allowance also covers the caption's trailing blank, which is gone from the run and
            // so missing from its width.
            QVERIFY(v->topLeft.x() >= c.topLeft.x() + width(c) - 0.01);
            QVERIFY(v->topLeft.x() <= c.topLeft.x() + width(c) + 3.0);
        }
    }

    // A name too long for its column is cut at a word and never runs into "Sexo : ".
    void longNameKeepsToItsColumn()
    {
        // The name begins with "MARIA" like the sample's own, so the prefix search finds the
        // shortened run without knowing where it was cut.
        ExamReportData d = sample();
        d.name = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA DE ALBUQUERQUE CAVALCANTI NETA");
        const ReportPage page = prepareExamReport(ExamReport::QuickRepVentral, d).pages[0];
        const std::vector<TextRun> name = runsStartingWith(page, QStringLiteral("MARIA"));
        QCOMPARE(name.size(), size_t(1));
        // What is printed must be the unaltered beginning of the name, shorter than the whole, and
        // must end before the "Sexo : " caption at 113.7 mm.
        QVERIFY(d.name.startsWith(name[0].text));
        QVERIFY(name[0].text.size() < d.name.size());
        QVERIFY(name[0].topLeft.x() + width(name[0]) <= kLeft + 103.7);
    }

    // Every landmark row: exact label, its value in the value column and its unit, 4.2 mm apart.
    void sectionRows_data()
    {
        QTest::addColumn<ExamReport>("report");
        QTest::addColumn<Section>("section");
        const double upper = kDetailTop + 3.7;
        const double lower = kDetailTop + 116.4;
        // Compared exactly, including the two blanks in "Ápice posterior  Prumo". Both profiles
        // share these labels and the units below; only the columns differ, by their _E suffix.
        const QStringList profileLabels{"Ápice posterior  Prumo", "Pavilhão Auditivo", "Acrômio",
                                        "Lordose Lombar", "Crista Ilíaca"};
        const QStringList cms(5, QStringLiteral("cm"));
        QTest::newRow("Face Ventral")
            << ExamReport::QuickRepVentral
            << Section{"Face Ventral",
                       upper,
                       {"Acrômio Direito", "Acrômio Esquerdo", "Crista Ilíaca Direita",
                        "Crista Ilíaca Esquerda", "Glabela", "Cintura Escapular / Pélvica (Direito)",
                        "Cintura Escapular / Pélvica (Esquerdo)"},
                       {"AcromioDireito", "AcromioEsquerdo", "CristaIliacaDireita", "CristaIliacaEsquerda",
                        "Glabela", "CinturaEscapular", "CinturaEscapular_E"},
                       {"mt", "mt", "mt", "mt", "cm", "cm", "cm"}};
        QTest::newRow("Face Posterior")
            << ExamReport::QuickRepVentral
            << Section{"Face Posterior",
                       lower,
                       {"Ângulo Inferior da Escapula Direita", "Ângulo Inferior da Escapula Esquerda",
                        "Ângulo de Tales Direito", "Ângulo de Tales Esquerdo"},
                       {"Escapula", "Escapula_E", "AnguloTale", "AnguloTale_E"},
                       {"mt", "mt", "cm", "cm"}};
        QTest::newRow("Perfil Direito") << ExamReport::QuickRepPerfil
                                        << Section{"Perfil Direito",
                                                   upper,
                                                   profileLabels,
                                                   {"ApicePosteriorPrumo", "PavilhaoAuditivo",
                                                    "AcromioPerfil", "LordoseLombar", "CristaIliacaPerfil"},
                                                   cms};
        QTest::newRow("Perfil Esquerdo")
            << ExamReport::QuickRepPerfil
            << Section{"Perfil Esquerdo",
                       lower,
                       profileLabels,
                       {"ApicePosteriorPrumo_E", "PavilhaoAuditivo_E", "AcromioPerfil_E", "LordoseLombar_E",
                        "CristaIliacaPerfil_E"},
                       cms};
        QTest::newRow("Flexão Anterior")
            << ExamReport::QuickRepFlexao
            << Section{"Flexão Anterior",
                       upper,
                       {"Ápice da Curvatura do Dorso (Direito)", "Ápice da Curvatura do Dorso (Esquerdo)"},
                       {"EspinhaIliacaPosterior", "EspinhaIliacaPosterior_E"},
                       {"mt", "mt"}};
        QTest::newRow("Flexão Perfil")
            << ExamReport::QuickRepFlexao
            << Section{"Flexão Perfil",
                       lower,
                       {"Espinha Ilíaca Postero Superior", "Ápice da Curvatura do Torax"},
                       {"EspinhaIliaca", "ApiceTorax"},
                       {"mt", "mt"}};
    }
    // Collects the labels of one section by position, then checks for each that the value and the
    // unit stand on the same line in their own columns. It works from the positions found, so only
    // the label column and the section's top are given.
    void sectionRows()
    {
        QFETCH(ExamReport, report);
        QFETCH(Section, section);
        const ReportPage page = prepareExamReport(report, sample()).pages[0];
        const std::vector<TextRun> all = runs(page);
        // The section's rows are the runs at the label column between its title and its "Laudo".
        std::vector<TextRun> labels;
        // The 40 mm limit ends the search above the report text at 48 mm and keeps the other
        // section's labels out, as they share the same x. Seven rows, the most in a section, span
        // only 6 x 4.2 = 25.2 mm.
        for (const TextRun& r : all)
            if (std::abs(r.topLeft.x() - (kLeft + 82.5)) < 0.01 && r.topLeft.y() > section.top &&
                r.topLeft.y() < section.top + 40)
                labels.push_back(r);
        // Also guards the loop and `labels.back()` below: a failed QCOMPARE leaves the method
        // before an absent label is read.
        QCOMPARE(int(labels.size()), section.labels.size());
        for (int i = 0; i < section.labels.size(); ++i) {
            QCOMPARE(labels[size_t(i)].text, section.labels[i]);
            const double y = labels[size_t(i)].topLeft.y();
            // The first row has no predecessor; from the second on, each must lie one row height
            // below the one before.
            if (i > 0) QVERIFY(std::abs(y - labels[size_t(i - 1)].topLeft.y() - 4.2) < 0.01);
            const std::optional<TextRun> value = findRun(page, valueOf(section.columns[i]));
            QVERIFY2(value, qPrintable(section.columns[i]));
            QCOMPARE(value->topLeft, QPointF(kLeft + 160.9, y));
            bool unitFound = false;
            // "mt" and "cm" occur many times on a page, so the unit is found by its position and
            // its text is compared afterwards. If nothing stands there, `unitFound` stays false.
            for (const TextRun& r : all)
                if (r.topLeft == QPointF(kLeft + 171.5, y)) unitFound = r.text == section.units[i];
            QVERIFY2(unitFound, qPrintable(section.units[i]));
        }
        // "Laudo" heads the report text, below the rows.
        int laudos = 0;
        // Only the bare word counts. The sample's report texts start with "Laudo de" and don't
        // match, and the limits leave out the heading of the other section.
        for (const TextRun& r : all)
            if (r.text == QStringLiteral("Laudo") && r.topLeft.y() > labels.back().topLeft.y() &&
                r.topLeft.y() < section.top + 48)
                ++laudos;
        QCOMPARE(laudos, 1);
    }

    // Photographs: each fitted in its frame and centred; a view never captured prints its frame only.
    void photographFrames_data()
    {
        QTest::addColumn<ExamReport>("report");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QRectF>("frame");
        // Frame sizes in millimetres: tall ones beside the two sections of the first three
        // printouts, wide ones on the functional printout. The 0.75 picture therefore meets both
        // cases of fitting: 63.8 mm wide and about 85.1 mm high in the first, 47.4 mm high and
        // 35.55 mm wide in the second.
        const QSizeF section(63.8, 104.5);
        const QSizeF functional(80.7, 47.4);
        const double x = kLeft + 4.2;
        QTest::newRow("ventral") << ExamReport::QuickRepVentral << "FotoVentral"
                                 << QRectF(QPointF(x, kDetailTop + 3.7), section);
        QTest::newRow("posterior") << ExamReport::QuickRepVentral << "FotoPosterior"
                                   << QRectF(QPointF(x, kDetailTop + 116.4), section);
        QTest::newRow("right profile") << ExamReport::QuickRepPerfil << "FotoPerfilDireito"
                                       << QRectF(QPointF(x, kDetailTop + 3.7), section);
        QTest::newRow("left profile") << ExamReport::QuickRepPerfil << "FotoPerfilEsquerdo"
                                      << QRectF(QPointF(x, kDetailTop + 116.4), section);
        QTest::newRow("ventral flexion") << ExamReport::QuickRepFlexao << "FotoFlexaoVentral"
                                         << QRectF(QPointF(x, kDetailTop + 3.7), section);
        QTest::newRow("profile flexion") << ExamReport::QuickRepFlexao << "FotoFlexaoPerfil"
                                         << QRectF(QPointF(x, kDetailTop + 116.4), section);
        const double lefts[2] = {kLeft + 4.2, kLeft + 99.5};
        const double tops[3] = {kDetailTop + 3.7, kDetailTop + 52.4, kDetailTop + 103.2};
        // Fills the grid row by row: `i % 2` is the column and `i / 2` the row. FotoVentral, at
        // index 2, is expected at the left of the second row, at 14.2 mm and 94.9 mm.
        for (int i = 0; i < 6; ++i)
            QTest::addRow("functional %s", qPrintable(kPhotoColumns[i]))
                << ExamReport::QuickRep2 << kPhotoColumns[i]
                << QRectF(QPointF(lefts[i % 2], tops[i / 2]), functional);
    }
    // Checks one photograph twice, first in the laid out items and then in the rendered pixels,
    // and repeats both with the photograph taken out of the data.
    void photographFrames()
    {
        QFETCH(ExamReport, report);
        QFETCH(QString, column);
        QFETCH(QRectF, frame);
        ExamReportData d = sample();
        const QColor colour(200, 30, 40);
        // Replaces the sample's photograph with a colour of its own, so a neighbour's picture in
        // this frame would fail the pixel comparison.
        d.photos[column] = png(QSize(300, 400), colour);

        const ReportPage page = prepareExamReport(report, d).pages[0];
        QVERIFY(hasFrame(page, frame));
        // The frame is widened by 0.01 mm on each side, since a fitted picture touches two of its
        // edges and rounding could put it just outside.
        const auto inFrame = [&](const ImageItem& i) {
            return frame.adjusted(-0.01, -0.01, 0.01, 0.01).contains(i.rect);
        };
        const std::vector<ImageItem> all = images(page);
        const auto shown = std::find_if(all.begin(), all.end(), inFrame);
        QVERIFY(shown != all.end());
        // Fitted: as wide or as high as the frame, with the picture's shape, centred.
        QVERIFY(std::abs(shown->rect.width() - frame.width()) < 0.01 ||
                std::abs(shown->rect.height() - frame.height()) < 0.01);
        QVERIFY(std::abs(shown->rect.width() / shown->rect.height() - 0.75) < 0.01);
        QVERIFY((shown->rect.center() - frame.center()).manhattanLength() < 0.01);

        // Rendered at 5 pixels per millimetre: the picture's colour in the frame's middle, the frame's
        // edge dark where the layout puts it.
        const QImage sheet = report::renderPage(page, 127.0);
        const QPoint middle = (frame.center() * 5).toPoint();
        QCOMPARE(sheet.pixelColor(middle), colour);
        const int edgeX = qRound(frame.left() * 5);
        // Two pixels above the frame's lower edge. In the tall frames this is below the picture;
        // in the wide ones the picture fills the height but stays clear of the left edge. Either
        // way, a dark pixel at `edgeX` comes from the frame and not from the photograph.
        const int belowPicture = middle.y() + qRound(frame.height() * 5 / 2) - 2;
        // A thin line can fall on either side of a pixel boundary or be blended over two pixels,
        // so the darkest of three neighbouring columns is taken. 255 is white, the value of blank
        // paper.
        int darkest = 255;
        for (int x = edgeX - 1; x <= edgeX + 1; ++x)
            darkest = std::min(darkest, qGray(sheet.pixel(x, belowPicture)));
        QVERIFY2(darkest < 160, qPrintable(QString::number(darkest)));

        // Never captured: the frame alone.
        d.photos.remove(column);
        // The other photographs stay in the data, so the check below is limited to pictures inside
        // this frame rather than asking for a page without any.
        const ReportPage empty = prepareExamReport(report, d).pages[0];
        QVERIFY(hasFrame(empty, frame));
        const std::vector<ImageItem> left = images(empty);
        QVERIFY(std::none_of(left.begin(), left.end(), inFrame));
        QCOMPARE(report::renderPage(empty, 127.0).pixelColor(middle), QColor(Qt::white));
    }

    // A long report text grows its box and pushes what lies below down; a clipped one prints the whole
    // lines that fit its box and drops the rest.
    void longReportText_data()
    {
        // `clippedHeight` selects the behaviour expected: 0 means the box grows, any other value
        // is the fixed height of a box that clips. Only the clipped rows make use of `top`.
        QTest::addColumn<ExamReport>("report");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("below"); // the observation printed below it
        QTest::addColumn<double>("top");    // of the report text, on the page
        QTest::addColumn<double>("clippedHeight");
        const double upper = kDetailTop + 3.7 + 48;
        const double lower = kDetailTop + 116.4 + 48;
        QTest::newRow("ventral grows") << ExamReport::QuickRepVentral << "ResultadoVentral"
                                       << "Obs. Observ_Ventral" << upper << 0.0;
        QTest::newRow("posterior clipped") << ExamReport::QuickRepVentral << "ResultadoPosterior"
                                           << "Obs. Observ_Posterior" << lower << 42.6;
        QTest::newRow("right profile grows") << ExamReport::QuickRepPerfil << "ResultadoPerfil"
                                             << "Obs. Observ_Perfil" << upper << 0.0;
        QTest::newRow("left profile grows") << ExamReport::QuickRepPerfil << "ResultadoPerfil_E"
                                            << "Obs. Observ_Perfil_E" << lower << 0.0;
        QTest::newRow("ventral flexion grows") << ExamReport::QuickRepFlexao << "ResultadoFlexaoVentral"
                                               << "Obs. Observ_Flex_Ventral" << upper << 0.0;
        QTest::newRow("profile flexion clipped") << ExamReport::QuickRepFlexao << "ResultadoFlexaoPerfil"
                                                 << "Obs. Observ_Flex_Perfil" << lower << 34.0;
    }
    // Prints a 300 word text in one report field and gathers its lines from all pages, because a
    // growing text may run on to further ones. The clipped and the growing case are then judged by
    // different rules.
    void longReportText()
    {
        QFETCH(ExamReport, report);
        QFETCH(QString, column);
        QFETCH(QString, below);
        QFETCH(double, top);
        QFETCH(double, clippedHeight);
        ExamReportData d = sample();
        d.values[column] = longText();
        const Report r = prepareExamReport(report, d);

        // The text's lines over all pages, and the observation's place after them.
        std::vector<TextRun> lines;
        std::optional<TextRun> observation;
        int observationPage = -1;
        for (int p = 0; p < r.pages.size(); ++p) {
            // Every word begins with "palavra", so wherever the text is broken between words, each
            // printed line is caught by this prefix.
            for (const TextRun& run : runsStartingWith(r.pages[p], QStringLiteral("palavra")))
                lines.push_back(run);
            if (auto o = findRun(r.pages[p], below)) {
                observation = o;
                observationPage = p;
            }
        }
        QVERIFY(observation);
        QVERIFY(lines.size() > 2);
        // Taken from the font of a printed line, so the limits below follow whatever metrics the
        // machine's font has.
        const double lineHeight =
            QFontMetricsF(report::unitFont(lines[0].font)).height() / report::kUnitsPerMm;
        const bool clipped = clippedHeight > 0;
        if (clipped) {
            // Whole lines inside the box only, and the last word of the text lost.
            QCOMPARE(r.pages.size(), 1);
            QVERIFY(lines.front().topLeft.y() >= top - 0.01);
            // Together these two checks pin the number of lines: the last one ends inside the box,
            // and one more would have gone past it. With lines of 4 mm, a 42.6 mm box would hold
            // ten, as an eleventh would end at 44 mm.
            QVERIFY(lines.back().topLeft.y() + lineHeight <= top + clippedHeight + 0.01);
            QVERIFY(lines.back().topLeft.y() + 2 * lineHeight > top + clippedHeight);
            QVERIFY(!lines.back().text.contains(QStringLiteral("palavra299")));
            // The clipped box keeps its height, so the observation stays where a short text would
            // leave it: 206.9 + 34 + 1.5 + 5 = 247.4 mm for the profile flexion, the same place as
            // in positions().
            QCOMPARE(observation->topLeft.y(), top + clippedHeight + 1.5 + 5);
        } else {
            // Every word printed, the observation below the last line.
            QVERIFY(lines.back().text.endsWith(QStringLiteral("palavra299")));
            QStringList words;
            for (const TextRun& l : lines)
                words << l.text;
            // The lines are joined with a blank and runs of blanks reduced to one, so where the
            // text was broken doesn't matter, while a lost, doubled or misplaced word does.
            QCOMPARE(words.join(QLatin1Char(' ')).simplified(), longText().simplified());
            // Heights start again on each page, so a distance between two runs has a meaning only
            // within one page. The gap is therefore compared only when the observation is on the
            // last page and stands lower than the final line.
            if (observationPage == r.pages.size() - 1 && lines.back().topLeft.y() < observation->topLeft.y())
                QVERIFY(observation->topLeft.y() >= lines.back().topLeft.y() + lineHeight + 1.5);
            // Each page keeps its footer.
            for (const ReportPage& page : r.pages)
                QVERIFY(findRun(page, QStringLiteral("Sistema Kalvatro de Avaliação - Aprumeta")));
        }
    }

    // The lower section is never torn apart: when the upper report text pushes it off the page, its
    // photograph and its title move to the next page together.
    void lowerSectionMovesWhole()
    {
        ExamReportData d = sample();
        // 80 words are enough to push the lower section off the first page, yet short enough that
        // everything ends on the second.
        d.values[QStringLiteral("ResultadoPerfil")] = longText(80);
        const Report r = prepareExamReport(ExamReport::QuickRepPerfil, d);
        QCOMPARE(r.pages.size(), 2);
        QVERIFY(findRun(r.pages[0], QStringLiteral("Perfil Direito")));
        QVERIFY(!findRun(r.pages[0], QStringLiteral("Perfil Esquerdo")));
        const std::optional<TextRun> title = findRun(r.pages[1], QStringLiteral("Perfil Esquerdo"));
        QVERIFY(title);
        // Title and frame share the same top in a section, so the frame is expected at the height
        // where the title was found, wherever the section lands on the new page.
        QVERIFY(hasFrame(r.pages[1], QRectF(kLeft + 4.2, title->topLeft.y(), 63.8, 104.5)));
        // The last landmark row of the section, "1,30", shows that the rows came along with the
        // title and the frame.
        QVERIFY(findRun(r.pages[1], valueOf(QStringLiteral("CristaIliacaPerfil_E"))));
    }
};

// Creates the Qt application object before running the tests; measuring fonts and painting text
// depend on it. The moc output is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestExamReports)
#include "tst_examreports.moc"
