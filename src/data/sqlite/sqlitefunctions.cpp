/*
 * Supplies the cp936_length SQL function: registerFunctions attaches the callback to a connection,
 * and the callback hands text values to cp936Length, which estimates the code page 936 byte count
 * from UTF-8 lead bytes alone.
 */
#include "data/sqlite/sqlitefunctions.h"

namespace data::sqlite {

namespace {

// Registered with exactly one argument; numbers and other non-BLOB, non-NULL values are read in
// their text form and counted like text.
void cp936LengthFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
            sqlite3_result_null(context);
            return;
        case SQLITE_BLOB:
            sqlite3_result_int64(context, sqlite3_value_bytes(argv[0]));
            return;
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
            const int bytes = sqlite3_value_bytes(argv[0]);
            // A null text pointer is counted as empty text, giving 0.
            sqlite3_result_int64(context, static_cast<sqlite3_int64>(cp936Length(std::string_view(
                                              text ? text : "", text ? bytes : 0))));
        }
    }
}

}  // namespace

std::size_t cp936Length(std::string_view utf8) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            length += 1;
            i += 1;
        } else if (lead >= 0xF0) {
            length += 4;
            i += 4;
        } else if (lead >= 0xE0) {
            // U+20AC, the euro sign, is the one single byte above ASCII.
            const bool euro = utf8.substr(i, 3) == "\xE2\x82\xAC";
            length += euro ? 1 : 2;
            i += 3;
        } else {
            length += 2;
            i += 2;
        }
    }
    return length;
}

int registerFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "cp936_length", 1,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, cp936LengthFunction, nullptr, nullptr, nullptr);
}

}  // namespace data::sqlite
