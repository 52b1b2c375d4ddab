/*
 * Sets up and runs the client name search on a caller's query, binding the typed text's parameters
 * after the statement is set and before the query opens.
 */
#include "registers/ClientSearch.h"

#include "data/ClientSearch.h"
#include "platform/dataset/Query.h"

void prepareClientSearch(Query& query)
{
    query.setSql(clientSearch(query.database(), QString()).sql);
}

void runClientSearch(Query& query, const QString& typed)
{
    const ClientSearch search = clientSearch(query.database(), typed);
    query.close();
    query.setSql(search.sql);
    for (const auto& [name, value] : search.parameters)
        query.setParam(name, value);
    query.prepare();
    query.open();
}
