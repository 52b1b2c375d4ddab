#pragma once

#include <QList>
#include <QString>

class AppError;
class Database;

// The version of the store's layout, so that a program opening a store written by an earlier version
// adds what that one lacked, and one opening a store written by a later version leaves it alone.
//   1: the store as first released (it records no version);
//   2: the points and references of each photograph (IMAGES.Pontos).
inline constexpr int kStoreVersion = 2;

// The version the store records; 1 for a store that records none.
int storeVersion(Database& db);

// Brings a store of an earlier version up to this one: adds what is missing, then records the
// version, all in one transaction, one workstation at a time (a server lock on PostgreSQL, the single
// writer of the embedded files on SQLite); a second workstation opening the store meanwhile waits
// and then finds it done. A store already at this version is not written at all. A store of a newer
// version raises newerStoreError() and is left untouched.
void upgradeStore(Database& db);

AppError newerStoreError(int version);

// A column an upgrade added to a table of the first version: a store or a backup written before that
// version lacks it, and it reads there as empty.
struct AddedColumn
{
    QString table; // SQL name
    QString column;
    int version = 0; // the first version that has it
};
const QList<AddedColumn>& addedColumns();
bool isAddedColumn(const QString& table, const QString& column);
