#include "platform/dataset/PostgresEngine.h"

#include "core/AppError.h"
#include "platform/dataset/NameCollation.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QThread>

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

namespace {

// TCP keepalives, in seconds: a workstation that loses power or its network is noticed after about
// idle + interval x count = 60 s, instead of the system's two hours, and its row locks go with it.
// The server side does the noticing (it holds the locks); the client side notices a server gone.
// Sockets on the same machine have no keepalives and need none.
constexpr int kKeepaliveIdle = 30;
constexpr int kKeepaliveInterval = 10;
constexpr int kKeepaliveCount = 3;

} // namespace

PostgresEngine::PostgresEngine(const QString& connectionInfo) : StorageEngine(QStringLiteral("QPSQL"))
{
    // Ours first: the same keys in the configured string come later and win.
    QString options =
        QStringLiteral("keepalives=1 keepalives_idle=%1 keepalives_interval=%2 keepalives_count=%3 "
                       "application_name=Aprumeta ")
            .arg(kKeepaliveIdle)
            .arg(kKeepaliveInterval)
            .arg(kKeepaliveCount) +
        connectionInfo;
    options.replace(QLatin1Char(';'), QLatin1Char(' '));
    m_db.setConnectOptions(options);
    if (!m_db.open())
        throw AppError(QStringLiteral("Não foi possível conectar ao servidor de dados: %1")
                           .arg(m_db.lastError().text().trimmed()));
    exec(QStringLiteral("SET client_min_messages = warning"));
    exec(QStringLiteral("SELECT set_config('tcp_keepalives_idle', :idle, false), "
                        "set_config('tcp_keepalives_interval', :interval, false), "
                        "set_config('tcp_keepalives_count', :count, false)"),
         {{QStringLiteral(":idle"), QString::number(kKeepaliveIdle)},
          {QStringLiteral(":interval"), QString::number(kKeepaliveInterval)},
          {QStringLiteral(":count"), QString::number(kKeepaliveCount)}});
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

QList<RowLockSession> PostgresEngine::rowLockSessions()
{
    QSqlQuery q = exec(QStringLiteral(
        "SELECT a.pid, coalesce(host(a.client_addr), 'local'), coalesce(a.application_name, ''), "
        "a.state = 'idle', extract(epoch FROM now() - a.state_change)::bigint, "
        "(extract(epoch FROM a.state_change) * 1000000)::bigint, count(*) "
        "FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
        "WHERE l.locktype = 'advisory' AND l.granted AND a.datname = current_database() "
        "AND a.pid <> pg_backend_pid() "
        "GROUP BY a.pid, a.client_addr, a.application_name, a.state, a.state_change ORDER BY "
        "a.state_change"));
    QList<RowLockSession> sessions;
    while (q.next())
        sessions.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toBool(), q.value(4).toLongLong(), q.value(5).toLongLong(),
                         q.value(6).toInt()});
    return sessions;
}

bool PostgresEngine::endRowLockSession(const RowLockSession& session)
{
    // Idle means no statement and no open transaction: ending it loses nothing the workstation had
    // saved. The state must not have changed since it was listed (the workstation may have woken).
    // Ending another role's session needs that role or pg_signal_backend; a refusal raises.
    QSqlQuery q =
        exec(QStringLiteral(
                 "SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                 "WHERE a.pid = :pid AND a.pid <> pg_backend_pid() AND a.datname = current_database() "
                 "AND a.state = 'idle' AND (extract(epoch FROM a.state_change) * 1000000)::bigint = :since "
                 "AND EXISTS (SELECT 1 FROM pg_locks l WHERE l.pid = a.pid AND l.locktype = 'advisory')"),
             {{QStringLiteral(":pid"), session.pid}, {QStringLiteral(":since"), session.since}});
    if (!q.next() || !q.value(0).toBool()) return false;
    // The session ends a moment later; its locks go with it.
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QSqlQuery left = exec(QStringLiteral("SELECT count(*) FROM pg_locks WHERE pid = :pid"),
                              {{QStringLiteral(":pid"), session.pid}});
        if (left.next() && left.value(0).toInt() == 0) return true;
        QThread::msleep(50);
    }
    return false;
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
