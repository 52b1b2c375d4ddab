#pragma once

#include "data/InstallationSettings.h"

#include <memory>

class Database;

// Opens the data location the alias names, with all eleven tables, upgraded to this version of the
// program first (StoreSchema). One clear AppError when the alias, directory, a table or the server is
// missing, or when a later version of the program wrote the store.
std::unique_ptr<Database> openDataStore(const AliasConfig& alias);
std::unique_ptr<Database> openDataStore(const InstallationSettings& settings);

// Creates a new data store with every table and the rows the system needs from its first start:
// the settings row of Admin.db (codigo 1) with the evaluator name, the Contador record (0), a first
// evaluation type, the usual contact types, an empty Controle.DB. An existing store is left alone unless
// `completeExisting` is set; then only what is missing is added and no row is changed.
void createDataStore(const AliasConfig& alias, const QString& evaluatorName, bool completeExisting = false);
bool dataStoreExists(const AliasConfig& alias);
// The contact types a new store starts with.
const QStringList& defaultContactTypes();

// The evaluator name of the settings row of Admin.db.
QString evaluatorName(Database& db);
void setEvaluatorName(Database& db, const QString& name);

// The next client code: read and advance the counter of Controle.DB in one atomic step, so two
// workstations adding clients at the same moment never get the same code. The code is consumed even
// if the new client is later cancelled.
int nextClientCode(Database& db);

// The next evaluation number: read and advance Contador.ContadorFoto in one atomic step, so two
// workstations opening evaluation panels at once get distinct numbers. A number handed out is never
// given again, even if the exam that took it is never saved.
int nextEvaluationNumber(Database& db);
