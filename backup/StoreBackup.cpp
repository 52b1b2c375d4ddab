#include "backup/StoreBackup.h"

#include "core/AppError.h"
#include "data/StoreSchema.h"
#include "platform/dataset/Database.h"
#include "platform/dataset/RowLockFile.h"
#include "platform/dataset/SqliteExtensions.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// The rename that put a copy in place is on disk only once its folder is synced.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced)
        throw AppError(
            QStringLiteral("Não foi possível gravar a pasta %1 no disco: %2")
                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(error))));
}

// Puts a checked copy in place in one step; the caller syncs the folder. A journal left beside the
// old file belongs to the old file: applied to the new one it would damage it.
void replaceFile(const QString& partial, const QString& target)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData(),
                            error);
    if (error) throw tableError(QFileInfo(target).fileName(), QString::fromStdString(error.message()));
}

// The row counts of a table file after checking its integrity, errors naming it as `shownPath`.
QHash<QString, qint64> checkedCounts(const QString& file, const QString& shownPath)
{
    SqliteFile table(file, SQLITE_OPEN_READONLY, QFileInfo(shownPath).fileName());
    // Mapped, the check reads the pages without copying each one.
    table.exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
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

// What changes in a table file whenever anything is written to it: SQLite's change counter (header
// bytes 24-27, raised by every commit in rollback-journal mode), its size, and its times, which also
// show pages written and then put back by a transaction that rolled back. Read while a read
// transaction is held, so no writer is halfway through the file.
struct FileStamp
{
    QByteArray changeCounter;
    qint64 size = -1;
    qint64 modified = -1; // ns
    qint64 changed = -1;  // ns
    quint64 inode = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file SQLite reads `file` through. This process reads a table file only through it (its bytes are
// copied by a child process): opening and closing a descriptor of our own on that file would drop the
// locks SQLite holds on it (POSIX locks belong to the process, and any close releases them).
sqlite3_file* handleOf(SqliteFile& file)
{
    sqlite3_file* handle = nullptr;
    if (sqlite3_file_control(file.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &handle) != SQLITE_OK ||
        !handle || !handle->pMethods)
        file.fail();
    return handle;
}

FileStamp stampOf(SqliteFile& file, const QString& path)
{
    FileStamp stamp;
    struct stat s
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &s) == 0) { // by name: no descriptor opened
        stamp.modified = qint64(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
        stamp.changed = qint64(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec;
        stamp.inode = s.st_ino;
    }
    sqlite3_file* handle = handleOf(file);
    sqlite3_int64 size = -1;
    if (handle->pMethods->xFileSize(handle, &size) == SQLITE_OK) stamp.size = size;
    char counter[4] = {};
    if (handle->pMethods->xRead(handle, counter, sizeof counter, 24) == SQLITE_OK)
        stamp.changeCounter = QByteArray(counter, sizeof counter);
    return stamp;
}

// A table file as it was when last looked at under a read transaction: its row counts and stamp.
struct TableState
{
    QHash<QString, qint64> counts;
    FileStamp stamp;
};

// The table file opened for a read transaction. Read-write, so that the journal a crashed
// workstation left is rolled back rather than copied; a write-protected file still opens, read-only.
std::unique_ptr<SqliteFile> openForReading(const QString& path)
{
    return std::make_unique<SqliteFile>(path, SQLITE_OPEN_READWRITE);
}

TableState stateUnderReadLock(SqliteFile& file, const QString& path)
{
    TableState state;
    state.counts = file.counts(); // within the transaction begun by the caller
    state.stamp = stampOf(file, path);
    return state;
}

// Read transactions on every file, begun while none of them was being written, so that together they
// are one moment of the store. A workstation committing to several files may hold one of them while
// waiting for another held here: a file busy for longer than a commit takes lets everything go, to be
// taken again shortly after.
std::vector<std::unique_ptr<SqliteFile>> holdTables(const QStringList& paths, std::vector<TableState>& states)
{
    for (int attempt = 0;; ++attempt) {
        std::vector<std::unique_ptr<SqliteFile>> held;
        states.clear();
        for (const QString& path : paths) {
            auto file = openForReading(path);
            sqlite3_busy_timeout(file->handle(), 250);
            try {
                file->exec(QStringLiteral("BEGIN"));
                states.push_back(stateUnderReadLock(*file, path));
            } catch (const AppError&) {
                const int code = sqlite3_errcode(file->handle()) & 0xff;
                if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) || attempt == 50) throw;
                held.clear();
                break;
            }
            held.push_back(std::move(file));
        }
        if (held.size() == size_t(paths.size())) return held;
        QThread::msleep(50);
    }
}

// Where a copy falls back to plain reads and writes (another file system, an old kernel).
char copyBuffer[1 << 20];

// The child's side of copyBytes: only system calls, as a child of a threaded process may make.
[[noreturn]] void copyInChild(const char* from, int out)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) ::_exit(errno);
    bool inKernel = true;
    for (off_t done = 0;;) {
        ssize_t n = inKernel ? ::copy_file_range(in, nullptr, out, nullptr, 64 << 20, 0)
                             : ::read(in, copyBuffer, sizeof copyBuffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && inKernel && done == 0 &&
            (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
            inKernel = false;
            continue;
        }
        if (n < 0) ::_exit(errno);
        if (n == 0) ::_exit(0);
        for (ssize_t written = 0; !inKernel && written < n;) {
            const ssize_t w = ::write(out, copyBuffer + written, size_t(n - written));
            if (w < 0 && errno != EINTR) ::_exit(errno);
            if (w > 0) written += w;
        }
        done += n;
    }
}

