#pragma once
// Where an ODBC connection goes: the ODBC connection string made from the
// OLE DB one, and the names the error texts mention.
//   "odbc:DSN"  -> a data source by name; User ID, Password and Initial
//                  Catalog become UID, PWD and DATABASE and win over the DSN's;
//                  a psqlODBC data source also gets the options of
//                  psqlodbcoptions.h (a bound on a vanished network).
//   anything else (not "sqlite:") -> SQL Server through the FreeTDS driver,
//                  DSN-less: "host", "host,port", "host\instance", an
//                  optional "tcp:" in front; ClientCharset=GBK; the
//                  Command Timeout also as FreeTDS's Timeout, which bounds
//                  commits and rollbacks.
// All texts are code page 936.
#include <optional>
#include <string>
#include <string_view>

#include "platform/data/connectionstring.h"

namespace data::odbc {

constexpr int kDefaultLoginTimeoutSeconds = 15;  // the provider's default
constexpr int kDefaultQueryTimeoutSeconds = 30;  // the command default
constexpr char kDefaultTdsVersion[] = "7.3";     // SQL Server 2008 and later

struct OdbcTarget {
    std::string connectionString;  // for SQLDriverConnect
    std::string dataSource;        // as the OLE DB string gives it
    std::string user;
    std::string database;
    int loginTimeoutSeconds = kDefaultLoginTimeoutSeconds;
    int queryTimeoutSeconds = kDefaultQueryTimeoutSeconds;
};

// The DSN of "odbc:DSN" or "odbc:DSN,PORT" (the port dropped); nullopt for
// any other data source.
std::optional<std::string> dsnOf(std::string_view dataSource);

// The target for a parsed OLE DB connection string. `Connect Timeout` (whole
// seconds, default 15) is the login timeout, `Command Timeout` (default 30)
// the time one statement may take. Never throws.
OdbcTarget odbcTargetOf(const ConnectionString& oledb);

// `value` as an ODBC attribute value: as it is, or in braces (a closing brace
// doubled) when it holds ';', '{', '}' or blanks at either end.
std::string odbcValue(std::string_view value);

// The FreeTDS driver: the absolute path of libtdsodbc.so where it is
// installed, else the driver name "FreeTDS" for the driver manager to look up.
std::string freeTdsDriver();

}  // namespace data::odbc
