#include "exam/StoreReads.h"

#include "platform/dataset/Query.h"

namespace storereads {

std::unique_ptr<Query> openQuery(Database& db, const QStringList& sql,
                                 const QList<QPair<QString, QString>>& params)
{
    auto q = std::make_unique<Query>(db);
    q->setSql(sql);
    for (const auto& [name, value] : params)
        q->setParam(name, value);
    q->prepare();
    q->open();
    return q;
}

QVariant valueOf(const DataSet& set, const QString& column)
{
    if (set.isEmpty()) return {};
    const Field& field = set.fieldByName(column);
    if (field.isNull()) return {};
    switch (field.type()) {
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::AutoInc:
        return field.asFloat();
    case FieldType::Date:
        return field.asDate();
    default:
        return field.asString();
    }
}

} // namespace storereads
