#include "platform/dataset/SqliteEngine.h"

#include "core/AppError.h"
#include "platform/dataset/RowLockFile.h"
#include "platform/dataset/SqliteExtensions.h"
#include "platform/dataset/TextArena.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <mutex>
#include <sqlite3.h>

namespace {

// Process-wide settings, which SQLite takes only before its first use: called before every open.
void configureSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // No bulk page cache per file: SQLite would set up room for 20 pages for each attached
        // file as it reads its schema, and the store opens eleven of them at start-up. Pages are
        // allocated one by one as they are read instead. Should SQLite already be in use, the call
        // fails and changes nothing.
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}

void checkTableFile(const QString& directory, const TableDef& t)
{
    if (!QFileInfo(directory).isDir())
        throw AppError(
            QStringLiteral("A pasta de dados %1 não existe.").arg(QDir::toNativeSeparators(directory)));
    const QString path = QDir(directory).filePath(t.fileName);
    if (!QFileInfo(path).isFile())
        throw AppError(QStringLiteral("A tabela %1 não foi encontrada em %2.")
                           .arg(t.fileName, QDir::toNativeSeparators(directory)));
}

// A text cell built in place: QVariant takes a QString only by copy, and the copy and the release of
// the original cost two atomic operations per cell of a large listing.
QVariant textVariant(TextArena& arena, const char* utf8, qsizetype bytes)
{
    QVariant v(QMetaType::fromType<QString>());
    *static_cast<QString*>(v.data()) = arena.fromUtf8(utf8, bytes);
    return v;
}

FieldType declaredType(const char* declared)
{
    const QByteArray t = QByteArray(declared ? declared : "").toUpper();
    if (t.startsWith("INTEGER")) return FieldType::Integer;
    if (t.startsWith("REAL")) return FieldType::Float;
    if (t.startsWith("BLOB")) return FieldType::Blob;
    return FieldType::String;
}

// Reads rows straight from the SQLite statement, without Qt's generic result layer, which costs more
// than the query itself on large tables.
class SqliteRowReader : public RowReader
{
public:
    SqliteRowReader(const SqliteEngine& engine, sqlite3* handle, const QString& sql,
                    const QVariantMap& values, QString where, const TableDef* table)
        : m_engine(engine), m_handle(handle), m_where(std::move(where)), m_table(table)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail();
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            const int index = sqlite3_bind_parameter_index(m_stmt, it.key().toUtf8().constData());
            if (index == 0) throw AppError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(it.key()));
            bind(index, it.value());
        }
    }
    ~SqliteRowReader() override { sqlite3_finalize(m_stmt); }

    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
    }
    FieldType columnType(int column) const override
    {
        return declaredType(sqlite3_column_decltype(m_stmt, column));
    }

    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) fail();
        return false;
    }

    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_stmt, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, column));
        case SQLITE_TEXT: {
            const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
            return textVariant(m_text, data, sqlite3_column_bytes(m_stmt, column));
        }
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(m_stmt, column);
            return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)));
        }
        default:
            return {};
        }
    }

    QVariant value(int column, FieldType type) const override
    {
        // The usual cells go straight to the field's type, the rest the general way. One call to the
        // statement per cell: the value is read at once, on the connection's own thread.
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(cell)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_TEXT: {
            // Text before bytes: the length is only valid once the text is UTF-8.
            const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            const int bytes = sqlite3_value_bytes(cell);
            if (type == FieldType::String || type == FieldType::Memo)
                return bytes == 0 ? QVariant() : textVariant(m_text, data, bytes);
            if (type == FieldType::Date) {
                const QDate date = QDate::fromString(QString::fromUtf8(data, bytes), Qt::ISODate);
                if (date.isValid()) return QVariant(date);
            }
            break;
        }
        case SQLITE_INTEGER:
            if (type == FieldType::Integer || type == FieldType::SmallInt || type == FieldType::AutoInc) {
                const sqlite3_int64 n = sqlite3_value_int64(cell);
                const sqlite3_int64 limit = type == FieldType::SmallInt ? 32767 : INT_MAX;
                if (n >= -limit - 1 && n <= limit) return QVariant(int(n));
            }
            break;
        case SQLITE_FLOAT:
            if (type == FieldType::Float) return QVariant(sqlite3_value_double(cell));
            break;
        }
        return RowReader::value(column, type);
    }

    std::optional<QString> text(int column) const override
    {
        sqlite3_value* cell = sqlite3_column_value(m_stmt, column);
        switch (sqlite3_value_type(cell)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT: {
            const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(cell));
            return m_text.fromUtf8(data, sqlite3_value_bytes(cell));
        }
        default:
            return std::nullopt;
        }
    }

private:
    void bind(int index, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate: {
                const QByteArray t = v.toDate().toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text64(m_stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(m_stmt, index, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK) fail();
    }

    [[noreturn]] void fail() const
    {
        throw m_engine.translateError(QString::fromUtf8(sqlite3_errmsg(m_handle)),
                                      QString::number(sqlite3_extended_errcode(m_handle)), m_where, m_table);
    }

    const SqliteEngine& m_engine;
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_where;
    const TableDef* m_table;
    mutable TextArena m_text; // the result's text cells
};

} // namespace

SqliteEngine::SqliteEngine(const QString& file) : StorageEngine(QStringLiteral("QSQLITE"))
{
    configureSqliteOnce();
    m_db.setDatabaseName(file);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=15000"));
    if (!m_db.open())
        throw AppError(QStringLiteral("Não foi possível abrir a tabela %1: %2")
                           .arg(QFileInfo(file).fileName(), m_db.lastError().text()));
    registerSqliteExtensions(handle());
}

