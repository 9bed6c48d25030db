#pragma once
// The timeout a driver is given for each statement, so that a statement
// gives up within the program's Command Timeout however the driver spends
// it.
//
// FreeTDS (1.3) waits for a statement's answer as long as its query
// timeout, then sends a cancel and waits as long again for the cancel to be
// answered before it closes the connection. A server that has gone silent
// (its machine frozen, the network gone) therefore costs twice the query
// timeout, so FreeTDS is given half of the Command Timeout, rounded up: a
// silent server is given up after at most Command Timeout + 1 s (odd
// values), and a statement that a live server is still working on is
// cancelled after half of it.
//
// Other drivers wait once for the timeout they are given; psqlODBC carries
// it out on the server, and is bounded on the client by other means.
#include <string_view>

namespace data::odbc {

// The driver name FreeTDS reports for SQLGetInfo(SQL_DRIVER_NAME).
constexpr std::string_view kFreeTdsDriverName = "libtdsodbc.so";

// The SQL_ATTR_QUERY_TIMEOUT value, in seconds, for a statement that must
// give up within `commandTimeoutSeconds` through the driver called
// `driverName` (as SQLGetInfo(SQL_DRIVER_NAME) gives it). 0, no limit,
// stays 0; a positive bound never becomes 0. Never throws.
int queryTimeoutFor(std::string_view driverName, int commandTimeoutSeconds);

}  // namespace data::odbc
