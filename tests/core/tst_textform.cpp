/*
 * Pins how numbers, variant values and dates turn into text and back, mostly from tables of rows.
 * Qt Test runs a slot once per row of the slot named like it with _data, and QFETCH picks up the
 * row's columns by name. Number texts are checked in two locales, so a row fails if either the
 * digits or the decimal sign is wrong. Input that must be refused shows up as a false return in
 * number parsing, and as an AppError in strict reads and dates.
 */
#include "core/AppError.h"
#include "core/TextForm.h"

#include <QtTest>
#include <cmath>
#include <limits>

class TestTextForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("ptBR");
        QTest::addColumn<QString>("c");
        QTest::newRow("2.1") << 2.1 << "2,1"
                             << "2.1";
        // The sum is 0.30000000000000004 as a double; at 15 significant digits the tail rounds
        // away and the trailing zeros are dropped.
        QTest::newRow("float noise") << 0.1 + 0.2 << "0,3"
                                     << "0.3";
        QTest::newRow("integer") << 42.0 << "42"
                                 << "42";
        QTest::newRow("negative") << -1.25 << "-1,25"
                                  << "-1.25";
        QTest::newRow("zero") << 0.0 << "0"
                              << "0";
        QTest::newRow("negative zero") << -0.0 << "0"
                                       << "0";
        QTest::newRow("no thousands separator") << 1234567.5 << "1234567,5"
                                                << "1234567.5";
        // This row and the next fix the upper switch: 999999999999999 still fits in 15 digits,
        // while 1e15 would need 16 and goes scientific.
        QTest::newRow("15 digits fixed") << 999999999999999.0 << "999999999999999"
                                         << "999999999999999";
        QTest::newRow("1e15 scientific") << 1e15 << "1E15"
                                         << "1E15";
        QTest::newRow("rounded to 15 digits") << 1234567890123456.0 << "1,23456789012346E15"
                                              << "1.23456789012346E15";
        QTest::newRow("0.0001 fixed") << 0.0001 << "0,0001"
                                      << "0.0001";
        // The lower switch lies between 0.0001 and this value. The exponent is written without
        // padding, E-5 and not E-05.
        QTest::newRow("0.00001 scientific") << 0.00001 << "1E-5"
                                            << "1E-5";
        QTest::newRow("small mantissa") << 1.5e-7 << "1,5E-7"
                                        << "1.5E-7";
        QTest::newRow("tiny") << 5e-324 << "4,94065645841247E-324"
                              << "4.94065645841247E-324";
        QTest::newRow("huge") << 1.7976931348623157e308 << "1,79769313486232E308"
                              << "1.79769313486232E308";
        QTest::newRow("one third") << 1.0 / 3 << "0,333333333333333"
                                   << "0.333333333333333";
        QTest::newRow("rounding carries") << 9.9999999999999999 << "10"
                                          << "10";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, ptBR);
        QFETCH(QString, c);
        // The leading :: is required: inside the class the slot of the same name hides the free
        // function.
        QCOMPARE(::numberText(value, QLocale(QLocale::Portuguese, QLocale::Brazil)), ptBR);
        QCOMPARE(::numberText(value, QLocale::c()), c);
    }

    void numberTextOfEmptyValue()
    {
        // A variant with no type and a null one typed as double must both give empty text, not
        // "0". QString comparison treats null and empty strings as equal, so either result passes.
        QCOMPARE(::numberText(QVariant()), QString());
        QCOMPARE(::numberText(QVariant(QMetaType::fromType<double>())), QString());
    }

    void parseNumber()
    {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        double v = 0;
        QVERIFY(::parseNumber("2,5", &v, br));
        QCOMPARE(v, 2.5);
        // The point is the thousands separator in pt_BR, yet it must be read as a decimal sign
        // here, giving 2.5 and not 25.
        QVERIFY(::parseNumber("2.5", &v, br));
        QCOMPARE(v, 2.5);
        QVERIFY(!::parseNumber("abc", &v, br));
        QVERIFY(!::parseNumber("", &v, br));
    }

    void reads()
    {
        QCOMPARE(numericRead(QVariant()), 0.0);
        QCOMPARE(numericRead(QVariant(3.5)), 3.5);
        QCOMPARE(strictRead(QVariant(3.5), "X"), 3.5);
        try {
            strictRead(QVariant(), "AcromioDireito");
            // Reached only when strictRead returns normally; without it a missing exception would
            // let the test pass.
            QFAIL("strict read of an empty value must fail");
        } catch (const AppError& e) {
            QCOMPARE(e.message(), QString("Field 'AcromioDireito' must have a value"));
        }
    }

    void parseDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid: must raise the invalid-date error
        QTest::newRow("plain") << "28/02/1993" << QDate(1993, 2, 28);
        QTest::newRow("short day and month") << "1/3/2000" << QDate(2000, 3, 1);
        QTest::newRow("leap day") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("no leap day") << "29/02/2023" << QDate();
        QTest::newRow("31 February") << "31/02/2020" << QDate();
        QTest::newRow("empty mask") << "  /  /    " << QDate();
        QTest::newRow("incomplete") << "12/03/19" << QDate();
        QTest::newRow("letters") << "ab/cd/efgh" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void parseDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        if (expected.isValid()) {
            QCOMPARE(::parseDate(text), expected);
            // Only ten-character input must come back unchanged, as "28/02/1993" does. "1/3/2000"
            // has 8 characters, so that row pins the parsed date alone.
            QCOMPARE(dateText(expected), text.size() == 10 ? text : dateText(expected));
        } else {
            // Proves that the exception is thrown; the second call below is there to get at its
            // message, and its catch block alone would say nothing if no exception came.
            QVERIFY_THROWS_EXCEPTION(AppError, ::parseDate(text));
            try {
                ::parseDate(text);
            } catch (const AppError& e) {
                QVERIFY(e.message().contains("is not a valid date"));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestTextForm)
#include "tst_textform.moc"
