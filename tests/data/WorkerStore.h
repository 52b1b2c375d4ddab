#pragma once

#include "data/InstallationSettings.h"

#include <QStringList>

// How a test tells a worker process (another workstation) where the data store is: the first two
// arguments, "sqlite DIR" or "postgresql CONNECTION".
inline QStringList workerStoreArgs(const AliasConfig& alias)
{
    return alias.engine == AliasConfig::Engine::Sqlite ? QStringList{"sqlite", alias.directory}
                                                       : QStringList{"postgresql", alias.connection};
}

// The worker's side: the store named by its arguments 1 and 2.
inline AliasConfig workerStoreAlias(const QStringList& args)
{
    AliasConfig alias;
    if (args.value(1) == QLatin1String("sqlite")) {
        alias.directory = args.value(2);
    } else {
        alias.engine = AliasConfig::Engine::PostgreSql;
        alias.connection = args.value(2);
    }
    return alias;
}
