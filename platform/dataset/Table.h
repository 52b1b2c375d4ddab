#pragma once

#include "platform/dataset/DataSet.h"

// A whole table in its key order (or a detail table restricted to its master's row).
class Table : public DataSet
{
    Q_OBJECT
public:
    // `nameOrFile`: "Clientes.db" or "Clientes".
    Table(Database& db, const QString& nameOrFile, QObject* parent = nullptr);

    const TableDef& definition() const { return *m_table; }
    // Positions on the row whose unique key has this value; stays put and returns false when none.
    bool findKey(const QVariant& key);

protected:
    Source source() const override;
};
