// Two exams of a client compared: the values of each view read from the store with their change,
// the photographs at one scale, the printed comparison and the window over a two-exam store.
#include "core/AppError.h"
#include "platform/controls/Interaction.h"
#include "platform/imageview/ImageView.h"
#include "platform/report/PagePainter.h"
#include "tests/data/StoreFixture.h"
#include "tests/workspace/ExamStoreFixture.h"
#include "tools/demo/PosturePhotograph.h"
#include "workspace/ComparisonReport.h"
#include "workspace/ExamComparisonWindow.h"

#include <QBuffer>
#include <QComboBox>
#include <QFontMetricsF>
#include <QTabBar>
#include <QTableWidget>
#include <QtTest>

namespace {

// A photo of `size` pixels at 96 dpi, with a ruler and the measure scale given.
QByteArray photoBlob(QSize size, double measureScale)
{
    Photo photo;
    photo.image = QImage(size, QImage::Format_RGB32);
    photo.image.fill(QColor(200, 180, 160));
    photo.dpiX = photo.dpiY = 96;
    VectorObject ruler;
    ruler.kind = ObjectKind::Ruler;
    ruler.rulerUnit = ieuCENTIMETERS;
    ruler.points = {QPointF(10, 10), QPointF(10, size.height() - 10.0), QPointF()};
    // The scale travels in the object block, apart from the pixels. With fillStore's figures, 400
    // x 600 at 1.0 and 800 x 1200 at 0.5 cover the same stretch of wall, which the zoom and
    // printing checks rely on.
    return encodePhotoBlob(photo, ObjectBlock{{ruler}, measureScale});
}

// An exam of client 7 with its values and, when given, its ventral photograph.
int addExam(Database& db, const QDate& date, const QVariantMap& values, const QByteArray& ventralPhoto = {})
{
    // Four arguments with the client number second select the fixture's overload, so this is not a
    // recursive call.
    const int exam = addExam(db, 7, date, values);
    // An UPDATE changes existing rows only, so it has to follow the call that creates the exam.
    // The exam number and the view name together pick out the one photograph; without a blob the
    // row is left as it was created.
    if (!ventralPhoto.isEmpty())
        db.run(
            QStringLiteral("UPDATE \"IMAGES.DB\" SET Photo = :photo WHERE Controle = :exam AND Name = :view"),
            {{QStringLiteral(":photo"), ventralPhoto},
             {QStringLiteral(":exam"), exam},
             {QStringLiteral(":view"), QStringLiteral("Face Ventral")}});
    return exam;
}

// The exam numbers, named by the exams' dates and not by the order in which fillStore inserts
// them.
struct Exams
{
    int oldest, earlier, later;
};

// Three exams of one client; the two newest hold the values compared, some empty on one side.
Exams fillStore(Database& db)
{
    insertRow(db, QStringLiteral("Clientes.db"),
              {{QStringLiteral("Codigo"), 7}, {QStringLiteral("Nome"), QStringLiteral("JOÃO")}});
    Exams e;
    // Entered later than the others, dated earlier: the order is by date.
    e.later = addExam(db, QDate(2026, 3, 10),
                      {{QStringLiteral("AcromioDireito"), 1.5},
                       {QStringLiteral("Glabela"), 0.0},
                       {QStringLiteral("DiferencaAcromio"), -0.01},
                       {QStringLiteral("AVL_PavilhaoAuditivo"), 1.4}},
                      photoBlob(QSize(800, 1200), 0.5));
    e.earlier = addExam(db, QDate(2025, 3, 9),
                        {{QStringLiteral("AcromioDireito"), 1.45},
                         {QStringLiteral("AcromioEsquerdo"), 1.4},
                         {QStringLiteral("Glabela"), 1.5},
                         {QStringLiteral("DiferencaAcromio"), 0.05},
                         {QStringLiteral("AVL_PavilhaoAuditivo"), 1.5}},
                        photoBlob(QSize(400, 600), 1.0));
    // Neither values nor photograph: the window test selects this exam to see both sides emptied.
    e.oldest = addExam(db, QDate(2024, 1, 2), {});
    return e;
}

// The pointer leads into `views`, so that list must outlive it and stay unchanged. Null means that
// no view has the column, and callers verify this before dereferencing.
const ComparedValue* find(const QList<ComparedView>& views, const QString& column)
{
    for (const ComparedView& v : views)
        for (const ComparedValue& value : v.values)
            if (value.column == column) return &value;
    return nullptr;
}

// Copies the text items in drawing order and skips pictures and other kinds of item.
QList<TextRun> textsOf(const ReportPage& page)
{
    QList<TextRun> runs;
    for (const PageItem& item : page.items)
        if (const auto* t = std::get_if<TextRun>(&item)) runs << *t;
    return runs;
}

// Matches the whole text exactly and returns the first hit in page order, so a text looked up this
// way should occur once, or its first occurrence must be the one meant. The result is a copy and
// does not depend on the report.
std::optional<TextRun> textRun(const Report& report, const QString& text)
{
    for (const ReportPage& page : report.pages)
        for (const TextRun& run : textsOf(page))
            if (run.text == text) return run;
    return std::nullopt;
}

} // namespace

