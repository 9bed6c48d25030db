#pragma once
// Where an ODBC connection goes: the ODBC connection string made from the
// OLE DB one, and the names the error texts mention.
//   "odbc:DSN"  -> a data source by name (psqlODBC is the one meant); User
//                  ID, Password and Initial Catalog become UID, PWD and
//                  DATABASE and win over the DSN's; a psqlODBC data source
//                  also gets the options of psqlodbcoptions.h (a bound on a
//                  vanished network).
//   anything else (not "sqlite:") -> SQL Server through the FreeTDS driver,
//                  DSN-less: "host", "host,port", "host\instance", an
//                  optional "tcp:" in front; "." and "(local)" are this
//                  machine; ClientCharset=GBK; the Command Timeout also as
//                  FreeTDS's Timeout, which bounds commits and rollbacks.
// Each login value goes in the form its driver reads back intact; a value
// that a driver cannot be given intact is refused before connecting:
//   FreeTDS 1.3 ends a braced value at the first "};" and keeps "}}" as two
//     braces (later versions undo them and reject a lone '}'): no form
//     carries a '}' to every version, so a value with '}' is refused.
//   psqlODBC 13 removes the braces (and undoes "}}") of PWD only; it takes
//     UID and DATABASE as written up to the next ';', and decodes '+' and
//     "%XX" in an unbraced PWD. So PWD is braced when it holds ';', a brace,
//     '+', '%' or blanks at its ends; UID and DATABASE go unbraced, and one
//     with ';' or a leading '{' is refused.
// All texts are code page 936; one that is not valid code page 936 is refused
// too, since it cannot be converted for the driver.
#include <optional>
#include <string>
#include <string_view>

#include "data/connectionstring.h"

namespace data::odbc {

constexpr int kDefaultLoginTimeoutSeconds = 15;  // the provider's default
constexpr int kDefaultQueryTimeoutSeconds = 30;  // the command default
constexpr char kDefaultTdsVersion[] = "7.3";     // SQL Server 2008 and later

// How the connection string is handed to the driver manager.
enum class ConnectText {
    // SQLDriverConnectW, UTF-16: FreeTDS takes it as Unicode and sends the
    // login so; given 8-bit text before connecting it reads it as Latin-1.
    Utf16,
    // SQLDriverConnect, UTF-8: psqlODBC passes the bytes to the server, whose
    // role and database names are UTF-8. (unixODBC 2.3 cuts a UTF-16 string
    // meant for an ANSI driver such as psqlodbca to one byte a character.)
    Utf8,
};

struct OdbcTarget {
    std::string connectionString;  // for the driver manager, code page 936
    ConnectText text = ConnectText::Utf16;
    // Why a login value cannot reach the driver intact (code page 936): it
    // names the value (User, Password, Database, Server) and shows its text
    // unless it is the password. Empty when every value can.
    std::string refusal;
    std::string dataSource;  // as the OLE DB string gives it
    std::string user;
    std::string database;
    int loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    int queryTimeoutSeconds = kDefaultQueryTimeoutSeconds;
};

// The target for a parsed OLE DB connection string whose Data Source names an
// ODBC data source or a server (see data/datasource.h). `Connect Timeout` (whole
// seconds, default 15) is the login timeout, `Command Timeout` (default 30)
// the time one statement may take. A value no form carries to the driver
// sets `refusal`. Never throws.
OdbcTarget odbcTargetOf(const ConnectionString& oledb);

// `value` as an ODBC attribute value: as it is, or in braces (a closing brace
// doubled) when it holds ';', '{', '}' or blanks at either end.
std::string odbcValue(std::string_view value);

// `value` in braces, a closing brace doubled.
std::string bracedValue(std::string_view value);

// The FreeTDS driver: the absolute path of libtdsodbc.so where it is
// installed, else the driver name "FreeTDS" for the driver manager to look up.
std::string freeTdsDriver();

}  // namespace data::odbc
