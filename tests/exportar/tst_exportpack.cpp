#include "ReaderChecks.h"
#include "ReportFixtures.h"
#include "exportar/ExportPack.h"
#include "exportar/Prgrs.h"
#include "platform/controls/ScriptedInteraction.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/preview/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

constexpr auto PdfHigh = TExportQR::PdfHigh, PdfLow = TExportQR::PdfLow, Jpeg = TExportQR::Jpeg,
               Bitmap = TExportQR::Bitmap, Enhanced = TExportQR::Enhanced, Windows = TExportQR::Windows;

QStringList filesIn(const QString& dir)
{
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

bool progressWindowShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFPrgrs*>(w) && w->isVisible()) return true;
    return false;
}

// One export through the component, with its source preview and the answers of the save dialog.
struct Exporter
{
    PagePrinter printer;
    ReportPreview preview;
    TExportQR exqr;
    QStringList texts;

    explicit Exporter(int pages, TPixelFormat format = TPixelFormat::pf32bit)
    {
        printer.setReport(fixtures::sampleReport(pages));
        preview.setPagePrinter(&printer);
        exqr.SourcePreview = &preview;
        exqr.PixelFormat = format;
        QObject::connect(&exqr, &TExportQR::progressText, [this](const QString& t) { texts << t; });
    }
    void run(ScriptedInteraction& script, const QString& chosen, int entry)
    {
        script.answerFile({chosen, entry - 1});
        exqr.Execute();
    }
};

} // namespace

class TestExportPack : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void baseName_data();
    void baseName();
    void pageFileName_data();
    void pageFileName();
    void saveDialog();
    void exportsEachEntry_data();
    void exportsEachEntry();
    void pixelFormats_data();
    void pixelFormats();
    void readersAcceptWhatWeWrite_data();
    void readersAcceptWhatWeWrite();
    void failingExportKeepsWrittenPages();
    void unwritableFolder();
    void emptyReportWritesNoPages();
};

void TestExportPack::baseName_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::newRow("one dot") << "/x/rel.jpg"
                             << "/x/rel";
    QTest::newRow("several dots") << "/laudos/maria.silva.pdf"
                                  << "/laudos/maria.silva";
    QTest::newRow("dated name") << "/laudos/exame.15.12.2026.jpg"
                                << "/laudos/exame.15.12.2026";
    QTest::newRow("no dot") << "/laudos/maria"
                            << "/laudos/maria";
    QTest::newRow("dot in the folder only") << "/a.b/maria"
                                            << "/a.b/maria";
    QTest::newRow("leading dot") << "/x/.pdf"
                                 << "/x/";
}

void TestExportPack::baseName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    QCOMPARE(TExportQR::baseName(chosen), base);
}

void TestExportPack::pageFileName_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "/x/rel00001.JPG";
    QTest::newRow("12") << 12 << "/x/rel00012.JPG";
    QTest::newRow("99999") << 99999 << "/x/rel99999.JPG";
    QTest::newRow("123456") << 123456 << "/x/rel123456.JPG";
}

void TestExportPack::pageFileName()
{
    QFETCH(int, page);
    QFETCH(QString, name);
    QCOMPARE(TExportQR::pageFileName(QStringLiteral("/x/rel"), page, QStringLiteral(".JPG")), name);
}

void TestExportPack::saveDialog()
{
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(1);
    e.exqr.Execute(); // cancelled: nothing written, nothing shown
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, QStringLiteral("save"));
    QCOMPARE(script.shown().first().caption, QStringLiteral("Savar arquivo como..."));
    QCOMPARE(script.shown().first().text,
             QStringLiteral("Arquivo PDF (Alta Compressão) (*.PDF)|Arquivo PDF (Baixa Compressão) (*.PDF)|"
                            "JPG  (*.JPG)|BMP  (*.BMP)|EMF  (*.EMF)|WMF  (*.WMF)"));
    QVERIFY(e.texts.isEmpty());
    QVERIFY(filesIn(dir.path()).isEmpty());

    TExportQR unbound;
    unbound.Execute(); // no source preview: nothing at all
    QCOMPARE(script.shown().size(), 1);
}

