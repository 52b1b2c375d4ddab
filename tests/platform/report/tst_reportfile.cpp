#include "ReportFixtures.h"
#include "core/AppError.h"
#include "platform/report/PagePainter.h"
#include "platform/report/PagePrinter.h"
#include "platform/report/ReportFile.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

namespace {

// Recomputes the trailing checksum so that a deliberately bad body reaches the structural checks.
QByteArray resealed(QByteArray bytes)
{
    bytes.chop(4);
    quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    crc = qToLittleEndian(crc);
    bytes.append(reinterpret_cast<const char*>(&crc), 4);
    return bytes;
}

QByteArray le32(quint32 v)
{
    v = qToLittleEndian(v);
    return QByteArray(reinterpret_cast<const char*>(&v), 4);
}

int nonWhite(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++n;
    return n;
}

} // namespace

class TestReportFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void largestPrinterPagesAreKept();
    void everyTruncationIsRefused();
    void loadNamesTheFile();
    void failedLoadKeepsPages();
    void rendersA4At96Dpi();
};

void TestReportFile::roundTrip_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("title");
    QTest::newRow("1 page") << 1 << QStringLiteral("Avaliação Postural Funcional");
    QTest::newRow("3 pages") << 3 << QStringLiteral("Avaliação Postural Computadorizada");
    QTest::newRow("12 pages, no title") << 12 << QString();
}

void TestReportFile::roundTrip()
{
    QFETCH(int, pages);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const Report original = fixtures::sampleReport(pages, title);
    QCOMPARE(original.pages.size(), pages);
    const QString path = dir.filePath(QStringLiteral("r.qrp"));
    reportfile::save(path, original);
    const Report loaded = reportfile::load(path);
    QCOMPARE(loaded.title, title);
    QCOMPARE(loaded.pages.size(), pages);
    QVERIFY(loaded == original);
}

void TestReportFile::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = reportfile::serialize(fixtures::sampleReport(1));
    // Offsets of the fixed header: magic 8, version 4, flags 4, title length 4.
    const int titleLength = 16;
    const quint32 titleSize = qFromLittleEndian<quint32>(good.constData() + titleLength);
    const int pageCountAt = titleLength + 4 + int(titleSize);

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign file") << QByteArray("%PDF-1.4\r\n%%EOF\r\n garbage garbage garbage");
    QByteArray flipped = good;
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
    QTest::newRow("flipped byte, bad checksum") << flipped;
    QByteArray version = good;
    version[8] = 2;
    QTest::newRow("newer major version") << resealed(version);
    QByteArray hugeTitle = good;
    hugeTitle.replace(titleLength, 4, le32(0xFFFFFFF0u));
    QTest::newRow("title longer than the file") << resealed(hugeTitle);
    QByteArray hugePages = good;
    hugePages.replace(pageCountAt, 4, le32(0x7FFFFFFFu));
    QTest::newRow("page count beyond the file") << resealed(hugePages);
    QByteArray hugeItems = good;
    hugeItems.replace(pageCountAt + 4 + 16, 4, le32(0x40000000u));
    QTest::newRow("item count beyond the file") << resealed(hugeItems);
    QByteArray badKind = good;
    badKind[pageCountAt + 4 + 16 + 4] = char(99);
    QTest::newRow("unknown item kind") << resealed(badKind);
    QByteArray nanWidth = good;
    nanWidth.replace(pageCountAt + 4, 8, QByteArray::fromHex("000000000000f87f"));
    QTest::newRow("NaN page width") << resealed(nanWidth);
    // Pages no printer takes would be rasters of gigabytes at export.
    const auto f64 = [](double v) {
        QByteArray b(8, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray wide = good;
    wide.replace(pageCountAt + 4, 8, f64(reportfile::kMaxPageSide + 1));
    QTest::newRow("page wider than any printer") << resealed(wide);
    QByteArray tall = good;
    tall.replace(pageCountAt + 4 + 8, 8, f64(9999.0));
    QTest::newRow("page taller than any printer") << resealed(tall);
    QByteArray trailing = good;
    trailing.insert(good.size() - 4, "xx");
    QTest::newRow("trailing bytes") << resealed(trailing);
    QByteArray badUtf8 = good;
    badUtf8[titleLength + 4] = char(0xC3);
    badUtf8[titleLength + 5] = char(0x28);
    QTest::newRow("title not UTF-8") << resealed(badUtf8);
}

void TestReportFile::refusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    try {
        reportfile::parse(bytes);
        QFAIL("a damaged file was accepted");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), QStringLiteral("Arquivo de relatório inválido ou danificado"));
    }
}

