#include "ReportFixtures.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportFile.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/report/preview/ReportPreview.h"
#include "platform/report/preview/ReportPrinting.h"

#include <QAction>
#include <QLibraryInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: the print system's answers are shared by the whole program run.
    void printServerThatNeverAnswers();
    void navigatesPages();
    void textsArePortuguese();
    void zoomModes();
    void savesAndLoadsReports();
    void damagedFileShowsOneError();
    void printsEveryPage();
    void printWithoutPrinter_data();
    void printWithoutPrinter();
};

namespace {

// Words of the English texts the tool bar once had.
const QRegularExpression kEnglish(
    QStringLiteral(
        "\\b(Zoom|fit|width|First|Previous|Next|Last|page|Print|Printer|setup|Save|Load|Report|Close)\\b"),
    QRegularExpression::CaseInsensitiveOption);

int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished()) return -1;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromLocal8Bit(info.readAll()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace

// A print server that takes the connection and never answers holds CUPS for as long as it stays
// there. The window asks it all the same, tells the user after a short wait and offers the PDF; the
// question goes on in the background, and once the server is gone its answer serves the next print.
void TestReportPreview::printServerThatNeverAnswers()
{
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           QStringLiteral("/printsupport/libcupsprintersupport.so")))
        QSKIP("Qt prints without CUPS here");
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()).toLatin1());
    ScriptedInteraction script;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("laudos.pdf"));
    script.answer(Interaction::Answer::Ok);
    script.answerFile({pdf, 0});
    QVERIFY(!reportprint::printDirect({fixtures::sampleReport(2), fixtures::sampleReport(1)}));
    QCOMPARE(script.messages(), QStringList{QStringLiteral("O serviço de impressão não respondeu.")});
    QCOMPARE(script.shown().first().choices,
             (QStringList{QStringLiteral("Salvar PDF"), QStringLiteral("Cancelar")}));
    QCOMPARE(pdfPages(pdf), 3);

    // Gone: CUPS hears the connection close and answers without a server.
    silent.close();
    qunsetenv("CUPS_SERVER");
    const reportprint::PrinterLookup settled = reportprint::lookUpPrinters(std::chrono::seconds(20));
    QVERIFY(settled != reportprint::PrinterLookup::NoAnswer);
}

void TestReportPreview::navigatesPages()
{
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3));
    PreviewWindow window(&printer);
    window.show();
    ReportPreview* preview = window.preview();
    QCOMPARE(preview->pageNumber(), 1);
    QVERIFY(!window.action(QStringLiteral("PriorPage"))->isEnabled());
    window.action(QStringLiteral("NextPage"))->trigger();
    QCOMPARE(preview->pageNumber(), 2);
    window.action(QStringLiteral("LastPage"))->trigger();
    QCOMPARE(preview->pageNumber(), 3);
    QVERIFY(!window.action(QStringLiteral("NextPage"))->isEnabled());
    window.action(QStringLiteral("NextPage"))->trigger();
    QCOMPARE(preview->pageNumber(), 3);
    window.action(QStringLiteral("FirstPage"))->trigger();
    QCOMPARE(preview->pageNumber(), 1);
    preview->setPagePrinter(nullptr);
    QCOMPARE(preview->pageCount(), 0);
    QCOMPARE(preview->pageNumber(), 1);
}

// The title and every tool tip are Portuguese; the two report-file buttons keep their captions.
void TestReportPreview::textsArePortuguese()
{
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(1));
    PreviewWindow window(&printer);
    QCOMPARE(window.windowTitle(), QStringLiteral("Visualizar Impressão"));
    const QList<QAction*> actions = window.findChildren<QAction*>();
    QVERIFY(actions.size() >= 13);
    for (const QAction* a : actions) {
        if (a->isSeparator() || a->objectName().isEmpty()) continue;
        QVERIFY2(!a->toolTip().isEmpty(), qPrintable(a->objectName()));
        QVERIFY2(!kEnglish.match(a->toolTip()).hasMatch(), qPrintable(a->toolTip()));
    }
    QCOMPARE(window.action(QStringLiteral("SaveReport"))->text(), QStringLiteral("Save Report"));
    QCOMPARE(window.action(QStringLiteral("LoadReport"))->text(), QStringLiteral("Load Report"));
    QCOMPARE(window.action(QStringLiteral("SavePdf"))->text(), QStringLiteral("Salvar PDF"));
}

