#pragma once

#include "platform/dataset/Schema.h"

// The eleven tables of the system, in the order they are opened.
const QList<TableDef>& aprumetaTables();

// Where a client's own rows are: each table (by file name) with the column holding the client code.
// Deleting a client deletes these rows with it.
struct ClientKey
{
    QString table;
    QString column;
};
const QList<ClientKey>& clientOwnedTables();

// The six views of an exam, in the order their photograph records are created.
const QStringList& viewNames();
