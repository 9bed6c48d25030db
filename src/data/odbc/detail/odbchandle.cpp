/*
 * Collects every diagnostic record of the last ODBC call on a handle, asking SQLGetDiagRec for
 * records 1, 2, 3 and so on until it stops succeeding.
 */
#include "data/odbc/detail/odbchandle.h"

namespace data::odbc::detail {

std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::vector<Diagnostic> records;
    // A null handle has no records, so the list is empty.
    if (!handle) return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR message[4096];
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length);
        // Past the last record the call returns SQL_NO_DATA, which ends the loop.
        if (!succeeded(rc)) break;
        Diagnostic d;
        d.sqlState.assign(reinterpret_cast<const char*>(state), 5);
        d.nativeError = native;
        // A reported length of 4096 or more means the text was cut to fit: 5000 keeps 4095 bytes,
        // the rest being the terminator.
        const std::size_t n = length < 0 ? 0
                              : static_cast<std::size_t>(length) < sizeof message
                                  ? static_cast<std::size_t>(length)
                                  : sizeof message - 1;
        d.text.assign(reinterpret_cast<const char*>(message), n);
        records.push_back(std::move(d));
    }
    return records;
}

}  // namespace data::odbc::detail
