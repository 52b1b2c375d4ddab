#include "backup/StoreBackup.h"

#include "core/AppError.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/RowLockFile.h"
#include "platform/dataset/SqliteExtensions.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace storebackup {

namespace {

AppError tableError(const QString& fileName, const QString& why)
{
    return AppError(QStringLiteral("Não foi possível copiar a tabela %1: %2").arg(fileName, why));
}

QString quotedName(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// One table file opened straight through SQLite, for what Qt's driver does not offer: the online
// backup API and exact control of transactions. Errors name the table as `shownName` (the file's own
// name when empty), so a copy written under a temporary name is reported by the table it copies.
class SqliteFile
{
public:
    SqliteFile(const QString& path, int flags, const QString& shownName = {})
        : m_name(shownName.isEmpty() ? QFileInfo(path).fileName() : shownName)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why =
                m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw tableError(m_name, why);
        }
        sqlite3_busy_timeout(m_db, 15000);
        sqlite3_extended_result_codes(m_db, 1);
        registerSqliteExtensions(m_db);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }
    QString fileName() const { return m_name; }
    [[noreturn]] void fail() const { throw tableError(fileName(), QString::fromUtf8(sqlite3_errmsg(m_db))); }

    void exec(const QString& sql)
    {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }

    // The first column of every row, as text.
    QStringList column(const QString& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) fail();
        QStringList out;
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) fail();
        return out;
    }

    // Row counts of the file's tables (its own bookkeeping tables left out).
    QHash<QString, qint64> counts()
    {
        QHash<QString, qint64> out;
        const QStringList tables =
            column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                  "'sqlite\\_%' ESCAPE '\\'"));
        for (const QString& t : tables)
            out.insert(
                t,
                column(QStringLiteral("SELECT count(*) FROM %1").arg(quotedName(t))).value(0).toLongLong());
        return out;
    }

private:
    QString m_name;
    sqlite3* m_db = nullptr;
};

void removeTableFile(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Where a copy is written before it is checked: hidden, beside its final place.
QString partialPath(const QString& folder, const QString& fileName)
{
    return QDir(folder).filePath(QStringLiteral(".%1.partial").arg(fileName));
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void syncFile(const QString& path, const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced) throw tableError(fileName, QString::fromLocal8Bit(std::strerror(error)));
}

// Puts a checked copy in place in one step. A journal left beside the old file belongs to the old
// file: applied to the new one it would damage it.
void replaceFile(const QString& partial, const QString& target)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData(),
                            error);
    if (error) throw tableError(QFileInfo(target).fileName(), QString::fromStdString(error.message()));
    syncFolder(QFileInfo(target).absolutePath());
}

// Copies `from` into the file `to` through the online backup API. The destination is written under
// its lock, so connections that have it open see the new contents.
void backupInto(SqliteFile& from, SqliteFile& to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!backup) to.fail();
    int rc;
    // Busy: another connection is writing the destination; it is given time to finish.
    for (int attempt = 0; (rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED;
         ++attempt) {
        if (attempt == 150) break;
        QThread::msleep(100);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) throw tableError(to.fileName(), QString::fromUtf8(sqlite3_errstr(rc)));
}

// The row counts of a table file after checking its integrity, errors naming it as `shownPath`.
QHash<QString, qint64> checkedCounts(const QString& file, const QString& shownPath)
{
    SqliteFile table(file, SQLITE_OPEN_READONLY, QFileInfo(shownPath).fileName());
    const QStringList integrity = table.column(QStringLiteral("PRAGMA integrity_check"));
    if (integrity != QStringList{QStringLiteral("ok")})
        throw AppError(QStringLiteral("A tabela %1 está danificada: %2")
                           .arg(QDir::toNativeSeparators(shownPath), integrity.join(QStringLiteral("; "))));
    QHash<QString, qint64> counts = table.counts();
    if (counts.isEmpty())
        throw AppError(QStringLiteral("O arquivo %1 não contém nenhuma tabela.")
                           .arg(QDir::toNativeSeparators(shownPath)));
    return counts;
}

// ---------------------------------------------------------------- embedded copies