void TestReportPreview::zoomModes()
{
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(1));
    PreviewWindow window(&printer);
    window.resize(700, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ReportPreview* preview = window.preview();
    window.action(QStringLiteral("Zoom100"))->trigger();
    QCOMPARE(preview->zoom(), 100);
    QCOMPARE(preview->widget()->width(), 794 + 24);
    window.action(QStringLiteral("ZoomFit"))->trigger();
    QVERIFY(preview->zoom() < 100);
    QVERIFY(preview->widget()->height() <= preview->viewport()->height());
    window.action(QStringLiteral("ZoomWidth"))->trigger();
    QVERIFY(preview->widget()->width() <= preview->viewport()->width());
    QVERIFY(preview->widget()->width() >= preview->viewport()->width() - 2);
}

void TestReportPreview::savesAndLoadsReports()
{
    QTemporaryDir dir;
    ScriptedInteraction script;
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3, QStringLiteral("Avaliação")));
    PreviewWindow window(&printer);
    window.show();

    script.answerFile({dir.filePath(QStringLiteral("saved")), 0});
    window.action(QStringLiteral("SaveReport"))->trigger();
    const QString saved = dir.filePath(QStringLiteral("saved.qrp"));
    QVERIFY(QFile::exists(saved));
    QCOMPARE(reportfile::load(saved), printer.report());
    QCOMPARE(script.shown().last().caption, QStringLiteral("Salvar relatório"));
    QCOMPARE(script.shown().last().text, QStringLiteral("Relatório (*.qrp)"));

    window.action(QStringLiteral("LastPage"))->trigger();
    script.answerFile({fixtures::writeSampleReport(dir.path(), 12), 0});
    window.action(QStringLiteral("LoadReport"))->trigger();
    QCOMPARE(printer.pageCount(), 12);
    QCOMPARE(window.preview()->pageNumber(), 1);
    QVERIFY(script.messages().isEmpty());
}

void TestReportPreview::damagedFileShowsOneError()
{
    QTemporaryDir dir;
    ScriptedInteraction script;
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3));
    PreviewWindow window(&printer);
    const QString bad = dir.filePath(QStringLiteral("bad.qrp"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("AQRP\r\n\x1a\n garbage");
    f.close();
    script.answerFile({bad, 0});
    window.action(QStringLiteral("LoadReport"))->trigger();
    QCOMPARE(script.messages(),
             QStringList{QStringLiteral("Arquivo de relatório inválido ou danificado: ") + bad});
    QCOMPARE(printer.pageCount(), 3);
}

void TestReportPreview::printsEveryPage()
{
    // A PDF-file printer stands in for a CUPS queue: one sheet per page, in A4.
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    reportprint::printPages(fixtures::sampleReport(3), printer);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printer.outputFileName()});
    QVERIFY(info.waitForFinished());
    const QString out = QString::fromLocal8Bit(info.readAll());
    QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("(A4)")), qPrintable(out));
}

// Without a printer, printing from the preview and printing straight away both say so and offer
// "Salvar PDF", which writes what would have been printed.
void TestReportPreview::printWithoutPrinter_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<bool>("savePdf");
    QTest::newRow("preview, PDF") << true << true;
    QTest::newRow("preview, cancelled") << true << false;
    QTest::newRow("direct, PDF") << false << true;
    QTest::newRow("direct, cancelled") << false << false;
}

void TestReportPreview::printWithoutPrinter()
{
    QFETCH(bool, fromPreview);
    QFETCH(bool, savePdf);
    if (reportprint::lookUpPrinters() != reportprint::PrinterLookup::None)
        QSKIP("this machine has a printer installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("laudo"));
    ScriptedInteraction script;
    if (savePdf) {
        script.answer(Interaction::Answer::Ok);
        script.answerFile({pdf, 0});
    }
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3));
    if (fromPreview) {
        PreviewWindow window(&printer);
        window.action(QStringLiteral("Print"))->trigger();
    } else {
        QVERIFY(!reportprint::printDirect({printer.report(), fixtures::sampleReport(2)}));
    }
    QCOMPARE(script.messages(), QStringList{QStringLiteral("Nenhuma impressora instalada")});
    QCOMPARE(script.shown().first().icon, Interaction::Icon::Warning);
    QCOMPARE(script.shown().first().choices,
             (QStringList{QStringLiteral("Salvar PDF"), QStringLiteral("Cancelar")}));
    QCOMPARE(QFileInfo::exists(pdf + QStringLiteral(".pdf")), savePdf);
    if (savePdf) {
        QCOMPARE(script.shown().last().caption, QStringLiteral("Salvar PDF"));
        QCOMPARE(pdfPages(pdf + QStringLiteral(".pdf")), fromPreview ? 3 : 5);
    }
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
