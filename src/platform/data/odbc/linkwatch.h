#pragma once
// How long a connection to a PostgreSQL server through psqlODBC may go
// without an answer from the other machine before it counts as lost. The
// driver carries the query timeout out on the server, which cannot end a wait
// once the network itself has gone (a pulled cable, a frozen server machine,
// a VPN that dropped): only the client's TCP stack can notice that. So libpq,
// which psqlODBC connects through, is told to give up on data the server has
// not acknowledged after kLinkTimeoutSeconds (TCP_USER_TIMEOUT), and to probe
// an idle link every few seconds (TCP keepalive) while it waits for a result.
#include <optional>
#include <string>

namespace data::odbc {

constexpr int kLinkTimeoutSeconds = 10;   // unacknowledged data, then lost
constexpr int kKeepaliveIdleSeconds = 5;  // first probe after this much silence
constexpr int kKeepaliveIntervalSeconds = 2;
constexpr int kKeepaliveCount = 3;

// What a data source already says about its driver and the link.
struct DataSourceLink {
    std::string driver;                        // the driver's file, as far as it is known
    std::string pqopt;                         // psqlODBC's extra libpq options
    std::optional<std::string> keepaliveTime;  // psqlODBC's own keepalive options
    std::optional<std::string> keepaliveInterval;
};

// Reads the driver and the link options of data source `dsn` from the driver
// manager's files (odbc.ini, odbcinst.ini, as ODBCSYSINI/ODBCINI place them).
// Unknown data sources give empty values. Never throws.
DataSourceLink dataSourceLinkOf(const std::string& dsn);

// The connection-string attributes ("pqopt={...};") that bound the link of a
// psqlODBC data source; empty for any other driver. Options of the data
// source's own come after ours, so an administrator's value wins, and an
// idle or interval the data source sets with psqlODBC's own keywords is not
// given again (psqlODBC refuses the same option twice with two values).
std::string linkAttributes(const DataSourceLink& link);

}  // namespace data::odbc