SqliteEngine::~SqliteEngine() = default;

sqlite3* SqliteEngine::handle() const
{
    return *static_cast<sqlite3* const*>(m_db.driver()->handle().data());
}

std::unique_ptr<SqliteEngine> SqliteEngine::open(const QString& directory, const QList<TableDef>& tables)
{
    // SQLite attaches at most 10 files to one connection.
    if (tables.isEmpty() || tables.size() > 11)
        throw AppError(QStringLiteral("Um armazenamento SQLite precisa de 1 a 11 tabelas; foram pedidas %1.")
                           .arg(tables.size()));
    for (const TableDef& t : tables)
        checkTableFile(directory, t);

    const QDir dir(directory);
    std::unique_ptr<SqliteEngine> e(new SqliteEngine(dir.filePath(tables.first().fileName)));
    e->m_mainTable = tables.first().name;
    QStringList schemas{QStringLiteral("main")};
    for (qsizetype i = 1; i < tables.size(); ++i) {
        e->exec(QStringLiteral("ATTACH DATABASE :path AS %1").arg(e->quoted(tables[i].name)),
                {{QStringLiteral(":path"), dir.filePath(tables[i].fileName)}}, tables[i].fileName);
        schemas << tables[i].name;
    }
    for (const QString& s : schemas) {
        // A rollback journal, not WAL: the directory may be shared over the network.
        e->exec(QStringLiteral("PRAGMA %1.journal_mode=DELETE").arg(e->quoted(s)));
        e->exec(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(e->quoted(s)));
        // Name searches scan a whole table; keep it in memory rather than re-reading pages.
        e->exec(QStringLiteral("PRAGMA %1.cache_size=-16384").arg(e->quoted(s)));
    }
    e->m_lockFile = std::make_unique<RowLockFile>(dir.filePath(QLatin1String(kRowLockFileName)));
    return e;
}

void SqliteEngine::create(const QString& directory, const QList<TableDef>& tables)
{
    if (!QDir().mkpath(directory))
        throw AppError(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(directory)));
    for (const TableDef& t : tables) {
        SqliteEngine e(QDir(directory).filePath(t.fileName));
        for (const QString& sql : e.createStatements(t))
            e.exec(sql, {}, t.fileName);
    }
}

std::unique_ptr<RowReader> SqliteEngine::select(const QString& sql, const QVariantMap& values,
                                                const QString& where, const TableDef* table)
{
    return std::make_unique<SqliteRowReader>(*this, handle(), sql, values, where, table);
}

bool SqliteEngine::hasTable(const TableDef& table)
{
    const QString schema = table.name == m_mainTable ? QStringLiteral("main") : table.name;
    QSqlQuery q = exec(
        QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type='table' AND name = :name COLLATE NOCASE")
            .arg(quoted(schema)),
        {{QStringLiteral(":name"), table.name}});
    return q.next();
}

QString SqliteEngine::quoted(const QString& identifier) const
{
    QString id = identifier;
    id.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QString SqliteEngine::searchFolded(const QString& expression) const
{
    return QLatin1String(kSearchFoldFunction) + QLatin1Char('(') + expression + QLatin1Char(')');
}

QVariant SqliteEngine::stored(const FieldDef& field, const QVariant& value) const
{
    // Dates are kept as ISO text, which sorts and compares as dates.
    QVariant v = StorageEngine::stored(field, value);
    if (field.type == FieldType::Date && !v.isNull()) return v.toDate().toString(Qt::ISODate);
    return v;
}

bool SqliteEngine::tryLock(qint64 key)
{
    return m_lockFile->tryLock(key);
}

void SqliteEngine::unlock(qint64 key)
{
    m_lockFile->unlock(key);
}

StorageEngine::Failure SqliteEngine::classify(const QString& text, const QString&) const
{
    if (text.contains(QLatin1String("UNIQUE constraint failed")) ||
        text.contains(QLatin1String("PRIMARY KEY constraint failed")))
        return Failure::KeyViolation;
    if (text.contains(QLatin1String("NOT NULL constraint failed"))) return Failure::RequiredField;
    if (text.contains(QLatin1String("FOREIGN KEY constraint failed"))) return Failure::HasDetails;
    // SQLite's busy and locked codes say a file was being written, never that a row is held: rows
    // are held through the lock file.
    if (text.contains(QLatin1String("database is locked")) ||
        text.contains(QLatin1String("database table is locked")))
        return Failure::Busy;
    return Failure::Other;
}

QString SqliteEngine::requiredField(const QString& text) const
{
    // "NOT NULL constraint failed: Clientes.Nome"
    static const QRegularExpression re(QStringLiteral("NOT NULL constraint failed: \\w+\\.(\\w+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString SqliteEngine::sqlType(const FieldDef& field, bool sortedText) const
{
    switch (field.type) {
    case FieldType::String:
        return sortedText ? QStringLiteral("TEXT COLLATE %1").arg(QLatin1String(kNamesCollation))
                          : QStringLiteral("TEXT");
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QStringLiteral("INTEGER");
    case FieldType::Float:
        return QStringLiteral("REAL");
    case FieldType::AutoInc:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case FieldType::Blob:
        return QStringLiteral("BLOB");
    case FieldType::Date:
    case FieldType::Memo:
        return QStringLiteral("TEXT");
    }
    return {};
}

QString SqliteEngine::hiddenRowIdColumn() const
{
    return QStringLiteral("\"_rid\" INTEGER PRIMARY KEY AUTOINCREMENT");
}
