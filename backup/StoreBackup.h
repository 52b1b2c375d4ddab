#pragma once

#include "data/InstallationSettings.h"
#include "platform/dataset/Schema.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// Copies of the data store that open and are complete even while other workstations write: every
// table file is copied as one consistent snapshot, written under a temporary name, checked, and only
// then put in place, so an interrupted or failed copy never leaves a damaged table under the real
// name nor removes the previous good copy. No widgets here; the backup window drives these.
namespace storebackup {

// The table files a backup of `folder` goes through: "*.db" in any letter case (IMAGES.DB and
// Controle.DB hold the exams and photographs), hidden files left out, sorted by name.
QStringList tableFiles(const QString& folder);

// Called before each table with its file name.
using TableStarting = std::function<void(const QString& fileName)>;

// Copies one embedded table file into `destinationFolder` under the same name, replacing the one
// there. Throws AppError naming the table; the destination's earlier copy then stays as it was.
void copyTableFile(const QString& sourceFile, const QString& destinationFolder);

// Copies the named table files of `sourceFolder` as copyTableFile does, all as they were at one
// moment: a backup taken while a workstation saves an exam holds either all of it or none of it (no
// photographs of an exam whose number the copy of ControleAvaliacao.db never handed out). Writers are
// not held while a table is copied: the copy is taken again when its table changed meanwhile. Each
// copy is synced to disk and checked before it replaces the earlier one. `starting` is called before
// each table, holding none; an error stops there, tables already put in place staying.
void copyTableFiles(const QString& sourceFolder, const QStringList& fileNames,
                    const QString& destinationFolder, const TableStarting& starting = {});

// Writes every table of a PostgreSQL store into a table file of the embedded layout in
// `destinationFolder`, with the same rows, photographs, keys and counters, all read in one
// repeatable-read transaction so that the tables agree with each other.
void backupServer(const QString& connectionInfo, const QList<TableDef>& tables,
                  const QString& destinationFolder, const TableStarting& starting = {});

// Row counts per table of an embedded table file, after checking its integrity. Throws AppError
// naming the file when it is damaged or not a table file.
QHash<QString, qint64> checkTableFile(const QString& file);

// The backup's file for each table, after checking every one: present, undamaged, holding the
// table with all its columns. Throws AppError naming the first problem.
QHash<QString, QString> checkBackupFolder(const QString& folder, const QList<TableDef>& tables);

// Replaces every table of the store `target` names with the backup's, and returns the folder where the
// store as it was before is kept: beside the data folder for an embedded store, beside the backup
// folder for a server. The backup is checked in full first; a table file carrying anything but its
// table (triggers, views, other tables) is refused. It is refused while any workstation holds a row,
// and from its start no workstation writes until it ends. All tables change in one transaction: a
// failure, or a restore killed half-way, leaves the store as it was (an embedded store's files are
// rolled back by whoever next opens them). Throws AppError.
QString restoreStore(const QString& backupFolder, const AliasConfig& target, const QList<TableDef>& tables,
                     const TableStarting& starting = {});

} // namespace storebackup
