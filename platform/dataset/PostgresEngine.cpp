#include "platform/dataset/PostgresEngine.h"

#include "core/AppError.h"
#include "platform/dataset/NameCollation.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

class QtRowReader : public RowReader
{
public:
    explicit QtRowReader(QSqlQuery query) : m_query(std::move(query)), m_record(m_query.record()) {}
    int columnCount() const override { return m_record.count(); }
    QString columnName(int column) const override { return m_record.fieldName(column); }
    FieldType columnType(int column) const override
    {
        switch (m_record.field(column).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            return FieldType::Integer;
        case QMetaType::Double:
            return FieldType::Float;
        case QMetaType::QDate:
            return FieldType::Date;
        case QMetaType::QByteArray:
            return FieldType::Blob;
        default:
            return FieldType::String;
        }
    }
    bool next() override { return m_query.next(); }
    QVariant value(int column) const override
    {
        return m_query.isNull(column) ? QVariant() : m_query.value(column);
    }

private:
    QSqlQuery m_query;
    QSqlRecord m_record;
};

} // namespace

PostgresEngine::PostgresEngine(const QString& connectionInfo) : StorageEngine(QStringLiteral("QPSQL"))
{
    QString options = connectionInfo;
    options.replace(QLatin1Char(';'), QLatin1Char(' '));
    m_db.setConnectOptions(options);
    if (!m_db.open())
        throw AppError(QStringLiteral("Não foi possível conectar ao servidor de dados: %1")
                           .arg(m_db.lastError().text().trimmed()));
    exec(QStringLiteral("SET client_min_messages = warning"));
}

std::unique_ptr<PostgresEngine> PostgresEngine::open(const QString& connectionInfo)
{
    return std::unique_ptr<PostgresEngine>(new PostgresEngine(connectionInfo));
}

void PostgresEngine::create(const QString& connectionInfo, const QList<TableDef>& tables)
{
    PostgresEngine e(connectionInfo);
    for (const TableDef& t : tables)
        for (const QString& sql : e.createStatements(t))
            e.exec(sql, {}, t.fileName);
    // The exam queries compare integer columns with texts by LIKE, as the embedded engine does.
    e.exec(QStringLiteral("CREATE OR REPLACE FUNCTION aprumeta_int_like(integer, text) RETURNS boolean "
                          "LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text LIKE $2 $$"));
    QSqlQuery exists = e.exec(QStringLiteral("SELECT 1 FROM pg_operator WHERE oprname = '~~' AND "
                                             "oprleft = 'integer'::regtype AND oprright = 'text'::regtype"));
    if (!exists.next())
        e.exec(QStringLiteral("CREATE OPERATOR ~~ (LEFTARG = integer, RIGHTARG = text, "
                              "FUNCTION = aprumeta_int_like)"));
}

std::unique_ptr<RowReader> PostgresEngine::select(const QString& sql, const QVariantMap& values,
                                                  const QString& where, const TableDef* table)
{
    return std::make_unique<QtRowReader>(exec(sql, values, where, table));
}

bool PostgresEngine::hasTable(const TableDef& table)
{
    QSqlQuery q = exec(QStringLiteral("SELECT 1 FROM information_schema.tables WHERE "
                                      "table_schema = current_schema() AND table_name = :name"),
                       {{QStringLiteral(":name"), table.name.toLower()}});
    return q.next();
}

QString PostgresEngine::quoted(const QString& identifier) const
{
    // PostgreSQL folds unquoted names to lower case, and the tables are created that way.
    QString id = identifier.toLower();
    id.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + id + QLatin1Char('"');
}

QString PostgresEngine::searchFolded(const QString& expression) const
{
    // Built-in functions only, so that a store made by an older version searches the same way; the
    // table comes from the same folding the embedded engine runs.
    static const QString translation = [] {
        QString from, to;
        for (const auto& [c, folded] : searchFoldTable()) {
            from += c;
            to += folded;
        }
        from.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("'%1', '%2'").arg(from, to);
    }();
    return QStringLiteral("upper(translate(%1, %2))").arg(expression, translation);
}

bool PostgresEngine::tryLock(qint64 key)
{
    QSqlQuery q = exec(QStringLiteral("SELECT pg_try_advisory_lock(:key)"), {{QStringLiteral(":key"), key}});
    return q.next() && q.value(0).toBool();
}

void PostgresEngine::unlock(qint64 key)
{
    try {
        exec(QStringLiteral("SELECT pg_advisory_unlock(:key)"), {{QStringLiteral(":key"), key}});
    } catch (const AppError&) {
        // A lost connection has released its locks already.
    }
}

StorageEngine::Failure PostgresEngine::classify(const QString&, const QString& code) const
{
    if (code == QLatin1String("23505")) return Failure::KeyViolation;
    if (code == QLatin1String("23502")) return Failure::RequiredField;
    if (code == QLatin1String("23503")) return Failure::HasDetails;
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01")) return Failure::Locked;
    return Failure::Other;
}

QString PostgresEngine::requiredField(const QString& text) const
{
    // 'null value in column "nome" of relation "clientes" violates not-null constraint'
    static const QRegularExpression re(QStringLiteral("column \"(\\w+)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString PostgresEngine::sqlType(const FieldDef& field, bool sortedText) const
{
    switch (field.type) {
    case FieldType::String:
        return QStringLiteral("varchar(%1)").arg(field.size) +
               (sortedText ? QStringLiteral(" COLLATE \"pt-BR-x-icu\"") : QString());
    case FieldType::Integer:
        return QStringLiteral("integer");
    case FieldType::SmallInt:
        return QStringLiteral("smallint");
    case FieldType::Float:
        return QStringLiteral("double precision");
    case FieldType::Date:
        return QStringLiteral("date");
    case FieldType::AutoInc:
        return QStringLiteral("integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    case FieldType::Memo:
        return QStringLiteral("text");
    case FieldType::Blob:
        return QStringLiteral("bytea");
    }
    return {};
}

QString PostgresEngine::hiddenRowIdColumn() const
{
    return QStringLiteral("_rid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}
