// The printouts from the real workspace: the print configuration, the stamp before every print, the
// previews, "Todas" to the printer, and a saved report through the export tool into PDF.
#include "WorkspaceFixture.h"
#include "data/InstallationSettings.h"
#include "exportar/Exportar.h"
#include "exportar/Main.h"
#include "exportar/PreviewQR.h"
#include "exportar/Report.h"
#include "platform/controls/DBEdit.h"
#include "platform/controls/DBMemo.h"
#include "platform/imageview/DBImage.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportFile.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/report/preview/ReportPreview.h"
#include "platform/report/preview/ReportPrinting.h"
#include "tests/exportar/ReaderChecks.h"
#include "workspace/JpegQualityDialog.h"
#include "workspace/PanelAvaliacao.h"
#include "workspace/PrintConfiguration.h"

#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

const QString kNoExam = QStringLiteral("Não há exame aberto para imprimir. Crie um exame pelo menu "
                                       "\"Arquivo › Novo Exame\" e escolha-o na lista antes de imprimir.");

QImage flat(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QStringList pageTexts(const ReportPage& page)
{
    QStringList out;
    for (const PageItem& item : page.items)
        if (const auto* r = std::get_if<TextRun>(&item)) out << r->text;
    return out;
}

QStringList reportTexts(const Report& report)
{
    QStringList out;
    for (const ReportPage& page : report.pages)
        out += pageTexts(page);
    return out;
}

int imageCount(const Report& report)
{
    int n = 0;
    for (const ReportPage& page : report.pages)
        for (const PageItem& item : page.items)
            n += std::holds_alternative<ImageItem>(item);
    return n;
}

QString pdfText(const QString& pdf)
{
    QByteArray out;
    if (readers::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")},
                     &out) != 0)
        return {};
    return QString::fromUtf8(out);
}

} // namespace

class TestPrintouts : public WorkspaceTest
{
    Q_OBJECT

    QTemporaryDir m_files;
    // What the last preview showed, and the window's caption.
    Report m_previewed;
    QString m_previewCaption;
    int m_previews = 0;

    TAvaliadorArticular& open(const QString& engine, bool withExam = true)
    {
        newStore(engine);
        const int client = storeClient(*m_db, QStringLiteral("ANA SOUZA"), {}, 41);
        if (withExam) exam::ExamSession(*m_db).createExam(client);
        return showWorkspace(QStringLiteral("ANA SOUZA"));
    }
    QVariantMap stored()
    {
        return storedRow(*m_db, QStringLiteral("FaceVentral.db"), QStringLiteral("Controle"), exam());
    }
    // The next preview records its pages and closes, optionally after saving the report.
    void expectPreview(const QString& saveAs = {})
    {
        m_script->onModal([this, saveAs](QDialog& d) {
            auto& preview = dynamic_cast<PreviewWindow&>(d);
            m_previewCaption = preview.windowTitle();
            m_previewed = preview.preview()->pagePrinter()->report();
            ++m_previews;
            if (!saveAs.isEmpty()) {
                m_script->answerFile({saveAs, 0});
                preview.saveReport();
            }
            return int(QDialog::Accepted);
        });
    }
    void type(const QString& column, const QString& text)
    {
        DBEdit* box = m_window->PanelAvaliacao1->box(column);
        QVERIFY2(box, qPrintable(column));
        box->selectAll();
        typeText(box, text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        installErrorTranslation();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        setInstallationEvaluatorName(QStringLiteral("DRA. ANA"));
    }
    void cleanup()
    {
        m_window.reset();
        m_script.reset();
        m_db.reset();
        m_store.reset();
        m_previews = 0;
        reportprint::programPrinter().setOutputFileName({});
    }

    // Hidden until asked for; the opener shows it and stamps the exam; "X" hides it again.
    void configurationPanel()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        PrintConfiguration* p = w.PanelImprimir;
        QVERIFY(!p->isVisible());
        QCOMPARE(p->Titulo->text(), QStringLiteral("Configuração de Impressão"));
        QStringList captions;
        for (QPushButton* b : {p->BitBtn2, p->BitBtn5, p->BitBtn7, p->BitBtn8, p->BitBtn9})
            captions << b->text();
        QCOMPARE(captions,
                 (QStringList{"Face Ventral / Posterior", "Face Perfilada", "Flexão", "Todas", "X"}));
        QVERIFY(stored().value(QStringLiteral("Avaliador")).toString().isEmpty());

        QTest::mouseClick(w.Label52, Qt::LeftButton);
        QVERIFY(p->isVisible());
        QVERIFY(w.rect().contains(p->geometry()));
        QCOMPARE(stored().value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));
        QVERIFY(w.Query3->isEditing());