void TestReportFile::largestPrinterPagesAreKept()
{
    // A0 both ways, the largest sheet a clinic's plotter takes.
    Report report = fixtures::sampleReport(2);
    report.pages[0].size = QSizeF(841, 1189);
    report.pages[1].size = QSizeF(1189, 841);
    QCOMPARE(reportfile::parse(reportfile::serialize(report)), report);
}

void TestReportFile::everyTruncationIsRefused()
{
    const QByteArray good = reportfile::serialize(fixtures::sampleReport(1));
    // Resealed truncations get past the checksum and must be caught by the length checks.
    for (qsizetype n = 0; n < good.size() - 4; n += 7) {
        QByteArray cut = good.left(n) + QByteArray(4, '\0');
        QVERIFY_THROWS_EXCEPTION(AppError, reportfile::parse(cut));
        if (n >= 16) QVERIFY_THROWS_EXCEPTION(AppError, reportfile::parse(resealed(cut)));
    }
}

void TestReportFile::loadNamesTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.qrp"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a report");
    f.close();
    try {
        reportfile::load(path);
        QFAIL("accepted");
    } catch (const AppError& e) {
        QCOMPARE(e.message(), QStringLiteral("Arquivo de relatório inválido ou danificado: ") + path);
    }
    try {
        reportfile::load(dir.filePath(QStringLiteral("missing.qrp")));
        QFAIL("accepted");
    } catch (const AppError& e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Não foi possível ler o arquivo: ")));
    }
}

void TestReportFile::failedLoadKeepsPages()
{
    QTemporaryDir dir;
    PagePrinter printer;
    printer.load(fixtures::writeSampleReport(dir.path(), 3));
    QCOMPARE(printer.pageCount(), 3);
    const QString bad = dir.filePath(QStringLiteral("bad.qrp"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(reportfile::serialize(fixtures::sampleReport(1)).left(100));
    f.close();
    QVERIFY_THROWS_EXCEPTION(AppError, printer.load(bad));
    QCOMPARE(printer.pageCount(), 3);
    QVERIFY_THROWS_EXCEPTION(AppError, printer.page(4));
}

void TestReportFile::rendersA4At96Dpi()
{
    const Report r = fixtures::sampleReport(1);
    const QImage page = report::renderPage(r.pages[0], 96);
    QCOMPARE(page.size(), QSize(794, 1123));
    QCOMPARE(page.format(), QImage::Format_RGB888);
    QCOMPARE(report::renderPage(r.pages[0], 192).size(), QSize(1587, 2245));
    // Margins stay white; the title, the photograph and the footer are drawn where laid out.
    const auto px = [](double mm) { return int(mm / 25.4 * 96); };
    QCOMPARE(nonWhite(page, QRect(0, 0, px(9), 1123)), 0);
    QVERIFY(nonWhite(page, QRect(px(10 + 52.9), px(10), px(60), px(7))) > 100); // title text
    // The photograph keeps its aspect: 63.8 x 47.9 mm centred in its box; its sky is at the top.
    const QColor photo = page.pixelColor(px(10 + 4.2 + 5), px(76));
    QVERIFY2(photo.blue() > photo.red() + 40, qPrintable(photo.name()));
    QVERIFY(nonWhite(page, QRect(px(60), px(297 - 10 - 12), px(90), px(10))) > 50); // footer
}

QTEST_MAIN(TestReportFile)
#include "tst_reportfile.moc"
