#include "platform/dataset/StorageEngine.h"

#include "core/AppError.h"

#include <QAtomicInt>
#include <QDate>
#include <QSqlError>

namespace {

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("aprumeta-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

QVariant typedNull(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return QVariant(QMetaType::fromType<int>());
    case FieldType::Float:
        return QVariant(QMetaType::fromType<double>());
    case FieldType::Date:
        return QVariant(QMetaType::fromType<QDate>());
    case FieldType::Blob:
        return QVariant(QMetaType::fromType<QByteArray>());
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

StorageEngine::StorageEngine(const QString& driver) : m_connectionName(newConnectionName())
{
    m_db = QSqlDatabase::addDatabase(driver, m_connectionName);
}

StorageEngine::~StorageEngine()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery StorageEngine::exec(const QString& sql, const QVariantMap& values, const QString& where,
                              const TableDef* table)
{
    QSqlQuery q(m_db);
    q.setForwardOnly(true);
    auto fail = [&] {
        return translateError(q.lastError().text().trimmed(), q.lastError().nativeErrorCode(), where, table);
    };
    if (values.isEmpty()) {
        if (!q.exec(sql)) throw fail();
        return q;
    }
    if (!q.prepare(sql)) throw fail();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec()) throw fail();
    return q;
}

QStringList StorageEngine::createStatements(const TableDef& t) const
{
    QStringList columns;
    if (t.hasHiddenRowId()) columns << hiddenRowIdColumn();
    for (const FieldDef& f : t.fields) {
        QString col = quoted(f.name) + QLatin1Char(' ') + sqlType(f, t.sortedText.contains(f.name));
        if (f.required) col += QStringLiteral(" NOT NULL");
        if (f.name == t.uniqueKey && f.type != FieldType::AutoInc) col += QStringLiteral(" UNIQUE");
        columns << col;
    }
    QStringList sql;
    sql << QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
               .arg(quoted(t.name), columns.join(QStringLiteral(", ")));
    for (const QString& index : t.indexes) {
        QStringList fields = index.split(QLatin1Char(','));
        const QString name = t.name + QLatin1Char('_') + fields.join(QLatin1Char('_'));
        for (QString& f : fields)
            f = quoted(f);
        sql << QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(quoted(name), quoted(t.name), fields.join(QStringLiteral(", ")));
    }
    return sql;
}

QVariant StorageEngine::stored(const FieldDef& field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull() ||
        (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return typedNull(field.type);
    return value;
}

AppError StorageEngine::translateError(const QString& text, const QString& nativeCode, const QString& where,
                                       const TableDef* table) const
{
    const QString name = where.isEmpty() ? QStringLiteral("?") : where;
    switch (classify(text, nativeCode)) {
    case Failure::KeyViolation:
        return errors::keyViolation(name);
    case Failure::RequiredField: {
        QString field = requiredField(text);
        if (table)
            if (const FieldDef* f = table->field(field)) field = f->name;
        return errors::requiredField(field);
    }
    case Failure::HasDetails:
        return errors::masterHasDetailRecords(name);
    case Failure::Locked:
        return errors::recordLocked(name);
    case Failure::Busy:
        return errors::storeBusy(name);
    case Failure::Other:
        break;
    }
    return AppError(QStringLiteral("Erro do banco de dados: %1").arg(text));
}