        // Its buttons can be used again and again; it stays until "X".
        for (int i = 0; i < 2; ++i) {
            expectPreview();
            p->BitBtn5->click();
        }
        QCOMPARE(m_previews, 2);
        QVERIFY(p->isVisible());
        p->BitBtn9->click();
        QVERIFY(!p->isVisible());
        QVERIFY(m_script->messages().isEmpty());
    }

    // Each report in the standard preview, with the exam's saved state; the record stays in editing.
    void previews_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("headings");
        for (const QString engine : {"sqlite", "postgresql"}) {
            QTest::addRow("%s ventral", qPrintable(engine))
                << engine << "BitBtn2"
                << "Avaliação Postural Computadorizada" << QStringList{"Face Ventral", "Face Posterior"};
            QTest::addRow("%s perfil", qPrintable(engine))
                << engine << "BitBtn5"
                << "Avaliação Postural Computadorizada" << QStringList{"Perfil Direito", "Perfil Esquerdo"};
            QTest::addRow("%s flexao", qPrintable(engine))
                << engine << "BitBtn7"
                << "Avaliação Postural Computadorizada" << QStringList{"Flexão Anterior", "Flexão Perfil"};
            QTest::addRow("%s fisiodiagnostico", qPrintable(engine))
                << engine << "Fisiodiagnostico1"
                << "Avaliação Postural Funcional" << QStringList{};
        }
    }
    void previews()
    {
        QFETCH(QString, engine);
        QFETCH(QString, trigger);
        QFETCH(QString, title);
        QFETCH(QStringList, headings);
        SKIP_UNAVAILABLE_ENGINE(engine);
        TAvaliadorArticular& w = open(engine);
        // The ventral face captured and commented; every other view never captured.
        clickRow(w.DBGrid2, 2);
        m_script->answerCapture(flat(QSize(60, 90), QColor(30, 160, 60)));
        w.btNovaCons->click();
        type(QStringLiteral("Glabela"), QStringLiteral("2,5"));
        w.PanelAvaliacao1->ruleButtons[2]->click();
        // An observation typed and not evaluated: the stamp saves it with the rest.
        QTest::mouseClick(w.PanelAvaliacao1->thumbnails[1], Qt::LeftButton);
        typeText(w.PanelAvaliacao1->memos[1], QStringLiteral("Sem dor ao movimento."));
        w.PanelAvaliacao1->BitBtn1->click();
        m_script->clear();

        expectPreview();
        if (auto* action = w.findChild<QAction*>(trigger))
            action->trigger();
        else
            w.PanelImprimir->findChild<QPushButton*>(trigger)->click();
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
        QCOMPARE(m_previews, 1);
        QCOMPARE(m_previewCaption, QStringLiteral("Visualizar Impressão"));
        QCOMPARE(m_previewed.title, title);
        const QStringList texts = reportTexts(m_previewed);
        QCOMPARE(texts.first(), title);
        for (const QString& expected :
             QStringList{"ANA SOUZA", "41", QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                         "DRA. ANA"} +
                 headings)
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        if (trigger == QStringLiteral("BitBtn2")) {
            QVERIFY(texts.contains(QStringLiteral("2,5")));
            QVERIFY(texts.contains(QStringLiteral("Laudo")));
        }
        if (trigger == QStringLiteral("Fisiodiagnostico1"))
            QVERIFY(texts.contains(QStringLiteral("Sem dor ao movimento.")));
        // Only the ventral face was captured: one picture, the other frames empty.
        const bool showsVentral =
            trigger == QStringLiteral("BitBtn2") || trigger == QStringLiteral("Fisiodiagnostico1");
        QCOMPARE(imageCount(m_previewed), showsVentral ? 1 : 0);
        QVERIFY(w.Query3->isEditing());
    }

    // An evaluator typed in the panel gives way to the installation's at the print; values typed and
    // not yet evaluated are saved and printed, the derived ones as last stored.
    void stampSavesTypedValues()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        QTest::mouseClick(w.thumbnails[2], Qt::LeftButton); // the ventral face, no capture
        PanelAvaliacao& panel = *w.PanelAvaliacao1;
        panel.DBEditAvaliador->selectAll();
        typeText(panel.DBEditAvaliador, QStringLiteral("OUTRO NOME"));
        type(QStringLiteral("AcromioDireito"), QStringLiteral("1,47"));
        type(QStringLiteral("AcromioEsquerdo"), QStringLiteral("1,41"));
        panel.BitBtn1->click();

        expectPreview();
        w.Imprimir1->trigger();
        w.PanelImprimir->BitBtn2->click();
        const QStringList texts = reportTexts(m_previewed);
        QVERIFY(texts.contains(QStringLiteral("DRA. ANA")));
        QVERIFY(!texts.contains(QStringLiteral("OUTRO NOME")));
        QVERIFY(texts.contains(QStringLiteral("1,47")));
        QVERIFY(texts.contains(QStringLiteral("1,41")));
        const QVariantMap row = stored();
        QCOMPARE(row.value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));
        QCOMPARE(row.value(QStringLiteral("AcromioDireito")).toString(), QStringLiteral("1,47"));
        // Not evaluated: no difference and no report text yet.
        QVERIFY(row.value(QStringLiteral("DiferencaAcromio")).toString().isEmpty());
        QVERIFY(row.value(QStringLiteral("ResultadoVentral")).toString().isEmpty());
        QVERIFY(w.Query3->isEditing());
    }

    // An exam whose values record is missing gets one at the stamp, with its keys and the evaluator.
    void missingValuesRecord()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        {
            Query del(*m_db);
            del.setSql({QStringLiteral("Select * From FaceVentral where Controle = :c")});
            del.setParam(QStringLiteral("c"), QString::number(exam()));
            del.open();
            del.remove();
        }
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 0);
        clickRow(w.DBGrid3, 0);
        expectPreview();
        w.Fisiodiagnostico1->trigger();
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 1);
        const QVariantMap row = stored();
        QCOMPARE(row.value(QStringLiteral("CodCliente")).toString(), w.clientCode());
        QCOMPARE(row.value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));
        QVERIFY(row.value(QStringLiteral("Glabela")).toString().isEmpty());
        QCOMPARE(m_previews, 1);
    }

    // Without an exam nothing is stamped or shown; the user is told why.
    void withoutExam()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"), false);
        w.Imprimir1->trigger();
        QVERIFY(w.PanelImprimir->isVisible());
        QVERIFY(m_script->messages().isEmpty());
        for (QPushButton* b : {w.PanelImprimir->BitBtn2, w.PanelImprimir->BitBtn8}) {
            m_script->clear();
            b->click();
            QCOMPARE(m_script->messages(), QStringList{kNoExam});
        }
        m_script->clear();
        w.Fisiodiagnostico1->trigger();
        QCOMPARE(m_script->messages(), QStringList{kNoExam});
        QCOMPARE(m_previews, 0);
        QCOMPARE(rowCount(*m_db, QStringLiteral("FaceVentral.db")), 0);
    }

    // "Todas": the three computed reports in order, straight to the printer, no preview.
    void todasToPrinter()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        const QString pdf = m_files.filePath(QStringLiteral("todas.pdf"));
        QPrinter& printer = reportprint::programPrinter();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        w.Imprimir1->trigger();
        w.PanelImprimir->BitBtn8->click();
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
        QCOMPARE(m_previews, 0);
        QCOMPARE(stored().value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));

        if (!readers::available(QStringLiteral("pdftotext"))) QSKIP("pdftotext is not installed");
        QByteArray info;
        QCOMPARE(readers::run(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
        QVERIFY2(QString::fromUtf8(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))),
                 info.constData());
        const QString text = pdfText(pdf);
        const qsizetype ventral = text.indexOf(QStringLiteral("Face Ventral"));
        const qsizetype perfil = text.indexOf(QStringLiteral("Perfil Direito"));
        const qsizetype flexao = text.indexOf(QStringLiteral("Flexão Anterior"));
        QVERIFY2(ventral >= 0 && ventral < perfil && perfil < flexao, qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("ANA SOUZA")), 3);
    }

    // Without a printer "Todas" says so and offers the three reports as one PDF.
    void todasWithoutPrinter()
    {
        if (reportprint::lookUpPrinters() != reportprint::PrinterLookup::None)
            QSKIP("this machine has a printer installed");
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        const QString pdf = m_files.filePath(QStringLiteral("sem impressora.pdf"));
        m_script->answer(Interaction::Answer::Ok);
        m_script->answerFile({pdf, 0});
        w.Imprimir1->trigger();
        w.PanelImprimir->BitBtn8->click();
        QCOMPARE(m_script->messages(), QStringList{QStringLiteral("Nenhuma impressora instalada")});
        QCOMPARE(m_script->shown().first().icon, Interaction::Icon::Warning);
        QCOMPARE(m_script->shown().first().choices.first(), QStringLiteral("Salvar PDF"));
        QByteArray info;
        QCOMPARE(readers::run(QStringLiteral("pdfinfo"), {pdf}, &info), 0);
        QVERIFY2(QString::fromUtf8(info).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))),
                 info.constData());
        // The stamp came first and stays.
        QCOMPARE(stored().value(QStringLiteral("Avaliador")).toString(), QStringLiteral("DRA. ANA"));
    }

    // From the workspace to the client's PDF: an exam with a photograph and every view evaluated, each
    // report saved from its preview, opened by the export tool and written in both PDF kinds, which
    // independent readers accept and show with the client, the report text and the photograph.
    void savedReportsThroughExportar()
    {
        for (const char* tool : {"qpdf", "pdftoppm"})
            if (!readers::available(QLatin1String(tool))) QSKIP("PDF readers are not installed");
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));

        // A photograph imported into the right profile.
        const QString photo = m_files.filePath(QStringLiteral("foto.jpg"));
        QVERIFY(flat(QSize(300, 400), QColor(90, 120, 200)).save(photo, "JPEG", 95));
        clickRow(w.DBGrid2, 0);
        m_script->answerFile({photo, 0});
        m_script->onModal([](QDialog& d) {
            dynamic_cast<JpegQualityDialog&>(d);
            return int(QDialog::Accepted);
        });
        w.BtnImportar->click();
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));

        // Every view captured, measured and evaluated; each capture its own colour.
        const QList<QPair<QString, QString>> values[6] = {
            {{"ApicePosteriorPrumo", "1"},
             {"PavilhaoAuditivo", "3"},
             {"AcromioPerfil", "2,5"},
             {"LordoseLombar", "4"},
             {"CristaIliacaPerfil", "1,5"}},
            {{"ApicePosteriorPrumo_E", "1"},
             {"PavilhaoAuditivo_E", "3"},
             {"AcromioPerfil_E", "2,5"},
             {"LordoseLombar_E", "4"},
             {"CristaIliacaPerfil_E", "1,5"}},
            {{"AcromioDireito", "1,45"},
             {"AcromioEsquerdo", "1,40"},
             {"CristaIliacaDireita", "0,95"},
             {"CristaIliacaEsquerda", "0,95"},
             {"Glabela", "0"},
             {"CinturaEscapular", "2"}},
            {{"Escapula", "1,25"}, {"Escapula_E", "1,20"}, {"AnguloTale", "3"}, {"AnguloTale_E", "3"}},
            {{"EspinhaIliacaPosterior", "0,52"}, {"EspinhaIliacaPosterior_E", "0,50"}},
            {{"EspinhaIliaca", "0,95"}, {"ApiceTorax", "1"}}};
        const QColor captures[6] = {QColor(200, 40, 40),  QColor(40, 200, 40),  QColor(40, 40, 200),
                                    QColor(200, 200, 40), QColor(40, 200, 200), QColor(200, 40, 200)};
        for (int view = 0; view < 6; ++view) {
            clickRow(w.DBGrid2, view);
            m_script->answerCapture(flat(QSize(300, 450), captures[view]));
            w.btNovaCons->click();
            for (const auto& [column, text] : values[view])
                type(column, text);
            // The functional report prints the left profile's observation.
            if (view == 1)
                typeText(w.PanelAvaliacao1->memos[1], QStringLiteral("Ombros e quadril alinhados."));
            w.PanelAvaliacao1->ruleButtons[view]->click();
            QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
            w.PanelAvaliacao1->BitBtn1->click();
        }
        QVERIFY(!stored().value(QStringLiteral("ResultadoVentral")).toString().isEmpty());

        // Each preview saves its report file.
        struct Printout
        {
            const char* trigger;
            const char* file;
            QString heading;
            QColor upperPhoto;
        };
        const Printout printouts[] = {
            {"BitBtn2", "ventral.qrp", "Face Ventral", captures[2]},
            {"BitBtn5", "perfil.qrp", "Perfil Direito", captures[0]},
            {"BitBtn7", "flexao.qrp", "Flexão Anterior", captures[4]},
            {"Fisiodiagnostico1", "funcional.qrp", "Avaliação Postural Funcional", captures[0]}};
        w.Imprimir1->trigger();
        for (const Printout& p : printouts) {
            expectPreview(m_files.filePath(QLatin1String(p.file)));
            if (auto* action = w.findChild<QAction*>(QLatin1String(p.trigger)))
                action->trigger();
            else
                w.PanelImprimir->findChild<QPushButton*>(QLatin1String(p.trigger))->click();
            QVERIFY(QFileInfo::exists(m_files.filePath(QLatin1String(p.file))));
        }

        // The export tool opens each file as it was previewed and writes both kinds of PDF.
        for (const Printout& p : printouts) {
            const QString file = m_files.filePath(QLatin1String(p.file));
            m_script->answerFile({file, 0});
            std::unique_ptr<ExportarParts> tool =
                startExportar({QStringLiteral("Exportar"), QStringLiteral("KALVA")});
            QVERIFY(tool);
            tool->MainForm->show();
            QTRY_VERIFY(tool->FPreviewQR && tool->FPreviewQR->isVisible());
            const Report report = tool->Rep->QRPrinter()->report();
            QVERIFY(reportTexts(report).contains(p.heading));
            QVERIFY(reportTexts(report).contains(QStringLiteral("ANA SOUZA")));
            const QImage reference = report::renderPage(report.pages[0], 96);
            for (int entry : {1, 2}) { // high and low compression
                const QString base = m_files.filePath(
                    QStringLiteral("%1-%2").arg(QLatin1String(p.file).chopped(4)).arg(entry));
                m_script->answerFile({base, entry - 1});
                tool->FPreviewQR->TBSave->trigger();
                QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
                const QString pdf = base + QStringLiteral(".PDF");
                QVERIFY2(QFileInfo::exists(pdf), qPrintable(pdf));
                QCOMPARE(readers::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), 0);
                // The page raster lies 506 x 715 points from 52 points off the sheet's left edge.
                const QImage sheet = readers::viaPdftoppm(pdf, 96);
                QVERIFY(!sheet.isNull());
                const QImage page =
                    sheet
                        .copy(QRect(qRound(52 * 96 / 72.0), 0, qRound(506 * 96 / 72.0),
                                    qRound(715 * 96 / 72.0)))
                        .scaled(reference.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                // Where the layout puts the client's line, the report text and the upper photograph,
                // the PDF shows what the preview showed: compared a little blurred (the PDF's raster is
                // resampled), it stays far closer to the preview than an empty box would be.
                const auto pixels = [](QRectF mm) {
                    return QRectF(mm.topLeft() * 96 / 25.4, mm.size() * 96 / 25.4).toRect();
                };
                const auto region = [&](QRectF mm) {
                    const QRect px = pixels(mm);
                    return readers::difference(page.copy(px), reference.copy(px), px.size() / 6);
                };
                const auto blank = [&](QRectF mm) {
                    const QRect px = pixels(mm);
                    QImage white(px.size(), QImage::Format_RGB32);
                    white.fill(Qt::white);
                    return readers::difference(white, reference.copy(px), px.size() / 6);
                };
                const bool functional = QLatin1String(p.trigger) == QLatin1String("Fisiodiagnostico1");
                const QRectF clientLine(20, 22, 170, 9);
                const QRectF photoBox =
                    functional ? QRectF(14.2, 46.2, 80.7, 47.4) : QRectF(14.2, 46.2, 63.8, 104.5);
                const QRectF textBox = functional ? QRectF(14.2, 197, 180, 10) : QRectF(86, 94.2, 110, 20);
                for (const QRectF& mm : {clientLine, photoBox, textBox})
                    QVERIFY2(region(mm) < blank(mm) / 2,
                             qPrintable(QStringLiteral("%1 at %2,%3: %4 against %5")
                                            .arg(pdf)
                                            .arg(mm.x())
                                            .arg(mm.y())
                                            .arg(region(mm))
                                            .arg(blank(mm))));
                const QColor seen = page.pixelColor((photoBox.center() * 96 / 25.4).toPoint());
                QVERIFY2(std::abs(seen.red() - p.upperPhoto.red()) < 40 &&
                             std::abs(seen.green() - p.upperPhoto.green()) < 40 &&
                             std::abs(seen.blue() - p.upperPhoto.blue()) < 40,
                         qPrintable(seen.name()));
            }
            tool->FPreviewQR->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // "Salvar PDF": a PDF of real text, its fonts embedded, that shows the page the preview shows.
    void searchablePdf()
    {
        for (const char* tool : {"pdftotext", "pdffonts", "pdftoppm"})
            if (!readers::available(QLatin1String(tool))) QSKIP("PDF readers are not installed");
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        clickRow(w.DBGrid2, 2);
        m_script->answerCapture(flat(QSize(60, 90), QColor(30, 160, 60)));
        w.btNovaCons->click();
        type(QStringLiteral("Glabela"), QStringLiteral("2,5"));
        typeText(w.PanelAvaliacao1->memos[2], QStringLiteral("Observação com acentuação: ção, ã, é."));
        w.PanelAvaliacao1->BitBtn1->click();

        const QString pdf = m_files.filePath(QStringLiteral("laudo.pdf"));
        m_script->onModal([&](QDialog& d) {
            auto& preview = dynamic_cast<PreviewWindow&>(d);
            m_previewed = preview.preview()->pagePrinter()->report();
            m_script->answerFile({m_files.filePath(QStringLiteral("laudo")), 0});
            preview.action(QStringLiteral("SavePdf"))->trigger();
            return int(QDialog::Accepted);
        });
        w.Imprimir1->trigger();
        w.PanelImprimir->BitBtn2->click();
        QVERIFY2(m_script->messages().isEmpty(), qPrintable(m_script->messages().join("; ")));
        QVERIFY(QFileInfo::exists(pdf));

        const QString text = pdfText(pdf);
        for (const QString& expected :
             {QStringLiteral("ANA SOUZA"), QStringLiteral("Face Ventral"),
              QStringLiteral("Observação com acentuação: ção, ã, é."), QStringLiteral("DRA. ANA")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        QByteArray fonts;
        QCOMPARE(readers::run(QStringLiteral("pdffonts"), {pdf}, &fonts), 0);
        const QStringList rows = QString::fromUtf8(fonts).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
        QVERIFY(!rows.isEmpty());
        // name, type (may hold blanks), encoding, emb, sub, uni, object, id: "emb" is fifth from the end.
        for (const QString& row : rows) {
            const QStringList cells = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            QVERIFY2(cells.size() >= 5 && cells[cells.size() - 5] == QLatin1String("yes"), qPrintable(row));
        }
        const QImage reference = report::renderPage(m_previewed.pages[0], 50);
        const QImage sheet = readers::viaPdftoppm(pdf, 50);
        QVERIFY(std::abs(sheet.width() - reference.width()) <= 1);
        QVERIFY2(readers::difference(sheet, reference) < 4,
                 qPrintable(QString::number(readers::difference(sheet, reference))));
    }

    // The installation's tool writes the same printout without a window, item for item; an unknown
    // exam or layout is refused with a clear message.
    void reportCommand()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        clickRow(w.DBGrid2, 0);
        m_script->answerCapture(flat(QSize(60, 90), QColor(200, 40, 40)));
        w.btNovaCons->click();
        type(QStringLiteral("PavilhaoAuditivo"), QStringLiteral("3"));
        w.PanelAvaliacao1->BitBtn1->click();
        const QString saved = m_files.filePath(QStringLiteral("preview.qrp"));
        expectPreview(saved);
        w.Imprimir1->trigger();
        w.PanelImprimir->BitBtn5->click();

        QTemporaryDir config;
        InstallationSettings settings(config.filePath(QStringLiteral("aprumeta.ini")));
        settings.setAlias(m_store->alias);
        settings.sync();
        const auto setup = [&](const QStringList& arguments, QString* err = nullptr) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("APRUMETA_CONFIG"), settings.path());
            p.setProcessEnvironment(env);
            p.start(QStringLiteral(APRUMETA_SETUP_PROGRAM), arguments);
            p.waitForFinished(60000);
            // The message is the last line; Qt may say things about the environment before it.
            if (err)
                *err = QString::fromUtf8(p.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
            return p.exitCode();
        };
        // The command reads what the stamp saved: the table is not held by the tool.
        m_window->Query3->cancel();
        const QString command = m_files.filePath(QStringLiteral("command.qrp"));
        QCOMPARE(
            setup({QStringLiteral("report"), QStringLiteral("--exam"), QString::number(exam()),
                   QStringLiteral("--layout"), QStringLiteral("perfil"), QStringLiteral("--qrp"), command}),
            0);
        QCOMPARE(reportfile::load(command), reportfile::load(saved));

        QString err;
        QCOMPARE(setup({QStringLiteral("report"), QStringLiteral("--exam"), QStringLiteral("9999"),
                        QStringLiteral("--layout"), QStringLiteral("perfil"), QStringLiteral("--pdf"),
                        m_files.filePath(QStringLiteral("x.pdf"))},
                       &err),
                 1);
        QCOMPARE(err.trimmed(), QStringLiteral("O exame 9999 não existe."));
        QCOMPARE(setup({QStringLiteral("report"), QStringLiteral("--exam"), QString::number(exam()),
                        QStringLiteral("--layout"), QStringLiteral("lateral"), QStringLiteral("--pdf"),
                        m_files.filePath(QStringLiteral("x.pdf"))},
                       &err),
                 1);
        QCOMPARE(err.trimmed(), QStringLiteral("Indique --layout ventral, perfil, flexao ou funcional."));
        QVERIFY(!QFileInfo::exists(m_files.filePath(QStringLiteral("x.pdf"))));
    }

    // "Exportar Valores...": the client's exams into the chosen file, said when done.
    void exportValuesMenu()
    {
        TAvaliadorArticular& w = open(QStringLiteral("sqlite"));
        exam::ExamSession(*m_db).createExam(w.clientCode().toInt());
        const QString file = m_files.filePath(QStringLiteral("ana"));
        m_script->answerFile({file, 0});
        w.ExportarValores1->trigger();
        QCOMPARE(m_script->messages(),
                 QStringList{QStringLiteral("Valores de 2 exame(s) gravados em %1.csv.").arg(file)});
        QFile csv(file + QStringLiteral(".csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // header, two exams, and the end of the last line
        QVERIFY(lines[1].contains("\"ANA SOUZA\""));
    }
};

QTEST_MAIN(TestPrintouts)
#include "tst_printouts.moc"