void TestExportPack::exportsEachEntry_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("PDF high") << int(PdfHigh) << QStringList{"rel.x.PDF"};
    QTest::newRow("PDF low") << int(PdfLow) << QStringList{"rel.x.PDF"};
    QTest::newRow("JPG") << int(Jpeg) << QStringList{"rel.x00001.JPG", "rel.x00002.JPG", "rel.x00003.JPG"};
    QTest::newRow("BMP") << int(Bitmap) << QStringList{"rel.x00001.BMP", "rel.x00002.BMP", "rel.x00003.BMP"};
    QTest::newRow("EMF") << int(Enhanced)
                         << QStringList{"rel.x00001.EMF", "rel.x00002.EMF", "rel.x00003.EMF"};
    QTest::newRow("WMF") << int(Windows) << QStringList{"rel.x00001.WMF", "rel.x00002.WMF", "rel.x00003.WMF"};
}

void TestExportPack::exportsEachEntry()
{
    QFETCH(int, entry);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(3);
    // The chosen name loses its extension only.
    e.run(script, dir.filePath(QStringLiteral("rel.x.jpg")), entry);
    QCOMPARE(script.messages(), QStringList());
    QCOMPARE(filesIn(dir.path()), files);
    QCOMPARE(e.texts,
             (QStringList{"Página... 1 de3", "Pagina... 1 de 3", "Pagina... 2 de 3", "Pagina... 3 de 3"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!progressWindowShown());
}

void TestExportPack::pixelFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("bits");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("8 bits") << int(TPixelFormat::pf8bit) << 8 << 12.0;
    QTest::newRow("24 bits") << int(TPixelFormat::pf24bit) << 24 << 0.0;
    QTest::newRow("32 bits") << int(TPixelFormat::pf32bit) << 32 << 0.0;
}

void TestExportPack::pixelFormats()
{
    QFETCH(int, format);
    QFETCH(int, bits);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(1, TPixelFormat(format));
    e.run(script, dir.filePath(QStringLiteral("p.bmp")), Bitmap);
    QFile f(dir.filePath(QStringLiteral("p00001.BMP")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 2), quint32(bytes.size()));
    QCOMPARE(int(qFromLittleEndian<quint16>(bytes.constData() + 28)), bits);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 18), 794);
    QCOMPARE(qFromLittleEndian<qint32>(bytes.constData() + 22), 1123);
    const QImage reference = report::renderPage(e.printer.page(1), 96);
    const QImage back = QImage::fromData(bytes, "BMP");
    QCOMPARE(back.size(), reference.size());
    QVERIFY(readers::difference(back, reference, reference.size()) <= tolerance);

    e.run(script, dir.filePath(QStringLiteral("p.jpg")), Jpeg);
    const QImage jpeg = readers::viaDjpeg(dir.filePath(QStringLiteral("p00001.JPG")));
    QCOMPARE(jpeg.size(), QSize(794, 1123));
    QVERIFY(!jpeg.isGrayscale());
    const double d = readers::difference(jpeg, reference, reference.size());
    QVERIFY2(d <= tolerance + 3.0, qPrintable(QString::number(d)));
}

void TestExportPack::readersAcceptWhatWeWrite_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("PDF high: qpdf, pdftoppm") << int(PdfHigh) << 8.0;
    QTest::newRow("PDF low: qpdf, pdftoppm") << int(PdfLow) << 6.0;
    QTest::newRow("WMF: libwmf") << int(Windows) << 6.0;
}

