/*
 * Checks the age in completed years that ConfereIdade works out from two day-first date texts. The
 * reference date is passed in, so no result depends on the day the tests run. One table pairs
 * dates with the expected age, including negative ages for births after the reference; the other
 * holds pairs in which one text is no valid date and an AppError must come out.
 */
#include "core/AppError.h"
#include "data/Age.h"

#include <QtTest>

class TestAge : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void completedYears_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("age");
        // The years differ by 34, and one is taken off because 10 March comes before 11 March,
        // leaving 33.
        QTest::newRow("day before the birthday") << "11/03/1990"
                                                 << "10/03/2024" << 33;
        QTest::newRow("birthday today") << "10/03/1990"
                                        << "10/03/2024" << 34;
        QTest::newRow("birthday yesterday") << "09/03/1990"
                                            << "10/03/2024" << 34;
        QTest::newRow("birthday tomorrow") << "11/03/1990"
                                           << "10/03/2024" << 33;
        // Month counts before day: 15 is greater than 10, but January is already past, so the full
        // 34 years stand. The next row is the reverse, with a smaller day in a later month.
        QTest::newRow("earlier month") << "15/01/1990"
                                       << "10/03/2024" << 34;
        QTest::newRow("later month") << "05/04/1990"
                                     << "10/03/2024" << 33;
        // The day-count rule gave 30 here.
        QTest::newRow("28 February to leap day") << "28/02/1993"
                                                 << "29/02/2024" << 31;
        // In a common year someone born on 29 February completes the year on 1 March: still 22 on
        // 28 February 2023, 23 a day later. In a leap year the birthday is the 29th itself, so 28
        // February 2024 gives 23.
        QTest::newRow("leap day birth, 28 February") << "29/02/2000"
                                                     << "28/02/2023" << 22;
        QTest::newRow("leap day birth, 1 March") << "29/02/2000"
                                                 << "01/03/2023" << 23;
        QTest::newRow("leap day birth, leap day") << "29/02/2000"
                                                  << "29/02/2024" << 24;
        QTest::newRow("leap day birth, 28 February of a leap year") << "29/02/2000"
                                                                    << "28/02/2024" << 23;
        QTest::newRow("one-digit day and month") << "1/3/1990"
                                                 << "01/03/2024" << 34;
        QTest::newRow("blanks of the mask") << " 1/ 3/1990"
                                            << "10/03/2024" << 34;
        QTest::newRow("born on the reference date") << "10/03/2024"
                                                    << "10/03/2024" << 0;
        QTest::newRow("born one day before, same year") << "09/03/2024"
                                                        << "10/03/2024" << 0;
        // The same rule runs on below zero: 2024 - 2024 is 0, less one because the birthday has
        // not come yet, gives -1. In the next row 2024 - 2030 is -6, less one gives -7.
        QTest::newRow("born one day after") << "11/03/2024"
                                            << "10/03/2024" << -1;
        QTest::newRow("born years after") << "11/03/2030"
                                          << "10/03/2024" << -7;
        QTest::newRow("31 December to 1 January") << "31/12/2000"
                                                  << "01/01/2001" << 0;
        QTest::newRow("a hundred years") << "10/03/1924"
                                         << "10/03/2024" << 100;
    }
    void completedYears()
    {
        QFETCH(QString, birth);
        QFETCH(QString, reference);
        QFETCH(int, age);
        QCOMPARE(ConfereIdade(birth, reference), age);
    }

    void invalidDates_data()
    {
        QTest::addColumn<QString>("birth");
        QTest::addColumn<QString>("reference");
        QTest::newRow("empty mask") << "  /  /    "
                                    << "10/03/2024";
        QTest::newRow("empty") << ""
                               << "10/03/2024";
        QTest::newRow("31 February") << "31/02/2000"
                                     << "10/03/2024";
        QTest::newRow("29 February of a common year") << "29/02/2023"
                                                      << "10/03/2024";
        // Would be a valid date if read month first, so this also shows that the order is not
        // guessed.
        QTest::newRow("month 13") << "01/13/2000"
                                  << "10/03/2024";
        // Padded to the ten characters of the mask, but a two-digit year is refused rather than
        // completed.
        QTest::newRow("incomplete year") << "01/01/20  "
                                         << "10/03/2024";
        QTest::newRow("letters") << "ab/cd/efgh"
                                 << "10/03/2024";
        QTest::newRow("bad reference") << "01/01/2000"
                                       << "  /  /    ";
    }
    void invalidDates()
    {
        QFETCH(QString, birth);
        QFETCH(QString, reference);
        try {
            ConfereIdade(birth, reference);
            // Without this line a call that returns an age would end the test as passed.
            QFAIL("no error");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QLatin1String("is not a valid date")), qPrintable(e.message()));
        }
    }
};

// No application object is created, so the code tested here must work without one.
QTEST_APPLESS_MAIN(TestAge)
#include "tst_age.moc"