// Copies a table file's bytes into `out`, from its start, in the kernel in large blocks. The file is
// opened in a child process: closing a descriptor of it here would drop the locks SQLite holds on it
// in this process (POSIX locks belong to the process, and any close releases them), the program's own
// connections included.
void copyBytes(const QString& from, int out, const QString& fileName)
{
    if (::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) != 0)
        throw tableError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    const QByteArray path = QFile::encodeName(from);
    const pid_t child = ::fork();
    if (child < 0) throw tableError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    if (child == 0) copyInChild(path.constData(), out);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw tableError(fileName, QString::fromLocal8Bit(std::strerror(errno)));
    if (!WIFEXITED(status)) throw tableError(fileName, QStringLiteral("a cópia foi interrompida."));
    if (WEXITSTATUS(status) != 0)
        throw tableError(fileName, QString::fromLocal8Bit(std::strerror(WEXITSTATUS(status))));
}

// One table of a backup: where its copy is written, and the state of the source that copy holds.
struct TableCopy
{
    QString path;
    QString fileName;
    QString partial;
    TableState state;
    int partialFd = -1; // the copy, open until it is synced and checked
    // The copy goes to disk from the moment it is made, while the other tables are copied.
    std::thread syncing;
    int syncError = 0;

    void startSync()
    {
        waitSync();
        syncError = 0;
        syncing = std::thread([this] {
            if (::fsync(partialFd) != 0) syncError = errno;
        });
    }
    void waitSync()
    {
        if (syncing.joinable()) syncing.join();
    }
    void closePartial()
    {
        waitSync();
        if (partialFd >= 0 && ::close(partialFd) != 0 && !syncError) syncError = errno;
        partialFd = -1;
    }
};

// Waits for a copy to be on disk and, meanwhile, checks it against the source's state it was taken from; then
// puts it in place. The copy is byte for byte: damage found in it is the source's.
void finishCopy(TableCopy& copy, const QString& destinationFolder)
{
    std::exception_ptr failure;
    QHash<QString, qint64> counts;
    try {
        counts = checkedCounts(copy.partial, copy.path);
    } catch (...) {
        failure = std::current_exception();
    }
    copy.closePartial();
    if (failure) std::rethrow_exception(failure);
    if (copy.syncError)
        throw tableError(copy.fileName, QString::fromLocal8Bit(std::strerror(copy.syncError)));
    if (counts != copy.state.counts)
        throw tableError(copy.fileName, QStringLiteral("a cópia não confere com a tabela de origem."));
    replaceFile(copy.partial, QDir(destinationFolder).filePath(copy.fileName));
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

// The table's stored columns that a backup's file holds: one made before an upgrade lacks the
// columns the upgrade added (checkBackupFolder allows only those), and they are restored empty.
QList<FieldDef> columnsIn(SqliteFile& file, const TableDef& table)
{
    const QStringList present =
        file.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')")
                        .arg(QString(table.name).replace(QLatin1Char('\''), QStringLiteral("''"))));
    QList<FieldDef> columns;
    for (const FieldDef& c : storedColumns(table))
        if (present.contains(c.name, Qt::CaseInsensitive)) columns << c;
    return columns;
}

