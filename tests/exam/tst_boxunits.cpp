// Values on their way into a box: a measurement in any unit converted into the box's unit (or
// refused), the report text that then reads right, and a typed value questioned for its unit.
#include "exam/BoxUnits.h"
#include "rules/Rules.h"

#include <QtTest>

using namespace exam;

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

const Box& boxOf(const char* column)
{
    const Box* b = findBox(QLatin1String(column));
    if (!b) qFatal("no box %s", column);
    return *b;
}

} // namespace

Q_DECLARE_METATYPE(exam::Measurement)

class TestBoxUnits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every box with the same length in each ruler unit (mm, cm, m), and the two that are no length.
    void everyBoxEveryUnit_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Measurement>("measurement");
        QTest::addColumn<QString>("written"); // the box's value in its unit, or empty when refused
        QTest::addColumn<QString>("refusal"); // a part of the refusal
        const struct
        {
            const char* name;
            Measurement measurement;
            const char* metres;
            const char* centimetres;
            const char* refusal;
        } rulers[] = {
            {"mm", {1457.5, MeasuredUnit::Millimetres, 1}, "1,458", "145,75", ""},
            {"cm", {145.75, MeasuredUnit::Centimetres, 2}, "1,458", "145,75", ""},
            {"m", {1.4575, MeasuredUnit::Metres, 4}, "1,458", "145,75", ""},
            {"pixels", {145.75, MeasuredUnit::Pixels, 2}, "", "", "em pixels"},
            {"angle", {32.5, MeasuredUnit::Degrees, 2}, "", "", "Um ângulo"},
        };
        for (const View& v : views())
            for (const Box& b : v.boxes)
                for (const auto& r : rulers)
                    QTest::addRow("%s %s", qPrintable(b.column), r.name)
                        << b.column << r.measurement
                        << QString::fromUtf8(b.unit == Unit::Metre ? r.metres : r.centimetres)
                        << QString::fromUtf8(r.refusal);
    }
    void everyBoxEveryUnit()
    {
        QFETCH(QString, column);
        QFETCH(Measurement, measurement);
        QFETCH(QString, written);
        QFETCH(QString, refusal);
        const Box& box = *findBox(column);
        const Taking t = measurementInto(box, measurement);
        if (written.isEmpty()) {
            QVERIFY(!t.value);
            QVERIFY2(t.refusal.contains(refusal), qPrintable(t.refusal));
            QVERIFY2(t.refusal.contains(box.panelCaption), qPrintable(t.refusal));
            return;
        }
        QVERIFY2(t.value, qPrintable(t.refusal));
        QCOMPARE(valueWithUnit(*t.value, box.unit, kBrazil),
                 written + QLatin1Char(' ') + unitSymbol(box.unit));
    }

    // Rounding to the box's digits is decimal, half away from zero, from the value as shown or finer
    // when the box keeps more than the ruler shows.
    void roundingAndOtherUnits_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<Measurement>("measurement");
        QTest::addColumn<double>("written");
        QTest::newRow("half up") << "Escapula" << Measurement{125.05, MeasuredUnit::Centimetres, 2} << 1.251;
        QTest::newRow("half away from zero")
            << "Glabela" << Measurement{-0.15, MeasuredUnit::Millimetres, 2} << -0.02;
        QTest::newRow("shown value counts")
            << "ApiceTorax" << Measurement{145.7451, MeasuredUnit::Centimetres, 2} << 1.458;
        QTest::newRow("box keeps more than shown")
            << "ApiceTorax" << Measurement{1.23449, MeasuredUnit::Metres, 2} << 1.234;
        QTest::newRow("finer than shown")
            << "Glabela" << Measurement{0.0254, MeasuredUnit::Metres, 2} << 2.54;
        QTest::newRow("inches") << "Glabela" << Measurement{1, MeasuredUnit::Inches, 2} << 2.54;
        QTest::newRow("inches to metres")
            << "AcromioDireito" << Measurement{57.38, MeasuredUnit::Inches, 2} << 1.457;
        QTest::newRow("kilometres") << "AcromioDireito" << Measurement{0.0014575, MeasuredUnit::Kilometres, 7}
                                    << 1.458;
        QTest::newRow("microns") << "Glabela" << Measurement{25400, MeasuredUnit::Microns, 0} << 2.54;
        QTest::newRow("nothing left")
            << "AcromioDireito" << Measurement{4, MeasuredUnit::Nanometres, 0} << 0.0;
    }
    void roundingAndOtherUnits()
    {
        QFETCH(QString, column);
        QFETCH(Measurement, measurement);
        QFETCH(double, written);
        const Taking t = measurementInto(*findBox(column), measurement);
        QVERIFY(t.value);
        QCOMPARE(*t.value, written);
    }

    void tooLargeIsRefused()
    {
        const Taking t = measurementInto(boxOf("Glabela"), {1e17, MeasuredUnit::Kilometres, 2});
        QVERIFY(!t.value);
        QVERIFY(t.refusal.contains(QStringLiteral("grande demais")));
    }

    // A ruler of 145,75 cm taken into the height boxes makes a report that reads in metres.
    void reportReadsRight()
    {
        rules::ValuesRecord values;
        const auto take = [&](const char* column, Measurement m) {
            const Taking t = measurementInto(boxOf(column), m);
            QVERIFY(t.value);
            values.insert(QLatin1String(column), *t.value);
        };
        take("AcromioDireito", {145.75, MeasuredUnit::Centimetres, 2});
        take("AcromioEsquerdo", {1442, MeasuredUnit::Millimetres, 0});
        take("CristaIliacaDireita", {98.2, MeasuredUnit::Centimetres, 2});
        take("CristaIliacaEsquerda", {0.98, MeasuredUnit::Metres, 2});
        take("Glabela", {3, MeasuredUnit::Millimetres, 2});
        const QString ventral = rules::faceVentral(values, kBrazil).reportText();
        QVERIFY2(ventral.contains(QStringLiteral("O Acrômio direito está distanciado em 1,458 mt do solo e o "
                                                 "esquerdo 1,442 mt .")),
                 qPrintable(ventral));
        QVERIFY2(ventral.contains(QStringLiteral("distanciada em 0,982 mt do solo e a esquerda 0,98 mt . ")),
                 qPrintable(ventral));
        QVERIFY(
            ventral.startsWith(QStringLiteral("A Glabela está posicionada a 0,3 cm em relação ao eixo.")));

        take("Escapula", {125.04, MeasuredUnit::Centimetres, 2});
        take("Escapula_E", {1.2, MeasuredUnit::Metres, 2});
        take("AnguloTale", {21, MeasuredUnit::Millimetres, 0});
        take("AnguloTale_E", {2.1, MeasuredUnit::Centimetres, 2});
        const QString posterior = rules::facePosterior(values, kBrazil).reportText();
        QVERIFY2(posterior.contains(
                     QStringLiteral("encontra-se a 1,25 m em relação ao chão e a esquerda a 1,2 m .")),
                 qPrintable(posterior));
        QVERIFY2(posterior.contains(
                     QStringLiteral("O ângulo de Tales direito apresenta 2,1 cm e o esquerdo 2,1 cm.")),
                 qPrintable(posterior));
    }

    // A height typed in centimetres or millimetres is questioned with the value it stands for; a
    // plausible height and any distance are not.
    void typedUnitQuestioned_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<double>("meant");
        QTest::newRow("centimetres") << "AcromioDireito" << 146.33
                                     << "146,33 parece estar em centímetros. Usar 1,4633 m?" << 1.4633;
        QTest::newRow("millimetres") << "ApiceTorax" << 1458.0
                                     << "1458 parece estar em milímetros. Usar 1,458 m?" << 1.458;
        QTest::newRow("scapula in cm")
            << "Escapula_E" << 8.63 << "8,63 parece estar em centímetros. Usar 0,0863 m?" << 0.0863;
        QTest::newRow("highest height") << "CristaIliacaEsquerda" << 2.5 << "" << 0.0;
        QTest::newRow("plausible") << "EspinhaIliacaPosterior" << 0.52 << "" << 0.0;
        QTest::newRow("no unit fits") << "AcromioEsquerdo" << 3000.0 << "" << 0.0;
        QTest::newRow("distance in cm") << "Glabela" << 146.33 << "" << 0.0;
        QTest::newRow("negative") << "Escapula" << -146.0 << "" << 0.0;
    }
    void typedUnitQuestioned()
    {
        QFETCH(QString, column);
        QFETCH(double, typed);
        QFETCH(QString, question);
        QFETCH(double, meant);
        const std::optional<UnitQuestion> q = unitQuestion(*findBox(column), typed, kBrazil);
        QCOMPARE(q.has_value(), !question.isEmpty());
        if (!q) return;
        QCOMPARE(q->text, question);
        QCOMPARE(q->value, meant);
    }
};

QTEST_GUILESS_MAIN(TestBoxUnits)
#include "tst_boxunits.moc"
