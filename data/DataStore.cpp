#include "data/DataStore.h"

#include "core/AppError.h"
#include "data/StoreSchema.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

std::unique_ptr<Database> openDataStore(const AliasConfig& alias)
{
    std::unique_ptr<Database> db = alias.engine == AliasConfig::Engine::Sqlite
                                       ? Database::openSqlite(alias.directory, aprumetaTables())
                                       : Database::openPostgres(alias.connection, aprumetaTables());
    upgradeStore(*db);
    return db;
}

std::unique_ptr<Database> openDataStore(const InstallationSettings& settings)
{
    return openDataStore(settings.alias());
}

bool dataStoreExists(const AliasConfig& alias)
{
    if (alias.engine == AliasConfig::Engine::Sqlite) {
        for (const TableDef& t : aprumetaTables())
            if (QFileInfo::exists(QDir(alias.directory).filePath(t.fileName))) return true;
        return false;
    }
    auto db = Database::openPostgres(alias.connection, {});
    QSqlQuery q = db->run(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE "
                                         "table_schema = current_schema() AND table_name = 'clientes'"));
    return q.next() && q.value(0).toInt() > 0;
}

void createDataStore(const AliasConfig& alias, const QString& evaluator, bool completeExisting)
{
    const bool isNew = !dataStoreExists(alias);
    if (!isNew && !completeExisting)
        throw AppError(
            QStringLiteral("Já existe um banco de dados em %1; nada foi alterado.")
                .arg(alias.engine == AliasConfig::Engine::Sqlite ? alias.directory : alias.connection));
    if (alias.engine == AliasConfig::Engine::Sqlite)
        Database::createSqlite(alias.directory, aprumetaTables());
    else
        Database::createPostgres(alias.connection, aprumetaTables());

    auto db = openDataStore(alias);
    db->transaction([&] {
        auto count = [&](const char* table) {
            QSqlQuery q =
                db->run(QStringLiteral("SELECT count(*) FROM %1").arg(db->quoted(QLatin1String(table))));
            return q.next() ? q.value(0).toInt() : 0;
        };
        if (count("Admin") == 0)
            db->run(QStringLiteral("INSERT INTO %1 (codigo, %2) VALUES (1, :name)")
                        .arg(db->quoted(QStringLiteral("Admin")), db->quoted(QStringLiteral("Avaliador"))),
                    {{QStringLiteral(":name"), evaluator}});
        if (count("Contador") == 0)
            db->run(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (0)")
                    .arg(db->quoted(QStringLiteral("Contador")), db->quoted(QStringLiteral("ContadorFoto"))));
        if (count("TiposAvaliacao") == 0)
            db->run(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (:tipo)")
                    .arg(db->quoted(QStringLiteral("TiposAvaliacao")), db->quoted(QStringLiteral("Tipo"))),
                {{QStringLiteral(":tipo"), QStringLiteral("Avaliação Postural")}});
        // A new store offers the usual contact types at once; an existing one keeps its own list.
        if (isNew)
            for (const QString& tipo : defaultContactTypes())
                db->run(QStringLiteral("INSERT INTO %1 (%2) VALUES (:tipo)")
                            .arg(db->quoted(QStringLiteral("Tipos")), db->quoted(QStringLiteral("Tipo"))),
                        {{QStringLiteral(":tipo"), tipo}});
    });
}

const QStringList& defaultContactTypes()
{
    static const QStringList types{QStringLiteral("Telefone"), QStringLiteral("Celular"),
                                   QStringLiteral("E-mail"), QStringLiteral("WhatsApp")};
    return types;
}

QString evaluatorName(Database& db)
{
    QSqlQuery q =
        db.run(QStringLiteral("SELECT %1 FROM %2 ORDER BY codigo")
                   .arg(db.quoted(QStringLiteral("Avaliador")), db.quoted(QStringLiteral("Admin"))));
    return q.next() ? q.value(0).toString() : QString();
}

void setEvaluatorName(Database& db, const QString& name)
{
    if (name.size() > 255) throw errors::valueTooLong(QStringLiteral("Avaliador"), 255);
    QSqlQuery q = db.run(QStringLiteral("UPDATE %1 SET %2 = :name WHERE codigo = 1")
                             .arg(db.quoted(QStringLiteral("Admin")), db.quoted(QStringLiteral("Avaliador"))),
                         {{QStringLiteral(":name"), name}});
    if (q.numRowsAffected() == 0)
        db.run(QStringLiteral("INSERT INTO %1 (codigo, %2) VALUES (1, :name)")
                   .arg(db.quoted(QStringLiteral("Admin")), db.quoted(QStringLiteral("Avaliador"))),
               {{QStringLiteral(":name"), name}});
}

namespace {

// Reads and advances a one-row counter in one atomic step. An empty counter table counts as 0.
int nextCounterValue(Database& db, const QString& tableName, const QString& columnName, const QString& file)
{
    const QString table = db.quoted(tableName);
    const QString column = db.quoted(columnName);
    // Each statement is atomic on its own; the counter row is never held between them.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QSqlQuery bump =
            db.run(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 RETURNING %2").arg(table, column),
                   {}, file);
        if (bump.next()) {
            const int value = bump.value(0).toInt();
            bump.finish();
            return value;
        }
        bump.finish();
        // Only one workstation can create the row; the others find it on their next attempt.
        int created = 0;
        db.transaction([&] {
            if (db.engine() == Database::Engine::PostgreSql)
                db.run(QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table), {}, file);
            QSqlQuery insert =
                db.run(QStringLiteral("INSERT INTO %1 (%2) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)")
                           .arg(table, column),
                       {}, file);
            created = insert.numRowsAffected();
        });
        if (created == 1) return 1;
    }
    throw errors::recordLocked(file);
}

} // namespace

int nextClientCode(Database& db)
{
    return nextCounterValue(db, QStringLiteral("Controle"), QStringLiteral("Cliente"),
                            QStringLiteral("Controle.DB"));
}

int nextEvaluationNumber(Database& db)
{
    return nextCounterValue(db, QStringLiteral("Contador"), QStringLiteral("ContadorFoto"),
                            QStringLiteral("Contador.db"));
}