// The store version a backup's first table file records (an embedded store's own copy carries it).
int backupVersion(const QString& firstTableFile)
{
    SqliteFile file(firstTableFile, SQLITE_OPEN_READONLY);
    return std::max(file.column(QStringLiteral("PRAGMA user_version")).value(0).toInt(), 1);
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

void copyServerTable(Database& server, const TableDef& table, const QString& folder, int version)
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
            // Recorded in every file, as a store's own first file records it.
            out.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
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
    const QList<FieldDef> columns = columnsIn(from, table);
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

// The folder beside `folder` that keeps what a restore replaced, named after it and the moment.
QString keptFolderBeside(const QString& folder, const QString& name)
{
    const QString base =
        QDir(QFileInfo(folder).absolutePath())
            .filePath(
                QStringLiteral("%1-antes-da-restauracao-%2")
                    .arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = base + QStringLiteral("-%1").arg(n);
    if (!QDir().mkpath(kept))
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(kept)));
    return kept;
}

const AppError& rowsInUse()
{
    static const AppError error(
        QStringLiteral("Há registros em uso em outra estação. Feche o Aprumeta em todas as estações "
                       "antes de restaurar o backup."));
    return error;
}

// Replaces the rows of `table` (in the attached schema `schema` of `store`) with the backup file's,
// and its counter with the backup's.
void replaceRows(SqliteFile& store, const QString& schema, const TableDef& table, const QString& backupFile)
{
    SqliteFile from(backupFile, SQLITE_OPEN_READONLY);
    const QString target = quotedName(schema) + QLatin1Char('.') + quotedName(table.name);
    QStringList names, marks;
    for (const FieldDef& c : columnsIn(from, table)) {
        names << quotedName(c.name);
        marks << QStringLiteral("?");
    }
    const QString literal = QLatin1Char('\'') +
                            QString(table.name).replace(QLatin1Char('\''), QStringLiteral("''")) +
                            QLatin1Char('\'');
    const bool counted = table.rowIdField() != kRowIdField;
    store.exec(QStringLiteral("DELETE FROM %1").arg(target));
    if (counted)
        store.exec(QStringLiteral("DELETE FROM %1.sqlite_sequence WHERE name = %2")
                       .arg(quotedName(schema), literal));

    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(from.handle(),
                           QStringLiteral("SELECT %1 FROM %2")
                               .arg(names.join(QStringLiteral(", ")), quotedName(table.name))
                               .toUtf8()
                               .constData(),
                           -1, &rows, nullptr) != SQLITE_OK)
        from.fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> rowsGuard(rows, sqlite3_finalize);
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_prepare_v2(
            store.handle(),
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(target, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                .toUtf8()
                .constData(),
            -1, &insert, nullptr) != SQLITE_OK)
        store.fail();
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> insertGuard(insert, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        for (int c = 0; c < names.size(); ++c)
            if (sqlite3_bind_value(insert, c + 1, sqlite3_column_value(rows, c)) != SQLITE_OK) store.fail();
        if (sqlite3_step(insert) != SQLITE_DONE) store.fail();
        sqlite3_reset(insert);
    }
    if (rc != SQLITE_DONE) from.fail();

    // The counter goes on after the highest number the backup knew, deleted rows included.
    if (counted) {
        const qint64 counter =
            from.column(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = %1").arg(literal))
                .value(0)
                .toLongLong();
        if (counter > 0)
            store.exec(
                QStringLiteral("INSERT INTO %1.sqlite_sequence (name, seq) SELECT %2, 0 WHERE NOT EXISTS "
                               "(SELECT 1 FROM %1.sqlite_sequence WHERE name = %2); "
                               "UPDATE %1.sqlite_sequence SET seq = max(seq, %3) WHERE name = %2")
                    .arg(quotedName(schema), literal)
                    .arg(counter));
    }
    if (store.column(QStringLiteral("SELECT count(*) FROM %1").arg(target)).value(0).toLongLong() !=
        from.counts().value(table.name, -1))
        throw tableError(table.fileName, QStringLiteral("a tabela restaurada não confere com o backup."));
}

