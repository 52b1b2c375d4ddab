#include "ReportFixtures.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportFile.h"
#include "platform/report/preview/PreviewWindow.h"
#include "platform/report/preview/ReportPreview.h"
#include "platform/report/preview/ReportPrinting.h"

#include <QAction>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestReportPreview : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigatesPages();
    void zoomModes();
    void savesAndLoadsReports();
    void damagedFileShowsOneError();
    void printsEveryPage();
    void printWithoutPrinter();
};

void TestReportPreview::navigatesPages()
{
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3));
    PreviewWindow window(&printer);
    QCOMPARE(window.windowTitle(), QStringLiteral("Print Preview"));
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
    QCOMPARE(script.shown().last().caption, QStringLiteral("Save Report"));
    QCOMPARE(script.shown().last().text, QStringLiteral("Report (*.qrp)"));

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

void TestReportPreview::printWithoutPrinter()
{
    ScriptedInteraction script;
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(1));
    PreviewWindow window(&printer);
    window.action(QStringLiteral("Print"))->trigger();
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        QCOMPARE(script.messages(), QStringList{QStringLiteral("Nenhuma impressora instalada")});
    } else {
        QCOMPARE(script.shown().last().kind, QStringLiteral("modal")); // the print dialog, cancelled
        QVERIFY(script.messages().isEmpty());
    }
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