void TestExportPack::readersAcceptWhatWeWrite()
{
    QFETCH(int, entry);
    QFETCH(double, tolerance);
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(3);
    e.run(script, dir.filePath(QStringLiteral("r")), entry);
    QVERIFY(script.messages().isEmpty());
    for (int page = 1; page <= 3; ++page) {
        const QImage reference = report::renderPage(e.printer.page(page), 96);
        QImage back;
        if (entry == Windows) {
            const QString wmf = TExportQR::pageFileName(dir.filePath("r"), page, ".WMF");
            back = readers::viaWmf2gd(wmf, 794);
            // libwmf's SVG writer passes the text through as it is stored: Windows-1252.
            QByteArray svg;
            QCOMPARE(readers::run(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), wmf + ".svg", wmf}), 0);
            QFile svgFile(wmf + ".svg");
            QVERIFY(svgFile.open(QIODevice::ReadOnly));
            svg = svgFile.readAll();
            QVERIFY(svg.contains(">A</text>"));
            QVERIFY(svg.contains(">\xE7</text>")); // the "ç" of "Avaliação"
        } else {
            const QString pdf = dir.filePath(QStringLiteral("r.PDF"));
            QByteArray out;
            QCOMPARE(readers::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}, &out), 0);
            // 612 x 792 points at 96 dpi; the page raster keeps its proportions in 506 x 715 points
            // from 52 points off the left edge and the top edge down.
            const QImage sheet = readers::viaPdftoppm(pdf, 96, page);
            QCOMPARE(sheet.size(), QSize(816, 1056));
            back = sheet.copy(
                QRect(qRound(52 * 96 / 72.0), 0, qRound(506 * 96 / 72.0), qRound(715 * 96 / 72.0)));
        }
        QVERIFY2(!back.isNull(), "the reader rendered nothing");
        // libwmf crops a picture to what it draws; the PDF pages are compared where they lie.
        const double d = entry == Windows ? readers::contentDifference(back, reference)
                                          : readers::difference(back, reference);
        qInfo() << "page" << page << "difference" << d;
        QVERIFY2(d <= tolerance, qPrintable(QString::number(d)));
    }
}

void TestExportPack::failingExportKeepsWrittenPages()
{
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(3);
    // Page 2's name is taken by a folder: writing it fails after page 1 was written.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("rel00002.JPG")));
    e.run(script, dir.filePath(QStringLiteral("rel.jpg")), Jpeg);
    QCOMPARE(script.messages().size(), 1);
    // The usual line, then the cause: which file could not be written.
    QCOMPARE(script.messages().first().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Erro ao exportar o arquivo"));
    QVERIFY2(script.messages().first().contains(QStringLiteral("rel00002.JPG")),
             qPrintable(script.messages().first()));
    QCOMPARE(script.shown().last().icon, Interaction::Icon::Error);
    QCOMPARE(script.shown().last().buttons, Interaction::Buttons::Ok);
    QCOMPARE(filesIn(dir.path()), (QStringList{"rel00001.JPG", "rel00002.JPG"}));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("rel00001.JPG"))).isFile());
    QCOMPARE(e.texts.last(), QStringLiteral("Pagina... 2 de 3"));
    QVERIFY(!progressWindowShown());
}

void TestExportPack::unwritableFolder()
{
    QTemporaryDir dir;
    // A file where the folder should be cannot be written into, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("laudos")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (int entry : {int(PdfHigh), int(PdfLow), int(Jpeg), int(Bitmap), int(Enhanced), int(Windows)}) {
        ScriptedInteraction script;
        Exporter e(2);
        e.run(script, dir.filePath(QStringLiteral("laudos/rel.pdf")), entry);
        QCOMPARE(script.messages().size(), 1);
        const QString shown = script.messages().first();
        QVERIFY2(shown.startsWith(QStringLiteral("Erro ao exportar o arquivo\n\n")) &&
                     shown.contains("laudos"),
                 qPrintable(shown));
        QVERIFY(!progressWindowShown());
    }
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("laudos")});
}

void TestExportPack::emptyReportWritesNoPages()
{
    QTemporaryDir dir;
    ScriptedInteraction script;
    Exporter e(1);
    e.printer.setReport(Report());
    e.run(script, dir.filePath(QStringLiteral("vazio.jpg")), Jpeg);
    QVERIFY(script.messages().isEmpty());
    QVERIFY(filesIn(dir.path()).isEmpty());
    QCOMPARE(e.texts, QStringList{QStringLiteral("Página... 1 de0")});
    e.run(script, dir.filePath(QStringLiteral("vazio.pdf")), PdfHigh);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("vazio.PDF")});
    QCOMPARE(readers::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), dir.filePath("vazio.PDF")}), 0);
}

QTEST_MAIN(TestExportPack)
#include "tst_exportpack.moc"