// A table file's rows as they were at one moment: an open read transaction, and the row counts it saw.
struct HeldTable
{
    QString path;
    std::unique_ptr<SqliteFile> file;
    QHash<QString, qint64> counts;
};

// Read transactions on every file, begun while none of them was being written, so that together they
// are one moment of the store. A workstation committing to several files may hold one of them while
// waiting for another held here: a file busy for longer than a commit takes lets everything go, to be
// taken again shortly after.
std::vector<HeldTable> holdTables(const QStringList& paths)
{
    for (int attempt = 0;; ++attempt) {
        std::vector<HeldTable> held;
        for (const QString& path : paths) {
            // Read-write, so that the journal a crashed workstation left is rolled back rather than
            // refusing the copy; a write-protected file still opens, read-only.
            HeldTable table{path, std::make_unique<SqliteFile>(path, SQLITE_OPEN_READWRITE), {}};
            sqlite3_busy_timeout(table.file->handle(), 250);
            try {
                table.file->exec(QStringLiteral("BEGIN"));
                table.counts = table.file->counts();
            } catch (const AppError&) {
                const int code = sqlite3_errcode(table.file->handle()) & 0xff;
                if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt == 50) throw;
                held.clear();
                break;
            }
            held.push_back(std::move(table));
        }
        if (held.size() == size_t(paths.size())) return held;
        QThread::msleep(50);
    }
}

// Copies a held table into the destination folder under its name, through a checked temporary copy.
// The table is let go as soon as it is copied, so its writers need not wait for the rest.
void copyHeldTable(HeldTable& table, const QString& destinationFolder)
{
    const QString fileName = QFileInfo(table.path).fileName();
    const QString partial = partialPath(destinationFolder, fileName);
    removeTableFile(partial);
    try {
        {
            // The temporary copy needs no journal, an interrupted one being thrown away; it is synced
            // once, whole, before it replaces anything.
            SqliteFile to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fileName);
            to.exec(QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
            backupInto(*table.file, to);
        }
        table.file.reset();
        syncFile(partial, fileName);
        // The copy is page for page: damage found in it is the source's.
        if (checkedCounts(partial, table.path) != table.counts)
            throw tableError(fileName, QStringLiteral("a cópia não confere com a tabela de origem."));
        replaceFile(partial, QDir(destinationFolder).filePath(fileName));
    } catch (...) {
        removeTableFile(partial);
        throw;
    }
}

// ---------------------------------------------------------------- from the server

QVariant serverValue(const FieldDef& field, const QVariant& v)
{
    if (v.isNull()) return {};
    if (field.type == FieldType::Date) return v.toDate().toString(Qt::ISODate);
    return v;
}

void bind(SqliteFile& file, sqlite3_stmt* statement, int index, const FieldDef& field, const QVariant& value)
{
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(statement, index);
    } else {
        switch (field.type) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::AutoInc:
            rc = sqlite3_bind_int64(statement, index, value.toLongLong());
            break;
        case FieldType::Float:
            rc = sqlite3_bind_double(statement, index, value.toDouble());
            break;
        case FieldType::Blob: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK) file.fail();
}

// The table's columns as both engines name them: the hidden row identity first where it has one.
QList<FieldDef> storedColumns(const TableDef& table)
{
    QList<FieldDef> columns;
    if (table.hasHiddenRowId()) columns << FieldDef{kRowIdField, FieldType::Integer, 0, false};
    columns += table.fields;
    return columns;
}

// The last value the server's counter of the table's identity column handed out, 0 when none.
qint64 serverCounter(Database& server, const TableDef& table)
{
    QSqlQuery q = server.run(
        QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence(:table, :column)::regclass)"),
        {{QStringLiteral(":table"), table.name.toLower()},
         {QStringLiteral(":column"), table.rowIdField().toLower()}},
        table.fileName);
    return q.next() ? q.value(0).toLongLong() : 0;
}

