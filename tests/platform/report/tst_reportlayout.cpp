#include "platform/report/PagePainter.h"
#include "platform/report/ReportLayout.h"

#include <QFontMetricsF>
#include <QtTest>

using namespace layout;

namespace {

std::vector<TextRun> runsOf(const ReportPage& page)
{
    std::vector<TextRun> runs;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<TextRun>(&item)) runs.push_back(*t);
    return runs;
}

const QString kLong = QStringLiteral(
    "Observa-se elevação do ombro direito com inclinação lateral da cabeça e rotação da pelve; "
    "recomenda-se reavaliação após o tratamento. Palavrasemespacoquenaocabemnumalinhasoesemquebras.");

} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void wrapsWithinWidth_data();
    void wrapsWithinWidth();
    void growingTextPushesBelow();
    void clippedTextDropsLines();
    void bandsPaginateWithFooterOnEveryPage();
    void tallBandContinuesOnNextPage();
    void tallBandStartsBelowTitle();
    void imageScaledToFit();
};

void TestReportLayout::wrapsWithinWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("alignment");
    QTest::newRow("110 mm left") << 110.0 << int(Qt::AlignLeft);
    QTest::newRow("40 mm centred") << 40.0 << int(Qt::AlignHCenter);
    QTest::newRow("20 mm right") << 20.0 << int(Qt::AlignRight);
}

void TestReportLayout::wrapsWithinWidth()
{
    QFETCH(double, width);
    QFETCH(int, alignment);
    const FontSpec font;
    const WrappedText w = wrapText(kLong, font, width, Qt::Alignment(alignment));
    QVERIFY(w.runs.size() > 1);
    const QFontMetricsF m(report::unitFont(font));
    QString joined;
    for (const TextRun& run : w.runs) {
        const double runWidth = m.horizontalAdvance(run.text) / report::kUnitsPerMm;
        QVERIFY2(runWidth <= width + 0.01, qPrintable(run.text));
        QVERIFY(run.topLeft.x() >= -0.01);
        QVERIFY(run.topLeft.x() + runWidth <= width + 0.01);
        joined += run.text;
    }
    QCOMPARE(joined.remove(QLatin1Char(' ')), QString(kLong).remove(QLatin1Char(' ')));
    QCOMPARE(w.height, w.runs.size() * m.height() / report::kUnitsPerMm);
}

void TestReportLayout::growingTextPushesBelow()
{
    Band band(50);
    band.text({QRectF(0, 0, 30, 5), kLong, FontSpec(), Qt::AlignLeft, true, true});
    band.text({QRectF(0, 10, 30, 5), QStringLiteral("abaixo"), FontSpec()});
    band.text({QRectF(100, 0, 30, 5), QStringLiteral("ao lado"), FontSpec()});
    const Band::Laid laid = band.layOut();
    const WrappedText w = wrapText(kLong, FontSpec(), 30, Qt::AlignLeft);
    const double delta = w.height - 5;
    QVERIFY(delta > 10);
    QCOMPARE(laid.height, 50 + delta);
    bool below = false, beside = false;
    for (const PageItem& item : laid.items) {
        const auto& t = std::get<TextRun>(item);
        if (t.text == QLatin1String("abaixo")) {
            QCOMPARE(t.topLeft.y(), 10 + delta);
            below = true;
        }
        if (t.text == QLatin1String("ao lado")) {
            QCOMPARE(t.topLeft.y(), 0.0);
            beside = true;
        }
    }
    QVERIFY(below && beside);
}

void TestReportLayout::clippedTextDropsLines()
{
    Band band(50);
    const double lineHeight = QFontMetricsF(report::unitFont(FontSpec())).height() / report::kUnitsPerMm;
    band.text({QRectF(0, 0, 30, lineHeight * 2.5), kLong, FontSpec(), Qt::AlignLeft, true, false});
    const Band::Laid laid = band.layOut();
    QCOMPARE(laid.items.size(), size_t(2));
    QCOMPARE(laid.height, 50.0);
}

