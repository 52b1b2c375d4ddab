#include "platform/dataset/Database.h"

#include "core/AppError.h"
#include "platform/dataset/PostgresEngine.h"
#include "platform/dataset/SqliteEngine.h"

#include <QDir>
#include <QSqlError>

Database::Database(std::unique_ptr<StorageEngine> engine, QList<TableDef> tables, QString location)
    : m_engine(std::move(engine)), m_tables(std::move(tables)), m_location(std::move(location))
{
    for (const TableDef& t : m_tables)
        if (!m_engine->hasTable(t))
            throw AppError(QStringLiteral("A tabela %1 não foi encontrada.").arg(t.fileName));
}

Database::~Database() = default;

std::unique_ptr<Database> Database::openSqlite(const QString& directory, const QList<TableDef>& tables)
{
    return std::unique_ptr<Database>(
        new Database(SqliteEngine::open(directory, tables), tables, QDir(directory).absolutePath()));
}

std::unique_ptr<Database> Database::openPostgres(const QString& connectionInfo, const QList<TableDef>& tables)
{
    return std::unique_ptr<Database>(
        new Database(PostgresEngine::open(connectionInfo), tables, connectionInfo));
}

void Database::createSqlite(const QString& directory, const QList<TableDef>& tables)
{
    SqliteEngine::create(directory, tables);
}

void Database::createPostgres(const QString& connectionInfo, const QList<TableDef>& tables)
{
    PostgresEngine::create(connectionInfo, tables);
}

Database::Engine Database::engine() const
{
    return m_engine->kind();
}

QSqlDatabase& Database::connection()
{
    return m_engine->connection();
}

const TableDef* Database::findTable(const QString& nameOrFile) const
{
    for (const TableDef& t : m_tables)
        if (t.name.compare(nameOrFile, Qt::CaseInsensitive) == 0 ||
            t.fileName.compare(nameOrFile, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef& Database::table(const QString& nameOrFile) const
{
    if (const TableDef* t = findTable(nameOrFile)) return *t;
    throw AppError(QStringLiteral("A tabela %1 não existe.").arg(nameOrFile));
}

QString Database::translateSql(const QString& sql) const
{
    // Only double-quoted identifiers are looked at; texts in single quotes are left alone.
    QString out;
    out.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\''), i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop;
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                out += QStringView(sql).mid(i);
                break;
            }
            const QString identifier = sql.mid(i + 1, end - i - 1);
            const TableDef* t = identifier.contains(QLatin1Char('.')) ? findTable(identifier) : nullptr;
            out += t ? quoted(t->name) : QStringView(sql).mid(i, end - i + 1).toString();
            i = end + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString Database::quoted(const QString& identifier) const
{
    return m_engine->quoted(identifier);
}

QString Database::searchFolded(const QString& expression) const
{
    return m_engine->searchFolded(expression);
}

QVariant Database::stored(const FieldDef& field, const QVariant& value) const
{
    return m_engine->stored(field, value);
}

QSqlQuery Database::run(const QString& sql, const QVariantMap& values, const QString& table)
{
    return m_engine->exec(translateSql(sql), values, table, findTable(table));
}

std::unique_ptr<RowReader> Database::select(const QString& sql, const QVariantMap& values,
                                            const QString& table)
{
    return m_engine->select(translateSql(sql), values, table, findTable(table));
}

qint64 Database::insertRow(const TableDef& table, const QVariantMap& values)
{
    QStringList columns, params;
    QVariantMap bound;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const FieldDef* field = table.field(it.key());
        if (!field)
            throw AppError(QStringLiteral("A tabela %1 não tem o campo %2.").arg(table.fileName, it.key()));
        const QString param = QStringLiteral(":p%1").arg(columns.size());
        columns << quoted(field->name);
        params << param;
        bound[param] = stored(*field, it.value());
    }
    const QString returning = quoted(table.rowIdField());
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(quoted(table.name), returning)
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(quoted(table.name), columns.join(QStringLiteral(", ")),
                       params.join(QStringLiteral(", ")), returning);
    QSqlQuery q = run(sql, bound, table.fileName);
    if (!q.next()) throw AppError(QStringLiteral("A inclusão na tabela %1 falhou.").arg(table.fileName));
    const qint64 id = q.value(0).toLongLong();
    q.finish();
    return id;
}

void Database::transaction(const std::function<void()>& f)
{
    if (m_transactionDepth > 0) {
        f();
        return;
    }
    QSqlDatabase& db = connection();
    if (!db.transaction()) throw translateError(db.lastError(), {});
    ++m_transactionDepth;
    try {
        f();
    } catch (...) {
        --m_transactionDepth;
        db.rollback();
        throw;
    }
    --m_transactionDepth;
    if (!db.commit()) {
        const AppError e = translateError(db.lastError(), {});
        db.rollback();
        throw e;
    }
}

AppError Database::translateError(const QSqlError& error, const QString& table) const
{
    return translateError(error.text().trimmed(), error.nativeErrorCode(), table);
}

AppError Database::translateError(const QString& text, const QString& code, const QString& table) const
{
    return m_engine->translateError(text, code, table, findTable(table));
}

QList<QVariant> Database::readBlobs(const TableDef& table, qint64 rowId, const QStringList& columns)
{
    QStringList quotedColumns;
    for (const QString& c : columns)
        quotedColumns << quoted(c);
    const auto rows = select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :rid")
            .arg(quotedColumns.join(QStringLiteral(", ")), quoted(table.name), quoted(table.rowIdField())),
        {{QStringLiteral(":rid"), rowId}}, table.fileName);
    QList<QVariant> values;
    if (rows->next())
        for (int i = 0; i < columns.size(); ++i)
            values << rows->value(i);
    return values;
}

qint64 Database::lockKey(const TableDef& table, qint64 rowId) const
{
    qint64 index = 0;
    for (; index < m_tables.size(); ++index)
        if (m_tables[index].name == table.name) break;
    return ((index + 1) << 40) | (rowId & ((qint64(1) << 40) - 1));
}

bool Database::tryLockRow(const TableDef& table, qint64 rowId, const void* owner)
{
    const qint64 key = lockKey(table, rowId);
    // Both engines grant a lock again to the connection that holds it, so the owners are told apart here.
    if (const auto held = m_rowLockOwners.constFind(key); held != m_rowLockOwners.cend())
        return *held == owner;
    if (!m_engine->tryLock(key)) return false;
    m_rowLockOwners.insert(key, owner);
    return true;
}

QList<RowLockSession> Database::rowLockSessions()
{
    return m_engine->rowLockSessions();
}

bool Database::endRowLockSession(const RowLockSession& session)
{
    return m_engine->endRowLockSession(session);
}

void Database::unlockRow(const TableDef& table, qint64 rowId, const void* owner)
{
    const qint64 key = lockKey(table, rowId);
    const auto held = m_rowLockOwners.constFind(key);
    if (held == m_rowLockOwners.cend() || *held != owner) return;
    m_rowLockOwners.erase(held);
    m_engine->unlock(key);
}
