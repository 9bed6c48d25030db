/*
 * Turns a SQLite result code and the connection's message into the layer's DbError. The catalogue
 * text is picked by the primary code, with one extended code and one message prefix looked at
 * apart, and the numeric code and SQLite's own message always travel with it; check is the gate
 * that call sites pass SQLite codes through.
 */
#include "data/sqlite/detail/sqliteerror.h"

#include <string>

#include "data/catalogue.h"
#include "data/sqlite/detail/sqlitetext.h"

namespace data::sqlite::detail {

DbError sqliteError(sqlite3* db, int rc, std::string_view database) {
    // Without a connection, as after a failed open, the text comes from the code alone.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    std::string code = std::to_string(rc);
    // Extended codes keep the primary code in their low byte, so SQLITE_BUSY_SNAPSHOT still maps
    // to timeoutExpired.
    switch (rc & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError(catalogue::timeoutExpired(), code, message);
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
            return DbError(catalogue::databaseCannotOpen(database), code, message);
        default:
            break;
    }
    // Compared whole, not by low byte: other constraint failures such as NOT NULL or UNIQUE keep
    // SQLite's message.
    if (rc == SQLITE_CONSTRAINT_CHECK) return DbError(catalogue::stringTruncated(), code, message);
    static const std::string_view kNoSuchTable = "no such table: ";
    // The table name after the prefix is UTF-8 from SQLite and is turned back into code page 936
    // for the catalogue text.
    if ((rc & 0xFF) == SQLITE_ERROR && message.compare(0, kNoSuchTable.size(), kNoSuchTable) == 0) {
        return DbError(
            catalogue::invalidObjectName(fromSqliteText(message.substr(kNoSuchTable.size()))), code,
            message);
    }
    return DbError(fromSqliteText(message), code, message);
}

void check(sqlite3* db, int rc, std::string_view database) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw sqliteError(db, rc, database);
}

}  // namespace data::sqlite::detail