// Every table of an embedded store replaced in one transaction over all its files, which SQLite
// commits in every file or in none: a restore cut short (killed, power lost) is rolled back by
// whoever next opens the files, so the exam counter never stands below photographs still there. From
// its start no workstation writes nor takes a row until it ends.
QString restoreEmbedded(const QHash<QString, QString>& files, const QString& directory,
                        const QList<TableDef>& tables, const TableStarting& starting)
{
    if (tables.size() > 11) throw AppError(QStringLiteral("Tabelas demais para uma única transação."));
    Database::createSqlite(directory, tables); // a new store's files; existing ones are left as they are
    RowLockFile locks(QDir(directory).filePath(QLatin1String(kRowLockFileName)));
    if (!locks.tryLockAll()) throw rowsInUse();

    SqliteFile store(QDir(directory).filePath(tables.first().fileName), SQLITE_OPEN_READWRITE);
    QStringList schemas{QStringLiteral("main")};
    for (qsizetype i = 1; i < tables.size(); ++i) {
        schemas << tables[i].name;
        const QString path = QDir(directory).filePath(tables[i].fileName);
        sqlite3_stmt* attach = nullptr;
        const QByteArray file = QFile::encodeName(path);
        if (sqlite3_prepare_v2(store.handle(),
                               QStringLiteral("ATTACH DATABASE ? AS %1")
                                   .arg(quotedName(schemas.last()))
                                   .toUtf8()
                                   .constData(),
                               -1, &attach, nullptr) != SQLITE_OK)
            store.fail();
        sqlite3_bind_text(attach, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(attach);
        sqlite3_finalize(attach);
        if (rc != SQLITE_DONE) store.fail();
    }
    for (const QString& s : schemas)
        store.exec(
            QStringLiteral("PRAGMA %1.journal_mode=DELETE; PRAGMA %1.synchronous=FULL").arg(quotedName(s)));
    sqlite3_busy_timeout(store.handle(), 60000);
    store.exec(QStringLiteral("BEGIN IMMEDIATE"));

    // The store as it is now, kept beside it: nobody writes it any more until the restore ends.
    QStringList names;
    for (const QString& name : tableFiles(directory))
        if (!name.startsWith(QLatin1Char('_'))) names << name;
    const QString kept = keptFolderBeside(directory, QDir(directory).dirName());
    try {
        copyTableFiles(directory, names, kept);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (starting) starting(tables[i].fileName);
            replaceRows(store, schemas[i], tables[i], files.value(tables[i].name));
        }
        store.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(store.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        QDir(kept).removeRecursively(); // the store stays as it was: nothing to keep
        throw;
    }
    return kept;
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
    std::vector<TableCopy> copies; // never resized once filled: their syncing threads point into it
    copies.reserve(size_t(fileNames.size()));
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
        copies.push_back({paths.last(), name, partialPath(destinationFolder, name), {}, -1, {}, 0});
    }
    const auto removePartials = qScopeGuard([&] {
        for (TableCopy& c : copies) {
            c.closePartial();
            removeTableFile(c.partial);
        }
    });

    // Each table is copied without holding it, so its writers never wait for a long copy: its state
    // is read under a short read transaction, then its bytes are copied.
    for (TableCopy& c : copies) {
        removeTableFile(c.partial);
        {
            auto file = openForReading(c.path);
            file->exec(QStringLiteral("BEGIN"));
            c.state = stateUnderReadLock(*file, c.path);
        }
        if (starting) starting(c.fileName);
        c.partialFd =
            ::open(QFile::encodeName(c.partial).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (c.partialFd < 0) throw tableError(c.fileName, QString::fromLocal8Bit(std::strerror(errno)));
        copyBytes(c.path, c.partialFd, c.fileName);
        c.startSync();
    }
    // Then every table is held at one moment: a copy whose table did not change since its state was
    // read holds the table as it is at that moment. The ones that changed are copied again, without
    // holding, twice; the last time while held, which a busy table makes its writers wait for.
    for (int round = 0;; ++round) {
        std::vector<TableState> now;
        auto held = holdTables(paths, now);
        std::vector<size_t> changed;
        for (size_t i = 0; i < copies.size(); ++i)
            if (now[i].counts != copies[i].state.counts || !(now[i].stamp == copies[i].state.stamp)) {
                copies[i].state = now[i];
                changed.push_back(i);
            }
        if (changed.empty()) break;
        const bool whileHeld = round == 2;
        if (!whileHeld) held.clear();
        for (size_t i : changed) {
            copies[i].waitSync();
            copyBytes(copies[i].path, copies[i].partialFd, copies[i].fileName);
            copies[i].startSync();
        }
        if (whileHeld) break;
    }
    // The renames are on disk once the folder is synced: once for all of them, and for the ones done
    // before a failure.
    try {
        for (TableCopy& c : copies)
            finishCopy(c, destinationFolder);
    } catch (...) {
        try {
            syncFolder(destinationFolder);
        } catch (const AppError&) {
        }
        throw;
    }
    syncFolder(destinationFolder);
}

void backupServer(const QString& connectionInfo, const QList<TableDef>& tables,
                  const QString& destinationFolder, const TableStarting& starting)
{
    std::unique_ptr<Database> server = Database::openPostgres(connectionInfo, tables);
    // A store this version has not opened yet is brought up to it first, as opening it would.
    upgradeStore(*server);
    const int version = storeVersion(*server);
    server->run(QStringLiteral("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    for (const TableDef& t : tables) {
        if (starting) starting(t.fileName);
        copyServerTable(*server, t, destinationFolder, version);
    }
    server->run(QStringLiteral("COMMIT"));
    syncFolder(destinationFolder);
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
        // A backup's table file holds its table, its indexes and counter, nothing that would run or
        // be read in the store: no triggers, no views, no other tables.
        const QStringList foreign = table.column(
            QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('trigger', 'view') "
                           "OR (type = 'table' AND name <> '%1' COLLATE NOCASE AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\')")
                .arg(t.name));
        if (!foreign.isEmpty())
            throw AppError(
                QStringLiteral("O arquivo %1 do backup contém mais do que a tabela %2 (%3).")
                    .arg(QDir::toNativeSeparators(file), t.name, foreign.join(QStringLiteral(", "))));
        const QStringList present =
            table.column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(t.name));
        for (const FieldDef& c : storedColumns(t))
            if (!present.contains(c.name, Qt::CaseInsensitive) && !isAddedColumn(t.name, c.name))
                throw AppError(
                    QStringLiteral("A tabela %1 do backup não tem a coluna %2.").arg(t.fileName, c.name));
        files.insert(t.name, file);
    }
    // A later version's backup may hold what this one would drop.
    if (!tables.isEmpty()) {
        const int version = backupVersion(files.value(tables.first().name));
        if (version > kStoreVersion)
            throw AppError(QStringLiteral("O backup em %1 foi gravado por uma versão mais nova do Aprumeta "
                                          "(versão %2 do banco; esta versão do programa conhece até a %3). "
                                          "Atualize o Aprumeta para restaurá-lo.")
                               .arg(QDir::toNativeSeparators(folder))
                               .arg(version)
                               .arg(kStoreVersion));
    }
    return files;
}

