#pragma once

#include <QString>

class Query;

// The client name search: the typed text followed by "%", compared with LIKE, both sides
// upper-cased, in name order. "%" and "_" typed by the user act as wildcards.
void prepareClientSearch(Query& query);
void runClientSearch(Query& query, const QString& typed);
