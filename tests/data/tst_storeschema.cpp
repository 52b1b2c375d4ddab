// A store written before the store carried a version is upgraded when this version first opens it, on
// either engine: what it lacked is added, every row and photograph stays as it was, a second opening
// changes nothing, workstations opening it at once all get in, and a store of a later version is
// refused untouched.
#include "core/AppError.h"
#include "data/DataStore.h"
#include "data/StoreSchema.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"
#include "tests/data/StoreFixture.h"
#include "tests/data/WorkerStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

const QString kFixtures = QStringLiteral(APRUMETA_FIXTURES);

// The first version's store, as that version wrote it, in a fresh location of the test's engine.
void loadFirstVersionStore(const TestStore& store)
{
    if (store.alias.engine == AliasConfig::Engine::Sqlite) {
        QDir().mkpath(store.directory());
        const QDir from(kFixtures + QStringLiteral("/store-v1-sqlite"));
        for (const QString& name : from.entryList(QDir::Files))
            QVERIFY(QFile::copy(from.filePath(name), QDir(store.directory()).filePath(name)));
        return;
    }
    QFile script(kFixtures + QStringLiteral("/store-v1-postgresql.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    auto db = Database::openPostgres(store.alias.connection, {});
    QString statement;
    for (const QString& line : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("--")) || line.trimmed().isEmpty()) continue;
        statement += line + QLatin1Char('\n');
        if (!line.trimmed().endsWith(QLatin1Char(';'))) continue;
        QSqlQuery q(db->connection());
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text() + statement));
        statement.clear();
    }
}

QByteArray ventralPhoto(Database& db)
{
    auto rows = db.select(QStringLiteral("SELECT Photo FROM \"IMAGES.DB\" WHERE Name = 'Face Ventral'"));
    return rows->next() ? rows->value(0).toByteArray() : QByteArray();
}

QVariant single(Database& db, const QString& sql)
{
    auto rows = db.select(sql);
    return rows->next() ? rows->value(0) : QVariant();
}

bool hasPointsColumn(Database& db)
{
    return db.run(QStringLiteral("SELECT * FROM \"IMAGES.DB\" WHERE 1 = 0"))
               .record()
               .indexOf(QLatin1String(kPointsColumn)) >= 0;
}

// What the store holds, for telling whether an opening wrote anything: the table files' bytes, or
// the server's columns and version.
QByteArray fingerprint(const TestStore& store)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (store.alias.engine == AliasConfig::Engine::Sqlite) {
        const QDir dir(store.directory());
        for (const QString& name :
             dir.entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            hash.addData(name.toUtf8());
            hash.addData(f.readAll());
        }
        return hash.result();
    }
    auto db = Database::openPostgres(store.alias.connection, {});
    QSqlQuery q = db->run(QStringLiteral("SELECT table_name || '.' || column_name || ':' || data_type FROM "
                                         "information_schema.columns WHERE table_schema = current_schema() "
                                         "ORDER BY 1"));
    while (q.next())
        hash.addData(q.value(0).toString().toUtf8());
    hash.addData(QByteArray::number(storeVersion(*db)));
    return hash.result();
}

void setRecordedVersion(const TestStore& store, int version)
{
    auto db = store.alias.engine == AliasConfig::Engine::Sqlite
                  ? Database::openSqlite(store.directory(), aprumetaTables())
                  : Database::openPostgres(store.alias.connection, aprumetaTables());
    if (db->engine() == Database::Engine::Sqlite)
        db->run(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
    else
        db->run(QStringLiteral("UPDATE versaobanco SET versao = %1").arg(version));
}

} // namespace

class TestStoreSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { TestStore::addEngineColumn(); }
    void init() { SKIP_UNAVAILABLE_ENGINE(TestStore::currentEngine()); }

    void firstVersionUpgraded()
    {
        TestStore store(TestStore::currentEngine(), false);
        loadFirstVersionStore(store);
        QByteArray photoBefore;
        {
            auto raw = store.alias.engine == AliasConfig::Engine::Sqlite
                           ? Database::openSqlite(store.directory(), aprumetaTables())
                           : Database::openPostgres(store.alias.connection, aprumetaTables());
            QCOMPARE(storeVersion(*raw), 1);
            QVERIFY(!hasPointsColumn(*raw));
            photoBefore = ventralPhoto(*raw);
        }
        QVERIFY(photoBefore.size() > 1000);

        auto db = openDataStore(store.alias);
        QCOMPARE(storeVersion(*db), kStoreVersion);
        QVERIFY(hasPointsColumn(*db));
        QCOMPARE(ventralPhoto(*db), photoBefore);
        QCOMPARE(single(*db, QStringLiteral("SELECT Nome FROM \"Clientes.db\"")).toString(),
                 QStringLiteral("JOSÉ DA SILVA"));
        QCOMPARE(single(*db, QStringLiteral("SELECT count(*) FROM \"IMAGES.DB\" WHERE Controle = 1")).toInt(),
                 6);
        QCOMPARE(single(*db, QStringLiteral("SELECT AcromioDireito FROM \"FaceVentral.db\"")).toDouble(),
                 1.524);
        QVERIFY(single(*db, QStringLiteral("SELECT count(*) FROM \"IMAGES.DB\" WHERE Pontos IS NOT NULL"))
                    .toInt() == 0);
        // The new column takes points at once.
        db->run(QStringLiteral("UPDATE \"IMAGES.DB\" SET Pontos = '{}' WHERE Name = 'Face Ventral'"));
        db.reset();

        // Opened again: nothing written.
        const QByteArray upgraded = fingerprint(store);
        openDataStore(store.alias).reset();
        QCOMPARE(fingerprint(store), upgraded);
    }

    void newStoreAtThisVersion()
    {
        TestStore store;
        QCOMPARE(storeVersion(*store.open()), kStoreVersion);
    }

    // Workstations that open the old store at the same moment each get in; the store is upgraded once.
    void openedAtOnce()
    {
        TestStore store(TestStore::currentEngine(), false);
        loadFirstVersionStore(store);
        QList<QProcess*> workers;
        for (int i = 0; i < 4; ++i) {
            auto* p = new QProcess(this);
            p->start(QCoreApplication::applicationDirPath() + QStringLiteral("/store_worker"),
                     workerStoreArgs(store.alias) << QStringLiteral("add-clients") << QStringLiteral("1")
                                                  << QStringLiteral("ESTAÇÃO %1").arg(i));
            workers << p;
        }
        for (QProcess* p : workers) {
            QVERIFY(p->waitForFinished(60000));
            QCOMPARE(p->exitCode(), 0);
            QCOMPARE(p->readAllStandardOutput().trimmed(), QByteArray("done"));
        }
        qDeleteAll(workers);
        auto db = openDataStore(store.alias);
        QCOMPARE(storeVersion(*db), kStoreVersion);
        QCOMPARE(single(*db, QStringLiteral("SELECT count(*) FROM \"Clientes.db\"")).toInt(), 5);
    }

    void laterVersionRefused()
    {
        TestStore store;
        setRecordedVersion(store, kStoreVersion + 1);
        const QByteArray before = fingerprint(store);
        try {
            openDataStore(store.alias);
            QFAIL("a store of a later version was opened");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("versão mais nova do Aprumeta")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("versão %1 do banco").arg(kStoreVersion + 1)));
            QVERIFY(e.message().contains(QStringLiteral("não foi alterado")));
        }
        QCOMPARE(fingerprint(store), before);
    }
};

QTEST_GUILESS_MAIN(TestStoreSchema)
#include "tst_storeschema.moc"