QString restoreStore(const QString& backupFolder, const AliasConfig& target, const QList<TableDef>& tables,
                     const TableStarting& starting)
{
    const QHash<QString, QString> files = checkBackupFolder(backupFolder, tables);
    // The rows go into this version's layout: a store it has not opened yet is brought up to it first.
    if (target.engine == AliasConfig::Engine::Sqlite) {
        if (QDir(target.directory).absolutePath() == QDir(backupFolder).absolutePath())
            throw AppError(QStringLiteral("A pasta do backup é a própria pasta de dados."));
        Database::createSqlite(target.directory, tables);
        upgradeStore(*Database::openSqlite(target.directory, tables));
        return restoreEmbedded(files, target.directory, tables, starting);
    }
    Database::createPostgres(target.connection, tables);
    std::unique_ptr<Database> server = Database::openPostgres(target.connection, tables);
    upgradeStore(*server);
    QString kept;
    try {
        server->transaction([&] {
            // From here no workstation writes until the restore ends; reading goes on.
            QStringList names;
            for (const TableDef& t : tables)
                names << server->quoted(t.name);
            server->run(
                QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(names.join(QStringLiteral(", "))));
            QSqlQuery held = server->run(QStringLiteral(
                "SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND pid <> "
                "pg_backend_pid() AND database = (SELECT oid FROM pg_database WHERE datname = "
                "current_database())"));
            if (held.next() && held.value(0).toLongLong() > 0) throw rowsInUse();
            // The server's tables as they are now, kept beside the backup being restored.
            kept = keptFolderBeside(backupFolder, QStringLiteral("servidor"));
            backupServer(target.connection, tables, kept);
            for (const TableDef& t : tables) {
                if (starting) starting(t.fileName);
                restoreServerTable(*server, t, files.value(t.name));
            }
        });
    } catch (...) {
        if (!kept.isEmpty()) QDir(kept).removeRecursively();
        throw;
    }
    return kept;
}

} // namespace storebackup
