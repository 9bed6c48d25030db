#pragma once
// SQLite failures as the layer reports them (catalogue texts, code page 936).
#include <sqlite3.h>

#include <string_view>

#include "data/dberror.h"

namespace data::sqlite::detail {

// The DbError for SQLite result code `rc` on `db` (whose message is read from
// the connection). `database` is the database as the connection string names
// it. Busy/locked -> timeoutExpired; cannot open / not a database ->
// databaseCannotOpen; "no such table" -> invalidObjectName; a CHECK
// constraint (the column sizes) -> stringTruncated; else SQLite's own message.
// engineCode is the extended result code, engineText SQLite's message.
DbError sqliteError(sqlite3* db, int rc, std::string_view database);

// Throws sqliteError unless rc is SQLITE_OK, SQLITE_ROW or SQLITE_DONE.
void check(sqlite3* db, int rc, std::string_view database);

}  // namespace data::sqlite::detail
