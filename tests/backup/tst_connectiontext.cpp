// A connection string as the backup window and aprumeta-setup show it: never its password.
#include "backup/ConnectionText.h"

#include <QtTest>

class TestConnectionText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passwordIsHidden_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("shown");
        QTest::newRow("service only") << "service=aprumeta"
                                      << "service=aprumeta";
        QTest::newRow("bare password") << "host=srv dbname=clinica password=abc123 sslmode=require"
                                       << "host=srv dbname=clinica password=*** sslmode=require";
        QTest::newRow("quoted with blanks") << "host=srv password='a b c' user=ana"
                                            << "host=srv password=*** user=ana";
        QTest::newRow("quoted with an escaped quote") << "password='it\\'s secret' host=srv"
                                                      << "password=*** host=srv";
        QTest::newRow("blanks around =") << "host = srv password = s3nha"
                                         << "host = srv password = ***";
        QTest::newRow("escaped blank in a bare value") << "password=a\\ b host=srv"
                                                       << "password=*** host=srv";
        QTest::newRow("upper-case key") << "PASSWORD=x host=srv"
                                        << "PASSWORD=*** host=srv";
        QTest::newRow("passfile is not a password") << "passfile=/home/ana/.pgpass host=srv"
                                                    << "passfile=/home/ana/.pgpass host=srv";
        QTest::newRow("unterminated quote shows nothing of it") << "host=srv password='abc"
                                                                << "host=srv";
        QTest::newRow("a word without = stops the text") << "host=srv oops password=abc"
                                                         << "host=srv";
        QTest::newRow("uri with user and password") << "postgresql://ana:s3nha@srv:5432/clinica"
                                                    << "postgresql://ana:***@srv:5432/clinica";
        QTest::newRow("uri with user only") << "postgresql://ana@srv/clinica"
                                            << "postgresql://ana@srv/clinica";
        QTest::newRow("uri with password parameter")
            << "postgres://srv/clinica?sslmode=require&password=s3nha&user=ana"
            << "postgres://srv/clinica?sslmode=require&password=***&user=ana";
        QTest::newRow("uri with @ in the password, encoded") << "postgresql://ana:a%40b@srv"
                                                             << "postgresql://ana:***@srv";
        QTest::newRow("uri without path") << "postgresql://ana:pw@srv?sslmode=require"
                                          << "postgresql://ana:***@srv?sslmode=require";
    }
    void passwordIsHidden()
    {
        QFETCH(QString, connection);
        QFETCH(QString, shown);
        QCOMPARE(shownConnection(connection), shown);
    }
};

QTEST_GUILESS_MAIN(TestConnectionText)
#include "tst_connectiontext.moc"