void TestReportLayout::bandsPaginateWithFooterOnEveryPage()
{
    ReportLayout report;
    report.setTitleBand(Band(30).text({QRectF(0, 0, 100, 8), QStringLiteral("Título"), FontSpec()}));
    for (int i = 0; i < 5; ++i)
        report.addDetailBand(
            Band(100).text({QRectF(0, 0, 100, 8), QStringLiteral("Detalhe %1").arg(i), FontSpec()}));
    report.setFooterBand(Band(12.7).text({QRectF(0, 2, 190, 4), QStringLiteral("Rodapé"), FontSpec()}));
    const Report r = report.build(QStringLiteral("T"));
    // 264.3 mm per page: title + 2 details, then 2 details, then 1.
    QCOMPARE(r.pages.size(), 3);
    QStringList expected[] = {{"Título", "Detalhe 0", "Detalhe 1", "Rodapé"},
                              {"Detalhe 2", "Detalhe 3", "Rodapé"},
                              {"Detalhe 4", "Rodapé"}};
    for (int p = 0; p < 3; ++p) {
        QStringList texts;
        for (const TextRun& run : runsOf(r.pages[p]))
            texts << run.text;
        QCOMPARE(texts, expected[p]);
        QCOMPARE(runsOf(r.pages[p]).back().topLeft.y(), 297 - 10 - 12.7 + 2);
    }
    QCOMPARE(runsOf(r.pages[0]).front().topLeft, QPointF(10, 10));
    QCOMPARE(runsOf(r.pages[1]).front().topLeft, QPointF(10, 10));
}

void TestReportLayout::tallBandContinuesOnNextPage()
{
    ReportLayout report;
    Band band(10);
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("linha %1\n").arg(i);
    band.text({QRectF(0, 0, 100, 10), text, FontSpec(), Qt::AlignLeft, true, true});
    report.addDetailBand(band);
    const Report r = report.build({});
    QCOMPARE(r.pages.size(), 2);
    const auto first = runsOf(r.pages[0]);
    const auto second = runsOf(r.pages[1]);
    QCOMPARE(int(first.size() + second.size()), 120);
    QCOMPARE(second.front().topLeft.y(), 10.0);
    for (const TextRun& run : first)
        QVERIFY(run.topLeft.y() < 287);
}

// A band taller than any page is not moved off the title's page: that would leave the title alone.
void TestReportLayout::tallBandStartsBelowTitle()
{
    ReportLayout report;
    report.setTitleBand(Band(30).text({QRectF(0, 0, 100, 8), QStringLiteral("Título"), FontSpec()}));
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("linha %1\n").arg(i);
    report.addDetailBand(Band(10).text({QRectF(0, 0, 100, 10), text, FontSpec(), Qt::AlignLeft, true, true}));
    const Report r = report.build({});
    QCOMPARE(r.pages.size(), 2);
    const auto first = runsOf(r.pages[0]);
    QVERIFY(first.size() > 2);
    QCOMPARE(first[0].text, QStringLiteral("Título"));
    QCOMPARE(first[1].text, QStringLiteral("linha 0"));
    QCOMPARE(first[1].topLeft.y(), 40.0);
}

void TestReportLayout::imageScaledToFit()
{
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    Band band(60);
    band.image({QRectF(0, 0, 80, 60), png});
    band.image({QRectF(0, 0, 80, 60), QByteArray()}); // never captured: only the frame
    const Band::Laid laid = band.layOut();
    QCOMPARE(laid.items.size(), size_t(3));
    QCOMPARE(std::get<ImageItem>(laid.items[0]).rect, QRectF(0, 20, 80, 20));
    QCOMPARE(std::get<RectItem>(laid.items[1]).rect, QRectF(0, 0, 80, 60));
    QCOMPARE(std::get<RectItem>(laid.items[2]).rect, QRectF(0, 0, 80, 60));
}

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
