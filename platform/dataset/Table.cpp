#include "platform/dataset/Table.h"

#include "platform/dataset/Database.h"

Table::Table(Database& db, const QString& nameOrFile, QObject* parent) : DataSet(db, parent)
{
    defineFields(db.table(nameOrFile));
}

bool Table::findKey(const QVariant& key)
{
    const QString field = m_table->uniqueKey.isEmpty() ? m_table->rowIdField() : m_table->uniqueKey;
    return locate(field, key);
}

DataSet::Source Table::source() const
{
    Database& db = database();
    QStringList cols{db.quoted(m_table->rowIdField())};
    for (const FieldDef& f : m_table->fields)
        if (f.type != FieldType::Blob) cols << db.quoted(f.name);
    Source src;
    src.table = m_table;
    src.sql =
        QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), db.quoted(m_table->name));
    if (hasMaster()) {
        const QVariant key = masterValue();
        if (key.isNull() || !key.isValid()) {
            src.sql += QStringLiteral(" WHERE 1 = 0");
        } else {
            src.sql += QStringLiteral(" WHERE %1 = :master").arg(db.quoted(detailField()));
            src.values[QStringLiteral(":master")] = key;
        }
    }
    const QString order = m_table->uniqueKey.isEmpty() ? m_table->rowIdField() : m_table->uniqueKey;
    src.sql += QStringLiteral(" ORDER BY %1").arg(db.quoted(order));
    if (order != m_table->rowIdField())
        src.sql += QStringLiteral(", %1").arg(db.quoted(m_table->rowIdField()));
    return src;
}
