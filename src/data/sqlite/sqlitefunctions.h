#pragma once
// SQL functions the parts database's schema uses, registered on every
// connection the engine opens.
#include <sqlite3.h>

#include <cstddef>
#include <string_view>

namespace data::sqlite {

// cp936_length(X): the length X has in code page 936 bytes, as SQL Server's
// varchar columns count it: a text counts 1 for an ASCII character and for
// the euro sign, 2 for any other character of the basic plane and 4 beyond
// it; a BLOB (bytes kept as they came) counts its bytes; NULL gives NULL.
int registerFunctions(sqlite3* db);

// The count cp936_length gives for UTF-8 text.
std::size_t cp936Length(std::string_view utf8);

}  // namespace data::sqlite
