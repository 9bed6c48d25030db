#pragma once
// Turns the terse error texts of the database and the data-access layer into
// explanations for the user. Texts are code page 936.
#include <string>

namespace db {

// Empties `out`, then fills it with the explanation of `err`: when one of the
// known kinds of error is recognised (the last that applies decides), the
// explanation, "错误代码：" and a code 1..6, fifteen hyphens and
// "错误原始信息：" with `err` unchanged, each on its own line (lines broken by a
// single carriage return); otherwise `err` itself. Never fails.
void TranslateDbError(const std::string& err, std::string& out);

}  // namespace db
