#pragma once
// What the program asks of psqlODBC beyond what a data source says.
//
// A bound on a vanished network. The driver carries the query timeout out on
// the server, which cannot end a wait once the network itself has gone (a
// pulled cable, a frozen server machine, a VPN that dropped): only the
// client's TCP stack can notice that. So libpq, which psqlODBC connects
// through, gives up on data the server has not acknowledged after
// kLinkTimeoutSeconds (TCP_USER_TIMEOUT, which bounds the connect too), and
// probes an idle link every few seconds (TCP keepalive) while it waits.
//
// Procedure calls as plain text. With server-side prepare, every call costs
// the server a parse, bind and describe of its own; sent as one text with its
// values quoted by the driver (UseServerSidePrepare=0) it is one simple query,
// as psql sends it.
#include <optional>
#include <string>

namespace data::odbc {

constexpr int kLinkTimeoutSeconds = 10;   // unacknowledged data, then lost
constexpr int kKeepaliveIdleSeconds = 5;  // first probe after this much silence
constexpr int kKeepaliveIntervalSeconds = 2;
constexpr int kKeepaliveCount = 3;

// What a data source already says about its driver and these options.
struct DataSourceSettings {
    std::string driver;                        // the driver's file, as far as it is known
    std::string pqopt;                         // psqlODBC's extra libpq options
    std::optional<std::string> keepaliveTime;  // psqlODBC's own keepalive options
    std::optional<std::string> keepaliveInterval;
    std::optional<std::string> useServerSidePrepare;
};

// Reads the driver and the options above of data source `dsn` from the
// driver manager's files (odbc.ini, odbcinst.ini, as ODBCSYSINI/ODBCINI place
// them). Unknown data sources give empty values. Never throws.
DataSourceSettings dataSourceSettingsOf(const std::string& dsn);

// The connection-string attributes ("pqopt={...};UseServerSidePrepare=0;")
// for a psqlODBC data source; empty for any other driver. The data source's
// own libpq options come after ours, so an administrator's value wins; an
// idle, interval or prepare setting the data source gives with psqlODBC's own
// keywords is not given again (psqlODBC refuses one option twice with two
// values).
std::string psqlOdbcAttributes(const DataSourceSettings& settings);

}  // namespace data::odbc
