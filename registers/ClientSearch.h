#pragma once

#include <QString>

class Query;

// Runs the client name search (data/ClientSearch) on a query of the query windows: closes it, sets
// the statement for the typed text and opens it.
void prepareClientSearch(Query& query);
void runClientSearch(Query& query, const QString& typed);
