#pragma once
// Text crossing between the program (code page 936) and SQLite (UTF-8).
// Bytes that are not valid code page 936 never pass through a conversion:
// they travel as BLOBs and come back byte for byte.
#include <sqlite3.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/resultset.h"

namespace data::sqlite::detail {

// The UTF-8 form of `cp936` when converting it back gives the same bytes;
// nullopt when it would not (invalid code page 936).
std::optional<std::string> exactUtf8(std::string_view cp936);

// UTF-8 from SQLite -> code page 936; characters the code page lacks become '?'.
std::string fromSqliteText(std::string_view utf8);

// A statement (code page 936) as UTF-8 for SQLite. Each string literal whose
// bytes are not valid code page 936 is written as an X'..' blob literal of
// its bytes, so nothing in it is altered.
std::string statementToUtf8(std::string_view sql);

// For one INSERT, UPDATE or DELETE statement (code page 936): the statement
// with each string literal replaced by a numbered parameter (?1, ?2, ...) in
// `shape`, and the literals' values in `values`, so that statements differing
// only in their values share one prepared statement. Returns false, leaving
// the statement to run as written, for any other statement, for several
// statements, for text with comments, blob literals, parameters of its own, a
// zero byte or an unclosed quote, and for a RETURNING clause (its columns are
// named by their text). A parameter is never run together with the word or
// number after it. The caller runs the statement as written when SQLite
// refuses the shape, since a quoted name that SQLite takes for a name where
// no value can stand becomes a parameter there.
bool literalsToParameters(std::string_view sql, std::string& shape,
                          std::vector<std::string>& values);

// Binds a text value (NULL for nullopt): as UTF-8 text, or as a BLOB of its
// bytes when they are not valid code page 936. Returns the SQLite code.
int bindText(sqlite3_stmt* stmt, int index, const std::optional<std::string>& value);

// A column's value as the program holds it: NULL, a BLOB's bytes, a text in
// code page 936, or a number's decimal text. Remembers the last few
// converted texts, since a column often repeats a handful of values.
class ColumnReader {
  public:
    void readInto(sqlite3_stmt* stmt, int column, ResultSet& result);

  private:
    std::string_view convert(std::string_view utf8);

    struct Entry {
        std::string utf8;
        std::string cp936;
    };
    std::array<Entry, 4> cache_;
    std::size_t next_ = 0;
};

}  // namespace data::sqlite::detail
