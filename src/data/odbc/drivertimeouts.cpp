/*
 * Picks the per-statement query timeout for a driver.
 */
#include "data/odbc/drivertimeouts.h"

#include "text/text.h"

namespace data::odbc {

int queryTimeoutFor(std::string_view driverName, int commandTimeoutSeconds) {
    if (commandTimeoutSeconds <= 0) return 0;
    // FreeTDS gets half, rounded up: 7 gives 4, and 1 gives 1.
    if (text::equalsNoCase(driverName, kFreeTdsDriverName)) return (commandTimeoutSeconds + 1) / 2;
    return commandTimeoutSeconds;
}

}  // namespace data::odbc
