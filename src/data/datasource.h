#pragma once
// The Data Source of a connection string, read once: which engine it names
// and where that engine finds the database. Every engine and the factory that
// chooses between them take it from here, so that the forms below are read
// one way:
//   "sqlite:PATH[,PORT]"                 the embedded database file PATH
//   "odbc:DSN[,PORT]"                    the ODBC data source DSN
//   "[tcp:]HOST[\INSTANCE][,PORT]"       a SQL Server
// A PORT is digits or nothing (the settings write an empty one); text after
// the last comma that is not a port belongs to the name. Each part is trimmed
// by trimmedValue.
#include <optional>
#include <string>
#include <string_view>

namespace data {

struct DataSource {
    enum class Kind {
        SqliteFile,  // `path`
        OdbcDsn,     // `dsn`
        Server,      // `host`, `instance`, `port`
    };

    // Never throws: any text names a server when it names nothing else.
    static DataSource parse(std::string_view text);

    Kind kind = Kind::Server;
    std::string path;  // as written: relative to the executable's folder unless absolute
    std::string dsn;
    std::string host;  // the machine, without its instance
    // What follows the first '\' of the server's name; nullopt without one.
    std::optional<std::string> instance;
    std::string port;  // digits, or empty when none was given (ignored but for a server)
};

// `value` without the blanks (white space of the C locale) at either end: the
// one trimming rule for a data source's parts and for the values the engines
// read from a parsed connection string (whose parser has its own blanks).
std::string_view trimmedValue(std::string_view value);

// Whether `s` is one digit or more and nothing else.
bool allDigits(std::string_view s);

}  // namespace data
