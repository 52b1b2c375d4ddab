#include "platform/dataset/Query.h"

#include "core/AppError.h"
#include "platform/dataset/Database.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

const QRegularExpression& selectStar()
{
    static const QRegularExpression re(QStringLiteral("^\\s*select\\s+\\*\\s+(from\\s+\"?([\\w.]+)\"?.*)$"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re;
}

} // namespace

Query::Query(Database& db, QObject* parent) : DataSet(db, parent) {}

void Query::setSql(const QStringList& lines)
{
    if (isActive()) close();
    m_sql = lines.join(QLatin1Char('\n'));
    m_params.clear();
    m_selectRest.clear();
    m_table = nullptr;
    const auto m = selectStar().match(m_sql);
    if (m.hasMatch()) {
        if (const TableDef* t = database().findTable(m.captured(2))) {
            defineFields(*t);
            m_selectRest = m.captured(1);
        }
    }
}

QStringList Query::parameterNames() const
{
    static const QRegularExpression param(QStringLiteral("(?<![:\\w]):(\\w+)"));
    QStringList names;
    // Parameters outside quoted texts only.
    QString unquoted = m_sql;
    static const QRegularExpression quotedText(QStringLiteral("'[^']*'"));
    unquoted.replace(quotedText, QStringLiteral("''"));
    for (auto it = param.globalMatch(unquoted); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

void Query::setParam(const QString& name, const QString& text)
{
    if (!parameterNames().contains(name, Qt::CaseInsensitive))
        throw AppError(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
    m_params[QLatin1Char(':') + name] = text;
}

void Query::prepare()
{
    for (const QString& name : parameterNames()) {
        bool found = false;
        for (auto it = m_params.cbegin(); it != m_params.cend(); ++it)
            found = found || it.key().mid(1).compare(name, Qt::CaseInsensitive) == 0;
        if (!found) throw AppError(QStringLiteral("O parâmetro '%1' não tem valor.").arg(name));
    }
}

int Query::execSql()
{
    prepare();
    QSqlQuery q = database().run(m_sql, m_params);
    return q.numRowsAffected();
}

DataSet::Source Query::source() const
{
    Source src;
    src.values = m_params;
    if (!m_table) {
        src.sql = m_sql;
        return src;
    }
    // Blob columns are read per current record, not with every row.
    Database& db = database();
    QStringList cols{db.quoted(m_table->rowIdField())};
    for (const FieldDef& f : m_table->fields)
        if (f.type != FieldType::Blob) cols << db.quoted(f.name);
    src.table = m_table;
    src.sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QLatin1Char(' ') + m_selectRest;
    return src;
}