void copyServerTable(Database& server, const TableDef& table, const QString& folder)
{
    const QString partial = partialPath(folder, table.fileName);
    removeTableFile(partial);
    try {
        TableDef layout = table;
        layout.fileName = QFileInfo(partial).fileName();
        Database::createSqlite(folder, {layout});

        const QList<FieldDef> columns = storedColumns(table);
        QStringList names, serverNames, marks;
        for (const FieldDef& c : columns) {
            names << quotedName(c.name);
            serverNames << server.quoted(c.name);
            marks << QStringLiteral("?");
        }
        QSqlQuery count = server.run(QStringLiteral("SELECT count(*) FROM %1").arg(server.quoted(table.name)),
                                     {}, table.fileName);
        const qint64 expected = count.next() ? count.value(0).toLongLong() : 0;
        {
            SqliteFile out(partial, SQLITE_OPEN_READWRITE, table.fileName);
            out.exec(QStringLiteral("BEGIN"));
            sqlite3_stmt* insert = nullptr;
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(quotedName(table.name), names.join(QStringLiteral(", ")),
                                         marks.join(QStringLiteral(", ")));
            if (sqlite3_prepare_v2(out.handle(), sql.toUtf8().constData(), -1, &insert, nullptr) != SQLITE_OK)
                out.fail();
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(insert, sqlite3_finalize);
            QSqlQuery rows(server.connection());
            rows.setForwardOnly(true);
            if (!rows.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                               .arg(serverNames.join(QStringLiteral(", ")), server.quoted(table.name),
                                    server.quoted(table.rowIdField()))))
                throw server.translateError(rows.lastError(), table.fileName);
            while (rows.next()) {
                for (int c = 0; c < columns.size(); ++c)
                    bind(out, insert, c + 1, columns[c], serverValue(columns[c], rows.value(c)));
                if (sqlite3_step(insert) != SQLITE_DONE) out.fail();
                sqlite3_reset(insert);
            }
            // The counter goes on from where the server's was, so no number is handed out twice. A table
            // whose rows were all deleted has no counter row yet.
            const qint64 counter = serverCounter(server, table);
            const QString name = QLatin1Char('\'') +
                                 QString(table.name).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                 QLatin1Char('\'');
            if (counter > 0)
                out.exec(
                    QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT %1, 0 WHERE NOT EXISTS "
                                   "(SELECT 1 FROM sqlite_sequence WHERE name = %1); "
                                   "UPDATE sqlite_sequence SET seq = max(seq, %2) WHERE name = %1")
                        .arg(name)
                        .arg(counter));
            out.exec(QStringLiteral("COMMIT"));
        }
        if (checkedCounts(partial, table.fileName).value(table.name, -1) != expected)
            throw tableError(table.fileName, QStringLiteral("a cópia não confere com a tabela do servidor."));
        replaceFile(partial, QDir(folder).filePath(table.fileName));
    } catch (...) {
        removeTableFile(partial);
        throw;
    }
}

// ---------------------------------------------------------------- restore

QVariant storedValue(const FieldDef& field, sqlite3_stmt* row, int column)
{
    if (sqlite3_column_type(row, column) == SQLITE_NULL) return typedNull(field.type);
    switch (field.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return qlonglong(sqlite3_column_int64(row, column));
    case FieldType::Float:
        return sqlite3_column_double(row, column);
    case FieldType::Blob:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(row, column)),
                          sqlite3_column_bytes(row, column));
    default: {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                              sqlite3_column_bytes(row, column));
        return field.type == FieldType::Date ? QVariant(QDate::fromString(text, Qt::ISODate))
                                             : QVariant(text);
    }
    }
}

