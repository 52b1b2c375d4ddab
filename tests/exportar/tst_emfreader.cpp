#include "ReaderChecks.h"
#include "ReportFixtures.h"
#include "exportar/ExportPack.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"

#include <QTemporaryDir>
#include <QtTest>

// Enhanced metafiles rendered back by an independent reader (LibreOffice, headless). Slow: the
// reader starts for every file.
class TestEmfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void libreOfficeRendersThePage();
};

void TestEmfReader::libreOfficeRendersThePage()
{
    if (!readers::available(QStringLiteral("soffice"))) QSKIP("LibreOffice is not installed");
    QTemporaryDir dir;
    ScriptedInteraction script;
    PagePrinter printer;
    printer.setReport(fixtures::sampleReport(3));
    ReportPreview preview;
    preview.setPagePrinter(&printer);
    TExportQR exqr;
    exqr.SourcePreview = &preview;
    script.answerFile({dir.filePath(QStringLiteral("laudo.emf")), 4});
    exqr.Execute();
    QVERIFY(script.messages().isEmpty());
    for (int page : {1, 3}) {
        const QString emf = TExportQR::pageFileName(dir.filePath(QStringLiteral("laudo")), page, ".EMF");
        const QImage back = readers::viaLibreOffice(emf, dir.path());
        QVERIFY2(!back.isNull(), "LibreOffice rendered nothing");
        const QImage reference = report::renderPage(printer.page(page), 96);
        // LibreOffice fits the picture into a page of its own: compare the content boxes.
        const double d = readers::contentDifference(back, reference);
        qInfo() << "page" << page << "difference" << d;
        QVERIFY2(d <= 6.0, qPrintable(QString::number(d)));
    }
}

QTEST_MAIN(TestEmfReader)
#include "tst_emfreader.moc"
