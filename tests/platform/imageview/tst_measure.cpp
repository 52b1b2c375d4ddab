#include "platform/imageview/Measure.h"
#include "platform/imageview/Modes.h"
#include "platform/imageview/VectorObject.h"

#include <QtTest>

using namespace measure;

class TestMeasure : public QObject
{
    Q_OBJECT
private:
    const QLocale m_ptBR{QLocale::Portuguese, QLocale::Brazil};

private Q_SLOTS:
    void pixelSizes_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("sx");
        QTest::newRow("pixels ignore resolution") << int(ieuPIXELS) << 72.0 << 1.0 << 1.0;
        QTest::newRow("pixels take the scale") << int(ieuPIXELS) << 72.0 << 3.0 << 3.0;
        QTest::newRow("inches") << int(ieuINCHES) << 72.0 << 1.0 << 1.0 / 72;
        QTest::newRow("km") << int(ieuKM) << 72.0 << 1.0 << 2.54 / 100000 / 72;
        QTest::newRow("meters") << int(ieuMETERS) << 72.0 << 1.0 << 2.54 / 100 / 72;
        QTest::newRow("cm") << int(ieuCENTIMETERS) << 72.0 << 1.0 << 2.54 / 72;
        QTest::newRow("cm scale 2") << int(ieuCENTIMETERS) << 72.0 << 2.0 << 2 * 2.54 / 72;
        QTest::newRow("mm") << int(ieuMILLIMETERS) << 72.0 << 1.0 << 25.4 / 72;
        QTest::newRow("microns") << int(ieuMICRONS) << 72.0 << 1.0 << 25400.0 / 72;
        QTest::newRow("nanometers") << int(ieuNANOMETERS) << 72.0 << 1.0 << 25400000.0 / 72;
        QTest::newRow("no resolution: assumed 96 dpi") << int(ieuINCHES) << 0.0 << 1.0 << 1.0 / 96;
        QTest::newRow("unknown unit counts as pixels") << 12 << 72.0 << 1.0 << 1.0;
    }
    void pixelSizes()
    {
        QFETCH(int, unit);
        QFETCH(double, dpi);
        QFETCH(double, scale);
        QFETCH(double, sx);
        const PixelSize s = pixelSize(unit, dpi, dpi, scale);
        QCOMPARE(s.sx, sx);
        QCOMPARE(s.sy, sx);
    }

    void anisotropicResolution()
    {
        const PixelSize s = pixelSize(ieuINCHES, 100, 50, 1);
        QCOMPARE(s.sx, 0.01);
        QCOMPARE(s.sy, 0.02);
        // 3 pixels across, 4 down: 0.03 and 0.08 inches.
        QCOMPARE(distance({0, 0}, {3, 4}, s), std::hypot(0.03, 0.08));
    }

    void unitNames()
    {
        const QStringList expected = {"pixels", "inches", "km", "mt", "cm", "mm", "microns", "nanometers"};
        for (int u = 0; u < kUnitCount; ++u)
            QCOMPARE(unitName(u), expected[u]);
    }

    void values_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("text");
        QTest::newRow("two decimals padded") << 50.0 << 2 << 15 << "50,00";
        QTest::newRow("rounded half up") << 2.345 << 2 << 15 << "2,35";
        QTest::newRow("2.54") << 2.54 << 2 << 15 << "2,54";
        QTest::newRow("four decimals") << 2.54 << 4 << 15 << "2,5400";
        QTest::newRow("precision limits digits") << 1234.5678 << 2 << 4 << "1235,00";
        QTest::newRow("precision 6") << 1234.5678 << 2 << 6 << "1234,57";
        QTest::newRow("small value, precision counts significant") << 0.000123456 << 8 << 3 << "0,00012300";
        QTest::newRow("rounds to zero") << 0.001 << 2 << 15 << "0,00";
        QTest::newRow("negative rounds to zero without sign") << -0.001 << 2 << 15 << "0,00";
        QTest::newRow("negative") << -12.5 << 1 << 15 << "-12,5";
        QTest::newRow("carry into new digit") << 9.996 << 2 << 15 << "10,00";
        QTest::newRow("integer part beyond precision: exponent") << 123456.0 << 2 << 3 << "1,23E5";
        QTest::newRow("exponent with single digit") << 1e20 << 2 << 15 << "1E20";
        QTest::newRow("integer part equal to precision stays fixed") << 123.0 << 2 << 3 << "123,00";
        QTest::newRow("carry pushes past precision") << 999.7 << 1 << 3 << "1E3";
        QTest::newRow("zero") << 0.0 << 2 << 15 << "0,00";
        QTest::newRow("digits capped at 18") << 0.5 << 100 << 15 << "0,500000000000000000";
        QTest::newRow("precision capped at 17") << 1.0 / 3 << 20 << 100 << "0,333333333333333310";
        QTest::newRow("no decimals") << 7.5 << 0 << 15 << "8";
        QTest::newRow("not a number") << std::nan("") << 2 << 15 << "NAN";
    }
    void values()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(int, precision);
        QFETCH(QString, text);
        QCOMPARE(valueText(value, digits, precision, m_ptBR), text);
    }

    void valuesUseTheLocaleSeparator()
    {
        QCOMPARE(valueText(2.54, 2, 15, QLocale::c()), QStringLiteral("2.54"));
        QCOMPARE(lengthText(50, ieuPIXELS, 2, 15, m_ptBR), QStringLiteral("50,00 pixels"));
        QCOMPARE(areaText(200, ieuCENTIMETERS, 2, 15, m_ptBR), QStringLiteral("200,00 cm²"));
        QCOMPARE(angleText(90, 2, 15, m_ptBR), QStringLiteral("90,00°"));
    }

    void dragAtZoom()
    {
        // A horizontal drag of 100 screen pixels at zoom 200 in pixels: 50.
        const PixelSize s = pixelSize(ieuPIXELS, 72, 72, 1);
        QCOMPARE(lengthText(screenDistance(100, 0, 200, s), ieuPIXELS, 2, 15, m_ptBR),
                 QStringLiteral("50,00 pixels"));
        QCOMPARE(screenDistance(30, 40, 100, s), 50.0);
        QCOMPARE(screenDistance(30, 40, 0, s), 0.0);
    }

    void lineInCentimetres_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("text");
        QTest::newRow("scale 1") << 1.0 << "2,54 cm";
        QTest::newRow("scale 2") << 2.0 << "5,08 cm";
    }
    void lineInCentimetres()
    {
        QFETCH(double, scale);
        QFETCH(QString, text);
        const PixelSize s = pixelSize(ieuCENTIMETERS, 72, 72, scale);
        QCOMPARE(lengthText(distance({10, 10}, {82, 10}, s), ieuCENTIMETERS, 2, 15, m_ptBR), text);
    }

    void areas_data()
    {
        QTest::addColumn<QList<QPolygonF>>("parts");
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("outline");
        const QPolygonF rect({{0, 0}, {10, 0}, {10, 20}, {0, 20}});
        QTest::newRow("rectangle") << QList<QPolygonF>{rect} << 200.0 << 60.0;
        QTest::newRow("counter-clockwise gives the same")
            << QList<QPolygonF>{QPolygonF({{0, 0}, {0, 20}, {10, 20}, {10, 0}})} << 200.0 << 60.0;
        QTest::newRow("triangle") << QList<QPolygonF>{QPolygonF({{0, 0}, {4, 0}, {0, 3}})} << 6.0 << 12.0;
        QTest::newRow("two vertices: no area, not closed")
            << QList<QPolygonF>{QPolygonF({{0, 0}, {3, 4}})} << 0.0 << 5.0;
        QTest::newRow("one vertex") << QList<QPolygonF>{QPolygonF({{5, 5}})} << 0.0 << 0.0;
        QTest::newRow("empty selection") << QList<QPolygonF>{} << 0.0 << 0.0;
        QTest::newRow("two parts add up")
            << QList<QPolygonF>{rect, QPolygonF({{100, 100}, {110, 100}, {110, 110}, {100, 110}})} << 300.0
            << 100.0;
        // A bow tie: the signed halves cancel, as the trapezoid sum does.
        QTest::newRow("self-crossing") << QList<QPolygonF>{QPolygonF({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}
                                       << 0.0 << 20.0 + 2 * std::hypot(10, 10);
    }
    void areas()
    {
        QFETCH(QList<QPolygonF>, parts);
        QFETCH(double, area);
        QFETCH(double, outline);
        const PixelSize s = pixelSize(ieuPIXELS, 96, 96, 1);
        QCOMPARE(selectionArea(parts, s), area);
        QCOMPARE(selectionOutline(parts, s), outline);
    }

    void areaInUnits()
    {
        // 72 dpi in inches: a 72 x 144 pixel rectangle is 1 x 2 inches; scale 2 doubles both sides.
        const QList<QPolygonF> parts{QPolygonF({{0, 0}, {72, 0}, {72, 144}, {0, 144}})};
        QCOMPARE(selectionArea(parts, pixelSize(ieuINCHES, 72, 72, 1)), 2.0);
        QCOMPARE(selectionArea(parts, pixelSize(ieuINCHES, 72, 72, 2)), 8.0);
        QCOMPARE(selectionOutline(parts, pixelSize(ieuINCHES, 72, 72, 2)), 12.0);
    }

    void outlineWhileDrawing()
    {
        const PixelSize s = pixelSize(ieuPIXELS, 96, 96, 1);
        // Segments drawn and then the pointer; no closing segment.
        QCOMPARE(openOutline(QPolygonF({{0, 0}, {10, 0}}), {10, 20}, s), 30.0);
        QCOMPARE(openOutline(QPolygonF({{0, 0}}), {3, 4}, s), 5.0);
        QCOMPARE(openOutline(QPolygonF(), {3, 4}, s), 0.0);
    }

    void angles_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("v");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<double>("degrees");
        QTest::newRow("clockwise right angle") << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 10) << 90.0;
        QTest::newRow("counter-clockwise right angle")
            << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, -10) << 270.0;
        QTest::newRow("clockwise 45") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, 10) << 45.0;
        QTest::newRow("counter-clockwise 45") << QPointF(0, 0) << QPointF(10, 0) << QPointF(0, -10) << 315.0;
        QTest::newRow("straight, B beyond V") << QPointF(0, 0) << QPointF(10, 0) << QPointF(20, 0) << 180.0;
        QTest::newRow("collinear, B behind A") << QPointF(0, 0) << QPointF(10, 0) << QPointF(-10, 0) << 360.0;
        QTest::newRow("collinear, B between A and V")
            << QPointF(0, 0) << QPointF(10, 0) << QPointF(5, 0) << 0.0;
        QTest::newRow("vertical collinear, opposite")
            << QPointF(0, 0) << QPointF(0, 10) << QPointF(0, -5) << 360.0;
        // Zero lengths count as 1: all three on one point is acos(1/2).
        QTest::newRow("all on one point") << QPointF(5, 5) << QPointF(5, 5) << QPointF(5, 5) << 60.0;
        // B on the vertex: a = 10, b = 0 -> 1, c = 10; the cosine 1/20 is in range.
        QTest::newRow("B on the vertex")
            << QPointF(0, 0) << QPointF(10, 0) << QPointF(10, 0) << std::acos(1.0 / 20) * 180 / M_PI;
        // A on the vertex: a = 1, b = 10, c = 10 -> cos = 1/20; collinear rule with d1 = 0: theta.
        QTest::newRow("A on the vertex")
            << QPointF(0, 0) << QPointF(0, 0) << QPointF(10, 0) << std::acos(1.0 / 20) * 180 / M_PI;
    }
    void angles()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, v);
        QFETCH(QPointF, b);
        QFETCH(double, degrees);
        QCOMPARE(angleDegrees(a, v, b), degrees);
    }

    void angleNeverNaN()
    {
        // Rounding on collinear points can push the cosine just past -1 or 1; the value stays a number.
        for (int k = 1; k < 200; ++k) {
            const double t = k * 0.1;
            QVERIFY(!std::isnan(angleDegrees({0, 0}, {t, 2 * t}, {3 * t, 6 * t})));
            QVERIFY(!std::isnan(angleDegrees({0.1 * t, 0.3}, {0.7 * t, 0.3}, {0.3 * t, 0.3})));
        }
    }

    void hintZeroRule()
    {
        HintValue hint;
        QCOMPARE(hint.shown(0), 0.0); // nothing before it
        QCOMPARE(hint.shown(12.5), 12.5);
        QCOMPARE(hint.shown(0), 12.5);
        QCOMPARE(hint.shown(-0.0), 12.5);
        QCOMPARE(hint.shown(3), 3.0);
    }

    void arrowHeads()
    {
        // Line along x from (0,0) to (100,0), marks at the end (100,0), scale 1.
        const QPolygonF in = arrowHead({100, 0}, {0, 0}, LineEnd::Inwards, 1);
        QCOMPARE(in.size(), 3);
        QCOMPARE(in[0], QPointF(100, -5));
        QCOMPARE(in[1], QPointF(100, 5));
        QCOMPARE(in[2], QPointF(80, 0));
        const QPolygonF out = arrowHead({100, 0}, {0, 0}, LineEnd::Outwards, 2);
        QCOMPARE(out[0], QPointF(100, 0));
        QCOMPARE(out[1], QPointF(60, -10));
        QCOMPARE(out[2], QPointF(60, 10));
        QVERIFY(arrowHead({1, 1}, {1, 1}, LineEnd::Outwards, 1).isEmpty());
        QVERIFY(arrowHead({100, 0}, {0, 0}, LineEnd::None, 1).isEmpty());
    }

    void modeRules_data()
    {
        QTest::addColumn<QString>("steps"); // m:<flag> writes mouse set + flag, v:<flag> vector set + flag
        QTest::addColumn<int>("mouse");
        QTest::addColumn<int>("vector");
        QTest::newRow("vector tool empties mouse") << "m:4 v:32" << 0 << int(vmLine);
        QTest::newRow("area keeps mouse") << "m:4 v:2" << int(miSelect) << int(vmArea);
        QTest::newRow("mouse mode keeps area") << "v:2 m:8" << int(miSelectPolygon) << int(vmArea);
        QTest::newRow("mouse mode drops line") << "v:32 m:2" << int(miScroll) << 0;
        QTest::newRow("mouse mode replaces mouse mode") << "m:4 m:8" << int(miSelectPolygon) << 0;
        QTest::newRow("perimeter replaces area") << "m:4 v:2 v:4" << int(miSelect) << int(vmPerimeter);
        QTest::newRow("zoom stays beside select") << "m:1 m:4" << int(miZoom | miSelect) << 0;
        QTest::newRow("polygon stands alone") << "m:1 m:8" << int(miSelectPolygon) << 0;
        QTest::newRow("unchanged vector write does nothing") << "m:4 v:0" << int(miSelect) << 0;
    }
    void modeRules()
    {
        QFETCH(QString, steps);
        QFETCH(int, mouse);
        QFETCH(int, vector);
        InteractionModes modes;
        modes.setMouseInteract({});
        for (const QString& step : steps.split(' ')) {
            const unsigned flag = step.mid(2).toUInt();
            if (step.startsWith('m'))
                modes.setMouseInteract(modes.mouseInteract() | TMouseInteractItem(flag));
            else
                modes.setVectorInteract(modes.vectorInteract() | TVectorInteractItem(flag));
        }
        QCOMPARE(int(modes.mouseInteract().toInt()), mouse);
        QCOMPARE(int(modes.vectorInteract().toInt()), vector);
    }
};

QTEST_GUILESS_MAIN(TestMeasure)
#include "tst_measure.moc"
