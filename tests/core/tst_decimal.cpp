#include "core/Decimal.h"
#include "core/TextForm.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

double below(double x)
{
    return std::nextafter(x, -std::numeric_limits<double>::infinity());
}

// Bit for bit: QCOMPARE on doubles is fuzzy and does not tell 0 from -0.
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

} // namespace

class TestDecimal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exactDifference_data()
    {
        QTest::addColumn<double>("minuend");
        QTest::addColumn<double>("subtrahend");
        QTest::addColumn<int>("power");
        QTest::addColumn<double>("expected"); // the double nearest the exact value
        QTest::addColumn<QString>("text");    // its text form, pt_BR

        const double inf = std::numeric_limits<double>::infinity();
        const double kMin = std::numeric_limits<double>::denorm_min();

        // What double subtraction gets wrong: noise in the text, or a value just off a threshold.
        QTest::newRow("1,13 - 1,04: no 0,0899999999999999") << 1.13 << 1.04 << 0 << 0.09 << "0,09";
        QTest::newRow("measured 8,6 - 1,1 is 7,5") << below(8.6) << 1.1 << 0 << 7.5 << "7,5";
        QTest::newRow("1,45 - 1,12") << 1.45 << 1.12 << 0 << 0.33 << "0,33";
        QTest::newRow("1,45 - 1,4") << 1.45 << 1.4 << 0 << 0.05 << "0,05";
        QTest::newRow("negative") << 1.12 << 1.45 << 0 << -0.33 << "-0,33";
        QTest::newRow("metres to cm: 1,46 - 1,4633") << 1.46 << 1.4633 << 2 << -0.33 << "-0,33";
        QTest::newRow("metres to cm: 146,33 - 146,3333") << 146.33 << 146.3333 << 2 << -0.33 << "-0,33";
        QTest::newRow("metres to cm: 1,25 - 1,2") << 1.25 << 1.2 << 2 << 5.0 << "5";
        QTest::newRow("metres to cm: 1,1 - 1,3") << 1.1 << 1.3 << 2 << -20.0 << "-20";

        // Zero is always +0, the sides being equal as written.
        QTest::newRow("equal") << 1.2 << 1.20 << 0 << 0.0 << "0";
        QTest::newRow("-0 - 0") << -0.0 << 0.0 << 0 << 0.0 << "0";
        QTest::newRow("equal as written, not as doubles") << 1.0000000000000002 << 1.0 << 0 << 0.0 << "0";
        QTest::newRow("equal, scaled") << 1.2 << 1.2 << 2 << 0.0 << "0";

        // The 15th digit is kept, and the digits a text form does not show are not made up.
        QTest::newRow("last of 15 digits") << 0.333333333333333 << 0.333333333333332 << 0 << 1e-15 << "1E-15";
        QTest::newRow("1,2 - 1,2000001") << 1.2 << 1.2000001 << 0 << -1e-7 << "-1E-7";
        QTest::newRow("sum of two 15-digit values")
            << 999999999999999.0 << -999999999999999.0 << 0 << 1999999999999998.0 << "2E15";
        QTest::newRow("18 digits at the finer scale")
            << 123456789012345.0 << 0.001 << 0 << 123456789012344.999 << "123456789012345";

        // Magnitudes beyond 18 digits apart, and beyond the range of doubles.
        QTest::newRow("far apart") << 1e300 << 1e-300 << 0 << 1e300 << "1E300";
        QTest::newRow("opposite huge") << 1e300 << -1e300 << 0 << 2e300 << "2E300";
        QTest::newRow("overflow when scaled") << 1e307 << -1e307 << 2 << inf << "INF";
        QTest::newRow("smallest double") << kMin << 0.0 << 0 << kMin << "4,94065645841247E-324";
        QTest::newRow("underflow when scaled") << kMin << 0.0 << -2 << 0.0 << "0";
        QTest::newRow("infinity") << inf << 1.0 << 0 << inf << "INF";
        QTest::newRow("infinity less infinity") << inf << inf << 0 << std::nan("") << "NAN";
    }
    void exactDifference()
    {
        QFETCH(double, minuend);
        QFETCH(double, subtrahend);
        QFETCH(int, power);
        QFETCH(double, expected);
        QFETCH(QString, text);

        const double d = ::exactDifference(minuend, subtrahend, power);
        QVERIFY2(sameDouble(d, expected),
                 qPrintable(QString("%1 instead of %2").arg(d, 0, 'g', 17).arg(expected, 0, 'g', 17)));
        QCOMPARE(numberText(d, QLocale(QLocale::Portuguese, QLocale::Brazil)), text);
    }

    // The digits kept are those of the text form, so equal values written alike are one decimal.
    void fromDoubleKeepsTheTextForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("mantissa");
        QTest::addColumn<int>("exponent");
        QTest::newRow("7,5") << 7.5 << qint64(75) << -1;
        QTest::newRow("trailing zeros dropped") << 1200.0 << qint64(12) << 2;
        QTest::newRow("noise rounded away") << 0.1 + 0.2 << qint64(3) << -1;
        QTest::newRow("negative") << -0.05 << qint64(-5) << -2;
        QTest::newRow("zero") << 0.0 << qint64(0) << 0;
        QTest::newRow("negative zero") << -0.0 << qint64(0) << 0;
        QTest::newRow("15 digits") << 1.0 / 3 << qint64(333333333333333) << -15;
    }
    void fromDoubleKeepsTheTextForm()
    {
        QFETCH(double, value);
        QFETCH(qint64, mantissa);
        QFETCH(int, exponent);
        const Decimal d = Decimal::fromDouble(value);
        QCOMPARE(d.mantissa(), mantissa);
        QCOMPARE(d.exponent(), exponent);
        QVERIFY(d == Decimal::fromDouble(Decimal::fromDouble(value).toDouble()));
    }
};

QTEST_GUILESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