void restoreServerTable(Database& server, const TableDef& table, const QString& file)
{
    SqliteFile from(file, SQLITE_OPEN_READONLY);
    const QList<FieldDef> columns = storedColumns(table);
    QStringList names, serverNames, marks;
    for (const FieldDef& c : columns) {
        names << quotedName(c.name);
        serverNames << server.quoted(c.name);
        marks << QStringLiteral("?");
    }
    server.run(QStringLiteral("DELETE FROM %1").arg(server.quoted(table.name)), {}, table.fileName);
    QSqlQuery insert(server.connection());
    if (!insert.prepare(QStringLiteral("INSERT INTO %1 (%2) OVERRIDING SYSTEM VALUE VALUES (%3)")
                            .arg(server.quoted(table.name), serverNames.join(QStringLiteral(", ")),
                                 marks.join(QStringLiteral(", ")))))
        throw server.translateError(insert.lastError(), table.fileName);
    sqlite3_stmt* rows = nullptr;
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), quotedName(table.name));
    if (sqlite3_prepare_v2(from.handle(), sql.toUtf8().constData(), -1, &rows, nullptr) != SQLITE_OK)
        from.fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(rows, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c)
            insert.bindValue(c, storedValue(columns[c], rows, c));
        if (!insert.exec()) throw server.translateError(insert.lastError(), table.fileName);
    }
    if (rc != SQLITE_DONE) from.fail();

    // The identity counter goes on after the highest number the backup knew.
    const QStringList sequence =
        from.column(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = '%1'")
                        .arg(QString(table.name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    const QString column = table.rowIdField().toLower();
    server.run(QStringLiteral("SELECT setval(pg_get_serial_sequence(:table, :column), "
                              "GREATEST((SELECT coalesce(max(%1), 0) FROM %2), :counter, 1), "
                              "GREATEST((SELECT coalesce(max(%1), 0) FROM %2), :counter) > 0)")
                   .arg(server.quoted(column), server.quoted(table.name)),
               {{QStringLiteral(":table"), table.name.toLower()},
                {QStringLiteral(":column"), column},
                {QStringLiteral(":counter"), sequence.value(0).toLongLong()}},
               table.fileName);
}

void restoreEmbedded(const QHash<QString, QString>& files, const QString& directory,
                     const QList<TableDef>& tables, const TableStarting& starting)
{
    if (!QDir().mkpath(directory))
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(directory)));
    // Nobody may hold a row while the tables change under them, and nobody takes one meanwhile.
    RowLockFile locks(QDir(directory).filePath(QLatin1String(kRowLockFileName)));
    if (!locks.tryLockAll())
        throw AppError(
            QStringLiteral("Há registros em uso em outra estação. Feche o Aprumeta em todas as estações "
                           "antes de restaurar o backup."));

    // The tables as they are now, to put back if the restore fails half-way.
    const QString saved = QDir(directory).filePath(
        QStringLiteral(".antes-da-restauracao-%1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    if (!QDir().mkpath(saved))
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(saved)));
    for (const TableDef& t : tables)
        if (QFileInfo::exists(QDir(directory).filePath(t.fileName)))
            copyTableFile(QDir(directory).filePath(t.fileName), saved);

    QList<const TableDef*> replaced;
    try {
        for (const TableDef& t : tables) {
            if (starting) starting(t.fileName);
            const QString target = QDir(directory).filePath(t.fileName);
            SqliteFile from(files.value(t.name), SQLITE_OPEN_READONLY);
            const QHash<QString, qint64> expected = from.counts();
            SqliteFile to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            replaced << &t;
            backupInto(from, to);
            if (to.counts() != expected)
                throw tableError(t.fileName, QStringLiteral("a tabela restaurada não confere com o backup."));
        }
    } catch (...) {
        for (const TableDef* t : replaced) {
            const QString before = QDir(saved).filePath(t->fileName);
            if (!QFileInfo::exists(before)) {
                removeTableFile(QDir(directory).filePath(t->fileName));
                continue;
            }
            SqliteFile from(before, SQLITE_OPEN_READONLY);
            SqliteFile to(QDir(directory).filePath(t->fileName), SQLITE_OPEN_READWRITE);
            backupInto(from, to);
        }
        QDir(saved).removeRecursively();
        throw;
    }
    QDir(saved).removeRecursively();
}

} // namespace

QStringList tableFiles(const QString& folder)
{
    QDir dir(folder);
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)) names << name;
    return names;
}

void copyTableFile(const QString& sourceFile, const QString& destinationFolder)
{
    const QFileInfo source(sourceFile);
    copyTableFiles(source.absolutePath(), {source.fileName()}, destinationFolder);
}

