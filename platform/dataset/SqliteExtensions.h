#pragma once

struct sqlite3;

// What the embedded engine needs beyond stock SQLite: UPPER that knows accented letters, the
// NAMES collation of name columns, and the name search's folding of a name. Raises AppError when
// SQLite refuses one of them.
void registerSqliteExtensions(sqlite3* db);
inline constexpr const char* kNamesCollation = "NAMES";
inline constexpr const char* kSearchFoldFunction = "aprumeta_fold";
