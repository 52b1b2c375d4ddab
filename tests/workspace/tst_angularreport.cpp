// "Análise Angular": a section per view with points, its photograph drawn with the points, the
// references and the angles' lines, and the table of its angles and values; the PDF read back by
// independent readers.
#include "platform/imageview/PhotoBlob.h"
#include "platform/report/ReportPdf.h"
#include "tests/exportar/ReaderChecks.h"
#include "tools/demo/PosturePhotograph.h"
#include "workspace/AngularReport.h"
#include "workspace/ExamComparison.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kVentral = QStringLiteral("Face Ventral");
const QString kProfile = QStringLiteral("Perfil Direito");

// Near enough to a colour of the drawing: JPEG and smoothing move it a little.
bool near(QColor a, QRgb b, int tolerance = 60)
{
    const QColor c = QColor::fromRgb(b);
    return std::abs(a.red() - c.red()) + std::abs(a.green() - c.green()) + std::abs(a.blue() - c.blue()) <=
           tolerance;
}

// Where a photograph's pixel lands on a drawing of `pixels`, fitted and centred as drawPosture fits it.
QPointF onDrawing(QPointF p, QSize photo, QSize pixels)
{
    const double scale =
        std::min(double(pixels.width()) / photo.width(), double(pixels.height()) / photo.height());
    const QPointF offset((pixels.width() - photo.width() * scale) / 2,
                         (pixels.height() - photo.height() * scale) / 2);
    return offset + p * scale;
}

QList<TextRun> texts(const Report& report)
{
    QList<TextRun> runs;
    for (const ReportPage& page : report.pages)
        for (const PageItem& item : page.items)
            if (const auto* t = std::get_if<TextRun>(&item)) runs << *t;
    return runs;
}

bool hasText(const Report& report, const QString& text)
{
    for (const TextRun& r : texts(report))
        if (r.text == text) return true;
    return false;
}

AngularReportData sample()
{
    demo::Posture posture;
    posture.rightShoulderDrop = 3.0;
    posture.headForward = 4.0;
    AngularReportData d;
    d.client.name = QStringLiteral("ANA SOUZA");
    d.client.date = QStringLiteral("10/03/2026");
    d.client.webAddress = QStringLiteral("www.exemplo.com.br");
    for (const QString& view : {kProfile, kVentral}) {
        const demo::PosturePhotograph shot = demo::renderPosturePhotograph(view, posture);
        d.views << AngularView{view, shot.image, shot.truth};
    }
    return d;
}

} // namespace

class TestAngularReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    // Only the views with points, in the order of an exam's photographs, each with its stored photograph.
    void viewsWithPoints()
    {
        exam::ExamPostures postures;
        QHash<QString, QByteArray> photos;
        for (const QString& view : {kVentral, kProfile}) {
            const demo::PosturePhotograph shot = demo::renderPosturePhotograph(view, {});
            postures.insert(view, shot.truth);
            photos.insert(view, encodePhotoBlob(photoFromImage(shot.image), ObjectBlock{}));
        }
        exam::PostureInput referencesOnly = postures[kVentral];
        referencesOnly.points.clear();
        postures.insert(QStringLiteral("Face Posterior"), referencesOnly);
        photos.remove(kProfile); // points on a view whose photograph is gone

        const QList<AngularView> views = angularViews(postures, photos);
        QCOMPARE(views.size(), 2);
        QCOMPARE(views[0].view, kProfile);
        QVERIFY(views[0].photo.isNull());
        QCOMPARE(views[1].view, kVentral);
        QCOMPARE(views[1].photo.size(), QSize(900, 1200));
        QCOMPARE(views[1].posture.points, postures[kVentral].points);
    }

    // The drawing: the photograph fitted, the points as crosses, the floor, the plumb line and the
    // angles' lines in their colours; without a photograph, the same over white.
    void drawing_data()
    {
        QTest::addColumn<bool>("withPhoto");
        QTest::newRow("photograph") << true;
        QTest::newRow("no photograph") << false;
    }
    void drawing()
    {
        QFETCH(bool, withPhoto);
        const demo::PosturePhotograph shot = demo::renderPosturePhotograph(kVentral, {});
        const exam::ViewProtocol& protocol = *exam::findProtocol(kVentral);
        const QSize pixels(450, 700);
        const QImage drawn = drawPosture(withPhoto ? shot.image : QImage(), protocol, shot.truth, pixels);
        QCOMPARE(drawn.size(), pixels);
        if (!withPhoto) {
            // The marked points fill the drawing instead: the glabela is still drawn, as a cross.
            bool red = false;
            for (int y = 0; y < drawn.height() && !red; ++y)
                for (int x = 0; x < drawn.width() && !red; ++x)
                    red = near(drawn.pixelColor(x, y), angularlayout::kPointColour, 30);
            QVERIFY(red);
            return;
        }
        const auto at = [&](QPointF p) {
            return drawn.pixelColor(onDrawing(p, shot.image.size(), pixels).toPoint());
        };
        const exam::References& r = shot.truth.references;
        QVERIFY(near(at(shot.truth.points[QStringLiteral("Glabela")]), angularlayout::kPointColour));
        QVERIFY(near(at(shot.truth.points[QStringLiteral("AcromioDireito")]), angularlayout::kPointColour));
        // The floor reaches the picture's edge, beyond the line as marked; the plumb line likewise.
        QVERIFY(near(at(QPointF(8, r.floor->pointAt(0.5).y())), angularlayout::kFloorColour));
        QVERIFY(near(at(QPointF(r.plumb->pointAt(0.5).x(), 8)), angularlayout::kPlumbColour));
        // Halfway between the acromions lies the line of their angle.
        const QPointF shoulders = (shot.truth.points[QStringLiteral("AcromioDireito")] +
                                   shot.truth.points[QStringLiteral("AcromioEsquerdo")]) /
                                  2;
        const QPointF beside = shoulders + QPointF(20, 0); // off the plumb line
        QVERIFY(near(at(beside), angularlayout::kAngleColour));
        // The photograph itself: the wall far from every line.
        QVERIFY(near(at(QPointF(60, 60)), qRgb(236, 238, 240), 40) ||
                near(at(QPointF(60, 60)), qRgb(150, 160, 175), 40));
    }

    // One page a view: its name, the drawing in its frame, each angle and value with its unit.
    void pages()
    {
        const AngularReportData d = sample();
        const Report report = prepareAngularReport(d);
        QCOMPARE(report.title, QStringLiteral("Análise Angular"));
        QVERIFY(hasText(report, QStringLiteral("Análise Angular")));
        QVERIFY(hasText(report, QStringLiteral("ANA SOUZA")));
        QCOMPARE(report.pages.size(), std::size_t(2));
        for (int i = 0; i < 2; ++i) {
            const AngularView& v = d.views[i];
            const exam::ViewProtocol& protocol = *exam::findProtocol(v.view);
            const exam::PostureResult result = exam::analysePosture(protocol, v.posture);
            QStringList onPage;
            QList<ImageItem> images;
            for (const PageItem& item : report.pages[size_t(i)].items) {
                if (const auto* t = std::get_if<TextRun>(&item)) onPage << t->text;
                if (const auto* image = std::get_if<ImageItem>(&item)) images << *image;
            }
            QVERIFY(onPage.contains(v.view));
            QVERIFY(!result.angles.isEmpty() && !result.values.isEmpty());
            for (const exam::AngleValue& a : result.angles) {
                QVERIFY2(onPage.contains(a.name), qPrintable(a.name));
                QVERIFY2(onPage.contains(comparedNumber(a.degrees, false, exam::kAngleDigits)),
                         qPrintable(a.name));
            }
            for (const exam::BoxValue& b : result.values) {
                const exam::Box* box = exam::findBox(b.column);
                QVERIFY2(onPage.contains(box->printCaption), qPrintable(b.column));
                QVERIFY2(onPage.contains(comparedNumber(b.value, false, box->digits)), qPrintable(b.column));
                QVERIFY(onPage.contains(exam::unitSymbol(box->unit)));
            }
            QVERIFY(onPage.contains(QStringLiteral("°")));
            // The drawing in its frame, with the view's points on it.
            QCOMPARE(images.size(), 1);
            const QSizeF placed = images[0].rect.size();
            const QSizeF frame = angularlayout::kPhotoSize;
            QVERIFY(placed.width() <= frame.width() + 1e-6 && placed.height() <= frame.height() + 1e-6);
            QVERIFY(std::abs(placed.width() - frame.width()) < 0.1 ||
                    std::abs(placed.height() - frame.height()) < 0.1);
            const QImage drawn = QImage::fromData(images[0].data);
            QVERIFY(!drawn.isNull());
            const QPointF tragus = v.posture.points.value(v.view == kVentral ? QStringLiteral("Glabela")
                                                                             : QStringLiteral("Tragus"));
            QVERIFY(near(drawn.pixelColor(onDrawing(tragus, v.photo.size(), drawn.size()).toPoint()),
                         angularlayout::kPointColour, 90));
        }
        // A height to its millimetre.
        QVERIFY(hasText(report, QStringLiteral("m")));
    }

    // The exported PDF through qpdf, pdftotext and pdftoppm: sound, its texts searchable, the
    // photograph drawn where its frame is.
    void pdfReadBack()
    {
        for (const char* tool : {"qpdf", "pdftotext", "pdftoppm"})
            if (!readers::available(QLatin1String(tool))) QSKIP("qpdf or poppler-utils are not installed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("analise.pdf"));
        report::writeReportPdf(prepareAngularReport(sample()), pdf);
        QCOMPARE(readers::run(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}), 0);
        QByteArray text;
        QCOMPARE(readers::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        const QString read = QString::fromUtf8(text);
        for (const char* expected :
             {"Análise Angular", "Ângulo craniovertebral", "Alinhamento horizontal dos acrômios",
              "Perfil Direito", "Face Ventral", "Pavilhão Auditivo"})
            QVERIFY2(read.contains(QString::fromUtf8(expected)), expected);
        const QImage page = readers::viaPdftoppm(pdf, 50);
        QVERIFY(!page.isNull());
        // The drawing's frame on page 1, 10 mm in and below the title band: photograph colours there.
        const double pxPerMm = 50 / 25.4;
        const QRect frame(QPointF(10 * pxPerMm, (10 + 32.5 + 10) * pxPerMm).toPoint(),
                          (angularlayout::kPhotoSize * pxPerMm).toSize());
        int coloured = 0;
        for (int y = frame.top(); y < frame.bottom(); ++y)
            for (int x = frame.left(); x < frame.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40)
                    ++coloured;
            }
        QVERIFY2(coloured > frame.width() * frame.height() / 20, qPrintable(QString::number(coloured)));
    }
};

QTEST_MAIN(TestAngularReport)
#include "tst_angularreport.moc"