void copyTableFiles(const QString& sourceFolder, const QStringList& fileNames,
                    const QString& destinationFolder, const TableStarting& starting)
{
    QStringList paths;
    for (const QString& name : fileNames) {
        paths << QDir(sourceFolder).filePath(name);
        // Workstations write on into the table file they hold open: a copy put in its place would
        // take their later writes out of the store.
        std::error_code sameError;
        if (std::filesystem::equivalent(QFile::encodeName(paths.last()).constData(),
                                        QFile::encodeName(QDir(destinationFolder).filePath(name)).constData(),
                                        sameError))
            throw tableError(name, QStringLiteral("a pasta de destino é a própria pasta de origem."));
    }
    std::vector<HeldTable> held = holdTables(paths);
    for (HeldTable& table : held) {
        if (starting) starting(QFileInfo(table.path).fileName());
        copyHeldTable(table, destinationFolder);
    }
}

void backupServer(const QString& connectionInfo, const QList<TableDef>& tables,
                  const QString& destinationFolder, const TableStarting& starting)
{
    std::unique_ptr<Database> server = Database::openPostgres(connectionInfo, tables);
    server->run(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    for (const TableDef& t : tables) {
        if (starting) starting(t.fileName);
        copyServerTable(*server, t, destinationFolder);
    }
    server->run(QStringLiteral("COMMIT"));
}

QHash<QString, qint64> checkTableFile(const QString& file)
{
    if (!QFileInfo(file).isFile())
        throw AppError(QStringLiteral("A tabela %1 não foi encontrada.").arg(QDir::toNativeSeparators(file)));
    return checkedCounts(file, file);
}

QHash<QString, QString> checkBackupFolder(const QString& folder, const QList<TableDef>& tables)
{
    if (!QFileInfo(folder).isDir())
        throw AppError(QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(folder)));
    QHash<QString, QString> byLowerName;
    for (const QString& name : tableFiles(folder))
        byLowerName.insert(name.toLower(), QDir(folder).filePath(name));
    QHash<QString, QString> files;
    for (const TableDef& t : tables) {
        const QString file = byLowerName.value(t.fileName.toLower());
        if (file.isEmpty())
            throw AppError(QStringLiteral("O backup em %1 não tem a tabela %2.")
                               .arg(QDir::toNativeSeparators(folder), t.fileName));
        const QHash<QString, qint64> counts = checkTableFile(file);
        if (!counts.contains(t.name))
            throw AppError(QStringLiteral("O arquivo %1 não contém a tabela %2.")
                               .arg(QDir::toNativeSeparators(file), t.name));
        SqliteFile table(file, SQLITE_OPEN_READONLY);
        const QStringList present =
            table.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.name));
        for (const FieldDef& c : storedColumns(t))
            if (!present.contains(c.name, Qt::CaseInsensitive))
                throw AppError(
                    QStringLiteral("A tabela %1 do backup não tem a coluna %2.").arg(t.fileName, c.name));
        files.insert(t.name, file);
    }
    return files;
}

void restoreStore(const QString& backupFolder, const AliasConfig& target, const QList<TableDef>& tables,
                  const TableStarting& starting)
{
    const QHash<QString, QString> files = checkBackupFolder(backupFolder, tables);
    if (target.engine == AliasConfig::Engine::Sqlite) {
        if (QDir(target.directory).absolutePath() == QDir(backupFolder).absolutePath())
            throw AppError(QStringLiteral("A pasta do backup é a própria pasta de dados."));
        restoreEmbedded(files, target.directory, tables, starting);
        return;
    }
    Database::createPostgres(target.connection, tables);
    std::unique_ptr<Database> server = Database::openPostgres(target.connection, tables);
    QSqlQuery held = server->run(QStringLiteral(
        "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid <> pg_backend_pid() "
        "AND database = (SELECT oid FROM pg_database WHERE datname = current_database())"));
    if (held.next() && held.value(0).toLongLong() > 0)
        throw AppError(
            QStringLiteral("Há registros em uso em outra estação. Feche o Aprumeta em todas as estações "
                           "antes de restaurar o backup."));
    server->transaction([&] {
        for (const TableDef& t : tables) {
            if (starting) starting(t.fileName);
            restoreServerTable(*server, t, files.value(t.name));
        }
    });
}

} // namespace storebackup
