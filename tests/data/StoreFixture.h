#pragma once

#include "data/DataStore.h"
#include "platform/dataset/Database.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// A fresh data store for one test: a temporary directory of SQLite files, or a new database on the
// private PostgreSQL server of the test run (APRUMETA_TEST_PG), dropped afterwards.
class TestStore
{
public:
    // Adds an "engine" column with the engines this run can test.
    static void addEngineColumn()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << QStringLiteral("sqlite");
        QTest::newRow("postgresql") << QStringLiteral("postgresql");
    }
    static bool available(const QString& engine)
    {
        return engine == QLatin1String("sqlite") || !qEnvironmentVariableIsEmpty("APRUMETA_TEST_PG");
    }

    // The engine of the current global data row, for a test class whose every case runs once per
    // engine: its initTestCase_data() calls addEngineColumn() and its init() skips unavailable engines.
    static QString currentEngine()
    {
        QFETCH_GLOBAL(QString, engine);
        return engine;
    }

    // A store on the current global data row's engine.
    TestStore() : TestStore(currentEngine()) {}
    explicit TestStore(const QString& engine, bool create = true)
    {
        if (engine == QLatin1String("sqlite")) {
            alias.engine = AliasConfig::Engine::Sqlite;
            alias.directory = m_dir.filePath(QStringLiteral("data"));
        } else {
            static int counter = 0;
            m_pgName =
                QStringLiteral("aprumeta_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
            admin([&](Database& db) { db.run(QStringLiteral("CREATE DATABASE %1").arg(m_pgName)); });
            alias.engine = AliasConfig::Engine::PostgreSql;
            alias.connection =
                qEnvironmentVariable("APRUMETA_TEST_PG") + QStringLiteral(" dbname=") + m_pgName;
        }
        if (create) createDataStore(alias, QStringLiteral("CLÍNICA TESTE"));
    }
    ~TestStore()
    {
        if (!m_pgName.isEmpty())
            admin([&](Database& db) {
                db.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
            });
    }

    std::unique_ptr<Database> open() const { return openDataStore(alias); }
    QString directory() const { return alias.directory; }

    AliasConfig alias;

private:
    template <typename F> static void admin(F f)
    {
        auto db = Database::openPostgres(qEnvironmentVariable("APRUMETA_TEST_PG"), {});
        f(*db);
    }
    QTemporaryDir m_dir;
    QString m_pgName;
};

#define SKIP_UNAVAILABLE_ENGINE(engine)                                                                      \
    if (!TestStore::available(engine)) QSKIP("no PostgreSQL server for this run (APRUMETA_TEST_PG)")
