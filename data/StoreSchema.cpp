#include "data/StoreSchema.h"

#include "core/AppError.h"
#include "data/Tables.h"
#include "platform/dataset/Database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Where a server store records its version; an embedded store keeps it in the header of its first
// table file (user_version), which every copy of that file carries with it.
const QString kVersionTable = QStringLiteral("VersaoBanco");
const QString kVersionColumn = QStringLiteral("Versao");

// Serialises upgrades of one server database; the row locks use the one-number form of the
// server's advisory locks, so these keys never meet theirs.
constexpr int kUpgradeLockClass = 0x41505255; // "APRU"
constexpr int kUpgradeLockKey = 1;

bool hasColumn(Database& db, const QString& table, const QString& column)
{
    QSqlQuery q = db.run(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(db.quoted(table)), {}, table);
    return q.record().indexOf(column) >= 0; // by name in any letter case
}

void recordVersion(Database& db, int version)
{
    if (db.engine() == Database::Engine::Sqlite) {
        db.run(QStringLiteral("PRAGMA main.user_version = %1").arg(version));
        return;
    }
    const QString table = db.quoted(kVersionTable);
    db.run(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 integer NOT NULL)")
               .arg(table, db.quoted(kVersionColumn)));
    db.run(QStringLiteral("DELETE FROM %1").arg(table));
    db.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (:version)").arg(table, db.quoted(kVersionColumn)),
           {{QStringLiteral(":version"), version}});
}

// Each step adds only what is missing: a store put together from table files of different versions
// (one copied back by hand) comes out whole all the same.
void addMissing(Database& db)
{
    for (const AddedColumn& added : addedColumns())
        if (db.findTable(added.table) && !hasColumn(db, added.table, added.column))
            db.run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                       .arg(db.quoted(added.table), db.quoted(added.column)),
                   {}, added.table);
}

void checkKnown(int version)
{
    if (version > kStoreVersion) throw newerStoreError(version);
}

} // namespace

int storeVersion(Database& db)
{
    int version = 0;
    if (db.engine() == Database::Engine::Sqlite) {
        QSqlQuery q = db.run(QStringLiteral("PRAGMA main.user_version"));
        if (q.next()) version = q.value(0).toInt();
    } else {
        QSqlQuery exists = db.run(QStringLiteral("SELECT to_regclass(:table) IS NOT NULL"),
                                  {{QStringLiteral(":table"), kVersionTable.toLower()}});
        if (exists.next() && exists.value(0).toBool()) {
            QSqlQuery q = db.run(QStringLiteral("SELECT max(%1) FROM %2")
                                     .arg(db.quoted(kVersionColumn), db.quoted(kVersionTable)));
            if (q.next()) version = q.value(0).toInt();
        }
    }
    return std::max(version, 1);
}

void upgradeStore(Database& db)
{
    const int found = storeVersion(db);
    checkKnown(found);
    if (found == kStoreVersion) return;

    if (db.engine() == Database::Engine::PostgreSql) {
        db.transaction([&] {
            db.run(QStringLiteral("SELECT pg_advisory_xact_lock(%1, %2)")
                       .arg(kUpgradeLockClass)
                       .arg(kUpgradeLockKey));
            // Another workstation may have upgraded it while this one waited.
            const int now = storeVersion(db);
            checkKnown(now);
            if (now == kStoreVersion) return;
            addMissing(db);
            recordVersion(db, kStoreVersion);
        });
        return;
    }
    // Every table file is held for writing from the start, in the order they are attached, so two
    // workstations upgrading at once queue up instead of locking each other out.
    db.run(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        const int now = storeVersion(db);
        checkKnown(now);
        if (now < kStoreVersion) {
            addMissing(db);
            recordVersion(db, kStoreVersion);
        }
        db.run(QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery(db.connection()).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

AppError newerStoreError(int version)
{
    return AppError(QStringLiteral("Este banco de dados foi gravado por uma versão mais nova do Aprumeta "
                                   "(versão %1 do banco; esta versão do programa conhece até a %2). "
                                   "Atualize o Aprumeta nesta estação; o banco não foi alterado.")
                        .arg(version)
                        .arg(kStoreVersion));
}

const QList<AddedColumn>& addedColumns()
{
    static const QList<AddedColumn> columns{
        {QStringLiteral("IMAGES"), QLatin1String(kPointsColumn), 2},
    };
    return columns;
}

bool isAddedColumn(const QString& table, const QString& column)
{
    for (const AddedColumn& added : addedColumns())
        if (added.table.compare(table, Qt::CaseInsensitive) == 0 &&
            added.column.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
