#include "core/AppError.h"
#include "platform/dataset/SqliteExtensions.h"

#include <QtTest>
#include <sqlite3.h>

class TestSqliteExtensions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A refused registration must stop the opening: names would otherwise sort and compare by bytes
    // without anyone noticing. SQLite refuses to replace a collation a running statement uses.
    void refusedRegistrationIsReported()
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(":memory:", &db), SQLITE_OK);
        registerSqliteExtensions(db);
        QCOMPARE(sqlite3_exec(db, "CREATE TABLE t(n TEXT COLLATE NAMES); INSERT INTO t VALUES ('b'), ('a');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_stmt* running = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT n FROM t ORDER BY n", -1, &running, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(running), SQLITE_ROW);
        try {
            registerSqliteExtensions(db);
            QFAIL("a refused registration went unnoticed");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains("não pôde ser registrada"), qPrintable(e.message()));
        }
        sqlite3_finalize(running);
        registerSqliteExtensions(db); // nothing running: accepted again
        sqlite3_close(db);
    }
};

QTEST_GUILESS_MAIN(TestSqliteExtensions)
#include "tst_sqliteextensions.moc"
