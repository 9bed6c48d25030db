#pragma once
// What an ODBC failure means for the program: the diagnostic records of one
// failure turned into the DbError whose text the statement runner and the
// error translation recognise. SQL Server's native codes, SQLSTATEs and the
// drivers' English texts (SQL Server's and PostgreSQL's) are understood;
// anything else passes through as the server said it, without the drivers'
// "[vendor][driver]" prefixes.
#include <string>
#include <string_view>
#include <vector>

#include "data/dberror.h"

namespace data::odbc {

struct Diagnostic {
    std::string sqlState;  // five characters
    long nativeError = 0;
    std::string text;  // code page 936, as the driver gives it
};

enum class Phase {
    Connect,    // while the connection is being made
    Statement,  // a statement or call on an open connection
};

struct LoginNames {
    std::string_view user;
    std::string_view database;
};

// The error for the records of one failure, choosing the record that names
// the cause (a login refused behind a generic "cannot connect", a database
// that cannot be opened behind a refused login). `connectionDead` says the
// driver found the connection dead after the failure: a lost link, or a
// timeout whose work is lost with the connection. The engine code is
// "SQLSTATE/native" of the chosen record, the engine text all records in
// UTF-8. workLost() is set when the link was lost or the server rolled the
// work back. Never throws.
DbError errorFor(const std::vector<Diagnostic>& records, Phase phase, const LoginNames& names,
                 bool connectionDead = false);

// `text` without the leading bracketed prefixes that the driver manager and
// the drivers put in front ("[unixODBC][FreeTDS][SQL Server]").
std::string withoutDriverPrefixes(std::string_view text);

}  // namespace data::odbc