// The early tests work on values and zooms alone or through the store; the report tests then
// inspect the items placed on the pages, and the last one drives the real window. Expected texts
// are in Brazilian format, so initTestCase must set the locale before any of them runs.
class TestExamComparison : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void readsAndComparesTwoExams_data() { TestStore::addEngineColumn(); }
    void readsAndComparesTwoExams()
    {
        QFETCH(QString, engine);
        // Has to come before the store is created, so that an engine not available on this machine
        // skips the row instead of failing it.
        SKIP_UNAVAILABLE_ENGINE(engine);
        TestStore store(engine);
        auto db = store.open();
        const Exams e = fillStore(*db);

        const QList<ExamChoice> exams = clientExams(*db, QStringLiteral("7"));
        QCOMPARE(exams.size(), 3);
        // The later exam was inserted first and still leads the list: the order is newest date
        // first. The window depends on this, taking entry 0 as "after" and entry 1 as "before".
        QCOMPARE(exams[0].exam, QString::number(e.later));
        QCOMPARE(exams[1].exam, QString::number(e.earlier));
        QCOMPARE(exams[0].text(), QStringLiteral("10/03/2026 - exame %1").arg(e.later));

        const ComparedExam before = readComparedExam(*db, QString::number(e.earlier));
        const ComparedExam after = readComparedExam(*db, QString::number(e.later));
        // A view without a photograph has no key at all, rather than a key with an empty picture.
        QCOMPARE(before.photos.keys(), QList<QString>{QStringLiteral("Face Ventral")});
        const QList<ComparedView> views = compareValues(before.values, after.values);

        // Six views in the exam's order, landmarks before derived values.
        QCOMPARE(views.size(), 6);
        // The ventral view is the third in the exam's order; the angle test and the window's tabs
        // use the same index 2.
        QCOMPARE(views[2].view, QStringLiteral("Face Ventral"));
        QCOMPARE(views[2].values.first().column, QStringLiteral("AcromioDireito"));
        QVERIFY(!views[2].values.first().derived);
        QVERIFY(views[2].values.last().derived);

        struct Expected
        {
            const char* column;
            std::optional<double> before, after, difference;
            rules::Change change;
        };
        using rules::Change;
        // DiferencaAcromio goes from 0.05 to -0.01: it ends nearer to zero, so it is better
        // although its sign flips. Glabela's 0.0 is a stored zero, not an empty value, so it still
        // has a difference; a side that is really empty leaves the difference empty too.
        const Expected expected[] = {
            {"AcromioDireito", 1.45, 1.5, 0.05, Change::Unjudged},                  // a height: not judged
            {"AcromioEsquerdo", 1.4, std::nullopt, std::nullopt, Change::Unjudged}, // empty after
            {"Glabela", 1.5, 0.0, -1.5, Change::Better},
            {"DiferencaAcromio", 0.05, -0.01, -0.06, Change::Better},
            {"AVL_PavilhaoAuditivo", 1.5, 1.4, -0.1, Change::Better}, // into the normal range
            {"ApiceTorax", std::nullopt, std::nullopt, std::nullopt, Change::Unjudged},
        };
        for (const Expected& x : expected) {
            const ComparedValue* v = find(views, QLatin1String(x.column));
            QVERIFY2(v, x.column);
            QCOMPARE(v->before, x.before);
            QCOMPARE(v->after, x.after);
            // Both must agree on being empty before the next check dereferences them. A plain
            // subtraction of 1.45 from 1.5 in doubles gives 0.050000000000000044, which the exact
            // comparison below would reject.
            QCOMPARE(v->difference().has_value(), x.difference.has_value());
            // Exactly the difference as written (QCOMPARE of doubles is fuzzy): no binary noise to print.
            if (x.difference) QVERIFY2(*v->difference() == *x.difference, x.column);
            QCOMPARE(v->change, x.change);
        }

        // An unknown exam number is an error, not an exam with nothing in it.
        QVERIFY_THROWS_EXCEPTION(AppError, readComparedExam(*db, QStringLiteral("999")));
    }

    // A change smaller than the measure's known error says so instead of "melhorou" or "piorou"; a
    // height keeps its millimetre.
    void errorDecidesTheEvolution_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("after");
        QTest::addColumn<double>("error");      // negative: the default
        QTest::addColumn<QStringList>("texts"); // before, after, difference, evolution
        const QString within = QString::fromUtf8(exam::kWithinMeasurementError);
        QTest::newRow("better, below the error")
            << "Glabela" << 0.5 << 0.0 << -1.0 << QStringList{"0,5", "0", "-0,5", within};
        // Together with the row above this brackets the default error for the column: 0.5 is held
        // within it and 0.59 is not. A change has to be smaller than the error to be set aside.
        QTest::newRow("better, at the error")
            << "Glabela" << 0.59 << 0.0 << -1.0 << QStringList{"0,59", "0", "-0,59", "melhorou"};
        QTest::newRow("better, above the error")
            << "Glabela" << 1.0 << 0.0 << -1.0 << QStringList{"1", "0", "-1", "melhorou"};
        QTest::newRow("worse, below the error")
            << "Glabela" << 0.0 << 0.5 << -1.0 << QStringList{"0", "0,5", "+0,5", within};
        QTest::newRow("worse, above the error")
            << "Glabela" << 0.0 << 1.0 << -1.0 << QStringList{"0", "1", "+1", "piorou"};
        // Zero is a real setting here, since the test passes on any error that is not negative;
        // the 0.5 that the default swallowed in the first row is now judged.
        QTest::newRow("an error of zero judges every change")
            << "Glabela" << 0.5 << 0.0 << 0.0 << QStringList{"0,5", "0", "-0,5", "melhorou"};
        // The same change from 1 to 0 counts as better under the default error; 1.5 set for this
        // column takes precedence and absorbs it.
        QTest::newRow("the installation's error")
            << "Glabela" << 1.0 << 0.0 << 1.5 << QStringList{"1", "0", "-1", within};
        // The 0.2 is larger than the default error, so the rules are consulted, and they find the
        // value neither better nor worse.
        QTest::newRow("manteve is the rules' word")
            << "AVL_PavilhaoAuditivo" << 1.0 << 1.2 << -1.0 << QStringList{"1", "1,2", "+0,2", "manteve"};
        QTest::newRow("height, 4 mm within the default")
            << "AcromioDireito" << 1.45 << 1.454 << -1.0 << QStringList{"1,450", "1,454", "+0,004", within};
        // The change of 0.004 now exceeds the error of 0.003, but a height is not judged, so the
        // evolution is empty instead of "melhorou" or "piorou".
        QTest::newRow("height, 4 mm beyond a 3 mm error")
            << "AcromioDireito" << 1.45 << 1.454 << 0.003 << QStringList{"1,450", "1,454", "+0,004", ""};
        // This column keeps three decimals as a height does, but unlike a height it is judged:
        // 0.004 down to 0 passes the error of 0.001 and is better.
        QTest::newRow("height, 4 mm down") << "DiferencaAcromio" << 0.004 << 0.0 << 0.001
                                           << QStringList{"0,004", "0,000", "-0,004", "melhorou"};
    }
    void errorDecidesTheEvolution()
    {
        QFETCH(QString, column);
        QFETCH(double, before);
        QFETCH(double, after);
        QFETCH(double, error);
        QFETCH(QStringList, texts);
        MeasurementErrors errors;
        // A negative error sets nothing, which leaves the column without an entry and so under its
        // default.
        if (error >= 0) errors.set(column, error);
        const QList<ComparedView> views = compareValues({{column, before}}, {{column, after}}, errors);
        const ComparedValue* v = find(views, column);
        QVERIFY(v);
        // The flag asks for a plus sign on positive numbers and is set for the difference alone.
        // All three numbers use the row's own digits, so "1,450" and "+0,004" line up.
        QCOMPARE((QStringList{comparedNumber(v->before, false, v->digits),
                              comparedNumber(v->after, false, v->digits),
                              comparedNumber(v->difference(), true, v->digits), evolutionText(*v)}),
                 texts);
        // Within the error nothing is coloured as a change.
        if (v->withinError) QCOMPARE(evolutionColour(*v), QColor(Qt::black));
    }

    // Each view's postural angles follow its values, judged by the angles' error.
    void angleRowsAfterValues()
    {
        const QString ventral = QStringLiteral("Face Ventral");
        const QString posterior = QStringLiteral("Face Posterior");
        ComparedExam before, after;
        demo::Posture dropped;
        // The shoulder drop is the one thing that differs between the two ventral postures, so the
        // pelvis serves as the control that must stay within the error.
        dropped.rightShoulderDrop = 4.0;
        before.postures.insert(ventral, demo::renderPosturePhotograph(ventral, {}).truth);
        // The renderer's own `truth` is used as the posture, so the angles do not depend on
        // finding markers in the picture.
        after.postures.insert(ventral, demo::renderPosturePhotograph(ventral, dropped).truth);
        // Marked in the later exam only.
        after.postures.insert(posterior, demo::renderPosturePhotograph(posterior, {}).truth);
        before.values = {{QStringLiteral("Glabela"), 1.0}};
        after.values = {{QStringLiteral("Glabela"), 0.0}};
        const QList<ComparedView> views = compareExams(before, after, MeasurementErrors());

        // The expected angles are worked out here straight from the postures, independently of the
        // rows that compareExams builds.
        const QList<exam::ViewAngles> anglesBefore = exam::examAngles(before.postures);
        const QList<exam::ViewAngles> anglesAfter = exam::examAngles(after.postures);
        for (const ComparedView& view : views) {
            const exam::View& catalogue = *exam::findView(view.view);
            // The count of a view's ordinary rows, present whether or not they hold a number; it
            // is therefore also the index of the first angle row.
            const qsizetype values = catalogue.boxes.size() + catalogue.derived.size();
            // The values as before, then the angles measured in either exam, in the view's order.
            QList<QString> angleIds;
            // An angle measurable in just one of the exams still gets a row; one measurable in
            // neither gets none. Taking them in the protocol's order gives the order expected of
            // the rows.
            for (const exam::AngleFormula& a : exam::findProtocol(view.view)->angles)
                if (exam::angleOf(anglesBefore, view.view, a.id) ||
                    exam::angleOf(anglesAfter, view.view, a.id))
                    angleIds << a.id;
            QCOMPARE(view.values.size(), values + angleIds.size());
            for (qsizetype i = 0; i < view.values.size(); ++i) {
                const ComparedValue& v = view.values[i];
                QCOMPARE(v.angle, i >= values);
                if (!v.angle) continue;
                // With `values` ordinary rows in front, row `values` is angle 0, the next is angle
                // 1, and so on.
                QCOMPARE(v.column, angleIds[i - values]);
                QCOMPARE(v.caption.unit, QStringLiteral("°"));
                QCOMPARE(v.before, exam::angleOf(anglesBefore, view.view, v.column));
                QCOMPARE(v.after, exam::angleOf(anglesAfter, view.view, v.column));
            }
        }
        const ComparedView& front = views[2];
        QCOMPARE(front.view, ventral);
        // Returns a copy. If the id is not found, the result is an empty row, which the checks
        // that follow reject.
        const auto row = [&](const QString& id) {
            for (const ComparedValue& v : front.values)
                if (v.angle && v.column == id) return v;
            return ComparedValue{};
        };
        // The shoulders' line moved by more than the angles' error; the pelvis stayed.
        const ComparedValue shoulders = row(QStringLiteral("AlinhamentoHorizontalAcromios"));
        QCOMPARE(shoulders.caption.caption, QStringLiteral("Alinhamento horizontal dos acrômios"));
        QVERIFY(std::abs(*shoulders.difference()) > exam::defaultMeasurementError(shoulders.column));
        QVERIFY(!shoulders.withinError);
        // Angles print with one decimal, and the undropped posture has level shoulders.
        QCOMPARE(comparedNumber(shoulders.before, false, shoulders.digits), QStringLiteral("0,0"));
        const ComparedValue pelvis = row(QStringLiteral("AlinhamentoHorizontalEIAS"));
        QVERIFY(pelvis.withinError);
        QCOMPARE(evolutionText(pelvis), QString::fromUtf8(exam::kWithinMeasurementError));
        // Only the later exam has the posterior view's points: no difference, no evolution.
        const ComparedValue& back = views[3].values.last();
        // Angles come after the values, so the last row of this view is one of them, and having a
        // number on one side alone is enough for it to be listed.
        QVERIFY(back.angle && !back.before && back.after);
        QCOMPARE(evolutionText(back), QString());

        // Printed whole in the comparison report, inside the page.
        ComparisonReportData d;
        d.beforeDate = QStringLiteral("09/03/2025");
        d.afterDate = QStringLiteral("10/03/2026");
        d.views = views;
        const Report report = prepareComparisonReport(d);
        const auto caption = textRun(report, QStringLiteral("Alinhamento horizontal dos acrômios (°)"));
        QVERIFY(caption);
        const auto within = textRun(report, QString::fromUtf8(exam::kWithinMeasurementError));
        QVERIFY(within);
        QVERIFY(within->font.pointSize >= 6.0);
        // Font metrics give the width in report units, so it is divided by the units in a
        // millimetre before being added to the position, which is already in millimetres.
        const double right = within->topLeft.x() +
                             QFontMetricsF(report::unitFont(within->font)).horizontalAdvance(within->text) /
                                 report::kUnitsPerMm;
        // The left margin of 10 mm plus 190 mm of usable width puts the right limit at 200 mm.
        QVERIFY(right <= 10.0 + 190.0);
    }

    void photosAtOneScale_data()
    {
        QTest::addColumn<QSizeF>("a");
        QTest::addColumn<double>("cmA");
        QTest::addColumn<QSizeF>("b");
        QTest::addColumn<double>("cmB");
        QTest::addColumn<QSizeF>("box");

        QTest::newRow("same photo") << QSizeF(400, 600) << 0.1 << QSizeF(400, 600) << 0.1 << QSizeF(200, 300);
        // Both photographs span 40 x 60 cm. Height limits the fit, so the zooms are 250/600 and
        // 250/1200, the second half of the first.
        QTest::newRow("twice the pixels, half the length a pixel")
            << QSizeF(400, 600) << 0.1 << QSizeF(800, 1200) << 0.05 << QSizeF(200, 250);
        // The first photograph is 120 cm high and the second 60 cm. The first fills the 300 of
        // height at zoom 0.5; the second must then take 0.25 and ends up 150 high, half the box.
        QTest::newRow("the taller client sets the size")
            << QSizeF(400, 600) << 0.2 << QSizeF(400, 600) << 0.1 << QSizeF(300, 300);
        // The limit can come from the width of one photograph: 90 cm across 300 gives a zoom of
        // one third for both, and the portrait then measures about 133 x 200 in a box 400 high.
        QTest::newRow("landscape beside portrait")
            << QSizeF(900, 600) << 0.1 << QSizeF(400, 600) << 0.1 << QSizeF(300, 400);
    }
    void photosAtOneScale()
    {
        QFETCH(QSizeF, a);
        QFETCH(double, cmA);
        QFETCH(QSizeF, b);
        QFETCH(double, cmB);
        QFETCH(QSizeF, box);

        const auto [za, zb] = sameScaleZooms({a, cmA}, {b, cmB}, box);
        // A centimetre is as long on screen in both…
        QCOMPARE(za / cmA, zb / cmB);
        // …both fit, and one of them fills the box along one side.
        const auto fits = [&](QSizeF s, double z) {
            // The small allowance absorbs rounding when a side fills the box exactly.
            return s.width() * z <= box.width() + 1e-9 && s.height() * z <= box.height() + 1e-9;
        };
        QVERIFY(fits(a, za));
        QVERIFY(fits(b, zb));
        const auto fills = [&](QSizeF s, double z) {
            return qFuzzyCompare(s.width() * z, box.width()) || qFuzzyCompare(s.height() * z, box.height());
        };
        // Without this check, zooms far too small would pass as well, since they keep the ratio
        // and fit the box.
        QVERIFY(fills(a, za) || fills(b, zb));
    }

    void missingPhotoFitsTheOther()
    {
        // With one side empty there is no common scale to keep: the empty side gets zoom 0 and the
        // other is fitted alone, here by its height, 200/600.
        const auto [za, zb] = sameScaleZooms({}, {QSizeF(400, 600), 0.1}, QSizeF(200, 200));
        QCOMPARE(za, 0.0);
        QCOMPARE(zb, 200.0 / 600.0);
    }

    void reportItemsInMillimetres()
    {
        ComparisonReportData d;
        d.client.name = QStringLiteral("JOÃO");
        d.client.webAddress = QStringLiteral("www.exemplo.com.br");
        d.beforeDate = QStringLiteral("09/03/2025");
        d.afterDate = QStringLiteral("10/03/2026");
        rules::ValuesRecord before{{QStringLiteral("Glabela"), 1.5},
                                   {QStringLiteral("DiferencaAcromio"), 0.0}};
        rules::ValuesRecord after{{QStringLiteral("Glabela"), 0.0},
                                  {QStringLiteral("DiferencaAcromio"), 0.25}};
        d.views = compareValues(before, after);
        QImage picture(64, 96, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // Both sides carry the same bytes, so the search below for pictures holding this data must
        // find two frames.
        d.pictures.insert(QStringLiteral("Face Ventral"), {png, png});
        const Report report = prepareComparisonReport(d);

        // The printouts' title band, with both dates.
        QCOMPARE(report.title, QStringLiteral("Comparação de Exames"));
        const auto title = textRun(report, QStringLiteral("Comparação de Exames"));
        QVERIFY(title);
        QCOMPARE(title->topLeft.x(), 10.0 + 52.9);
        QVERIFY(textRun(report, QStringLiteral("Datas :"))); // a line's trailing blank is not drawn
        QVERIFY(textRun(report, QStringLiteral("09/03/2025 e 10/03/2026")));
        // Six sections and the legend on two pages.
        QCOMPARE(report.pages.size(), std::size_t(2));

        // The ventral section: its photographs side by side in frames of one size, and its rows.
        const auto heading = textRun(report, QStringLiteral("Face Ventral"));
        QVERIFY(heading);
        // Positions are measured from the section's heading, so the frame checks hold wherever the
        // section falls on its page.
        const double top = heading->topLeft.y();
        QList<QRectF> frames;
        for (const ReportPage& page : report.pages)
            for (const PageItem& item : page.items)
                if (const auto* image = std::get_if<ImageItem>(&item); image && image->data == png)
                    frames << image->rect;
        QCOMPARE(frames.size(), 2);
        QCOMPARE(frames[0], QRectF(QPointF(10.0, top + 8.0), comparisonlayout::kPhotoSize));
        QCOMPARE(frames[1], QRectF(QPointF(10.0 + 29.0, top + 8.0), comparisonlayout::kPhotoSize));

        // A difference shows its sign and the colour of its change.
        const auto glabela = textRun(report, QStringLiteral("-1,5"));
        QVERIFY(glabela);
        QCOMPARE(glabela->color, changeColour(rules::Change::Better));
        const auto acromion = textRun(report, QStringLiteral("+0,250"));
        QVERIFY(acromion);
        QCOMPARE(acromion->color, changeColour(rules::Change::Worse));
        // The two rows between them are empty in both exams yet keep their 4.2 mm each, so the
        // distance is 3 x 4.2 = 12.6 mm.
        QCOMPARE(acromion->topLeft.y(), glabela->topLeft.y() + 4.2 * 3); // three rows below
        QVERIFY(textRun(report, QStringLiteral("melhorou")));
        QVERIFY(textRun(report, QStringLiteral("piorou")));
    }

    // Long numbers keep to their columns: set smaller first, cut short only beyond the smallest type.
    void reportCellsKeepToTheirColumns()
    {
        ComparisonReportData d;
        d.beforeDate = QStringLiteral("09/03/2025");
        d.afterDate = QStringLiteral("10/03/2026");
        // Each column strains the cells in its own way: a subtraction with a binary remainder,
        // seven-digit numbers, extreme exponents, a long fraction, and a difference of about
        // -2.47E17.
        const rules::ValuesRecord before{{QStringLiteral("AcromioDireito"), 1.04},
                                         {QStringLiteral("AcromioEsquerdo"), -1234567.891},
                                         {QStringLiteral("CristaIliacaDireita"), 1e-300},
                                         {QStringLiteral("Glabela"), -0.333333333333333},
                                         {QStringLiteral("DiferencaAcromio"), 123456789012345678.0}};
        const rules::ValuesRecord after{{QStringLiteral("AcromioDireito"), 1.13},
                                        {QStringLiteral("AcromioEsquerdo"), 1234567.891},
                                        {QStringLiteral("CristaIliacaDireita"), -1e300},
                                        {QStringLiteral("Glabela"), 0.333333333333333},
                                        {QStringLiteral("DiferencaAcromio"), -123456789012345678.0}};
        d.views = compareValues(before, after);
        const Report report = prepareComparisonReport(d);

        // No binary noise: 1,13 - 1,04 is 0,09 and prints so (a height to its millimetre), at the
        // table's size.
        const auto noise = textRun(report, QStringLiteral("+0,090"));
        QVERIFY(noise);
        QCOMPARE(noise->font.pointSize, 8.0);
        // Shrunk but whole, on the baseline of its row.
        const auto shrunk = textRun(report, QStringLiteral("+2469135,782"));
        QVERIFY(shrunk);
        QVERIFY(shrunk->font.pointSize < 8.0);
        const auto rowMate = textRun(report, QStringLiteral("1234567,891"));
        QVERIFY(rowMate);
        // A smaller font has a smaller ascent, so equal tops would leave the shrunk text sitting
        // too high; the baseline is the top plus the ascent, in millimetres.
        const auto baseline = [](const TextRun& r) {
            return r.topLeft.y() + QFontMetricsF(report::unitFont(r.font)).ascent() / report::kUnitsPerMm;
        };
        QVERIFY(std::abs(baseline(*shrunk) - baseline(*rowMate)) < 0.05);

        // Every text of the table within the page's width, none running into another.
        const double pageRight = 10.0 + 190.0;
        // Gathered over all pages and checked at the end, because the cut number may be on any of
        // them.
        bool cutKeepingEnds = false;
        for (const ReportPage& page : report.pages) {
            const QList<TextRun> runs = textsOf(page);
            const auto extent = [](const TextRun& r) {
                const QFontMetricsF m(report::unitFont(r.font));
                return QRectF(r.topLeft,
                              QSizeF(m.horizontalAdvance(r.text), m.height()) / report::kUnitsPerMm);
            };
            // Texts are compared in pairs within a page, starting at i + 1 so that a pair is
            // tested once; positions on different pages have nothing to do with each other.
            for (qsizetype i = 0; i < runs.size(); ++i) {
                const QRectF a = extent(runs[i]);
                QVERIFY2(a.right() <= pageRight + 1e-6, qPrintable(runs[i].text));
                // The difference -246913578024691356 is about -2.47E17. Its beginning and its
                // exponent must survive around the ellipsis, for without the exponent the number
                // would read as a small one.
                cutKeepingEnds = cutKeepingEnds || (runs[i].text.startsWith(QStringLiteral("-2,4")) &&
                                                    runs[i].text.contains(QChar(0x2026)) &&
                                                    runs[i].text.endsWith(QStringLiteral("E17")));
                for (qsizetype j = i + 1; j < runs.size(); ++j)
                    QVERIFY2(!a.intersects(extent(runs[j])),
                             qPrintable(runs[i].text + QStringLiteral(" | ") + runs[j].text));
            }
        }
        // Twenty characters do not fit even in the smallest type: cut short in the middle, keeping
        // the sign and the exponent.
        QVERIFY(cutKeepingEnds);
    }

    void windowComparesTheTwoNewest()
    {
        TestStore store(QStringLiteral("sqlite"));
        auto db = store.open();
        const Exams e = fillStore(*db);
        ExamReportData client;
        client.name = QStringLiteral("JOÃO");
        ExamComparisonWindow window(*db, client, clientExams(*db, QStringLiteral("7")));
        window.resize(1000, 700);
        // The zooms follow from the size of the photograph controls, so the window must be laid
        // out and exposed before they are read.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The window opens on the two newest exams, the older of them on the "before" side; both
        // lists hold all three exams, newest first.
        QCOMPARE(window.BeforeExam->currentData().toString(), QString::number(e.earlier));
        QCOMPARE(window.AfterExam->currentData().toString(), QString::number(e.later));

        window.Views->setCurrentIndex(2); // Face Ventral
        // The view's ordinary rows and no more: these photographs carry just a ruler, so there are
        // no angles to add.
        QCOMPARE(window.Values->rowCount(), 10);
        // Column 0 holds the caption, 2 the earlier value, 4 the difference and 5 the evolution;
        // Glabela is the fifth row.
        QCOMPARE(window.Values->item(4, 0)->text(), QStringLiteral("Glabela"));
        QCOMPARE(window.Values->item(4, 4)->text(), QStringLiteral("-1,5"));
        QCOMPARE(window.Values->item(4, 5)->text(), QStringLiteral("melhorou"));
        QCOMPARE(window.Values->item(4, 4)->foreground().color(), changeColour(rules::Change::Better));

        // Both photographs shown, a centimetre as long in each: the later one has twice the pixels
        // and half the length a pixel.
        const double before = window.BeforePhoto->zoom();
        const double after = window.AfterPhoto->zoom();
        QVERIFY(before > 0 && after > 0);
        QCOMPARE(after * 2, before);

        // Choosing the oldest exam, which has no photograph and no values.
        window.BeforeExam->setCurrentIndex(2);
        // The control has to be emptied, or the previous exam's photograph would stand beside the
        // oldest exam's values.
        QVERIFY(window.BeforePhoto->document()->photoSize().isEmpty());
        QCOMPARE(window.Values->item(4, 2)->text(), QString());
        QCOMPARE(window.Values->item(4, 4)->text(), QString());
        QCOMPARE(window.Values->item(4, 5)->text(), QString());
        // The later photograph's scale does not stay behind when its side shows no photograph.
        window.AfterExam->setCurrentIndex(2);
        // The later photograph had set this control to 0.5. Left in place, that would give a wrong
        // length to whatever is shown next.
        QCOMPARE(window.AfterPhoto->MeasureScale(), 1.0);
        window.AfterExam->setCurrentIndex(0);

        // The report it prints carries the photographs drawn at one scale.
        window.BeforeExam->setCurrentIndex(1);
        const ComparisonReportData data = window.reportData();
        const auto [printedBefore, printedAfter] = data.pictures.value(QStringLiteral("Face Ventral"));
        QVERIFY(!printedBefore.isEmpty() && !printedAfter.isEmpty());
        // For a view photographed in neither exam the pair is empty, which value() also gives when
        // the view has no entry.
        QVERIFY(data.pictures.value(QStringLiteral("Perfil Direito")).first.isEmpty());
        const QImage a = QImage::fromData(printedBefore);
        const QImage b = QImage::fromData(printedAfter);
        QCOMPARE(a.size(), b.size());
        // The same wall at one scale: the photographs cover the same rectangle, centred in both.
        const auto painted = [](const QImage& image) {
            QRect r;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) != QColor(Qt::white)) r |= QRect(x, y, 1, 1);
            return r;
        };
        const QRect paintedA = painted(a);
        // One pixel of tolerance here and below, since centring and scaling round to whole pixels.
        QVERIFY(std::abs(paintedA.center().x() - a.width() / 2) <= 1);
        QVERIFY(std::abs(paintedA.center().y() - a.height() / 2) <= 1);
        // 400 x 600 pixels fill the picture's height.
        QVERIFY(std::abs(paintedA.height() - a.height()) <= 1);
        // A photograph of 400 x 600 that fills the height is two thirds of that height wide; the
        // width gets two pixels of tolerance because it is derived from a height that is itself
        // rounded.
        QVERIFY(std::abs(paintedA.width() - a.height() * 2 / 3) <= 2);
        const QRect paintedB = painted(b);
        // The later photograph has twice the pixels in each direction, so equal painted sizes show
        // that the scale, not the pixel count, decided how large it was drawn.
        QVERIFY(std::abs(paintedA.width() - paintedB.width()) <= 1);
        QVERIFY(std::abs(paintedA.height() - paintedB.height()) <= 1);
    }
};

QTEST_MAIN(TestExamComparison)
#include "tst_examcomparison.moc"
