#pragma once

#include "platform/dataset/Schema.h"

// The eleven tables of the system, in the order they are opened. An embedded store attaches every
// table file to one connection, and SQLite attaches at most ten files to the first: new data goes into
// columns of these tables, not into tables of its own.
const QList<TableDef>& aprumetaTables();

// The IMAGES column holding the points and references of the photograph, as JSON.
inline constexpr const char* kPointsColumn = "Pontos";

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
