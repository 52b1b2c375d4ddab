#pragma once

struct sqlite3;

// What the embedded engine needs beyond stock SQLite: UPPER that knows accented letters, and the
// NAMES collation of name columns.
void registerSqliteExtensions(sqlite3* db);
inline constexpr const char* kNamesCollation = "NAMES";
