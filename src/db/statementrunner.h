#pragma once
// Every SQL statement the program sends as text goes through one of these two
// routines. They refuse a statement with an unpaired apostrophe, show the wait
// cursor while it runs, reconnect and try again when the connection has
// dropped or timed out, and otherwise show the translated database error
// through ShowErrMsg. A result of -1 means the statement failed and its
// message has been shown; callers never show one of their own.
#include <cstdint>
#include <string>

#include "data/query.h"

namespace db {

// Runs `sql` (code page 936) on `query` and leaves the query open on the
// result. Returns the record count of the result, or -1 after a message.
// Reconnects (up to three attempts, closing the connection and opening the
// query again) when the error text is exactly "连接失败" or "超时已过期" or
// contains "一般性网络错误".
// Every failure with a text is handled so, database error or not (out of
// memory on a large result, say). A failure without text (an empty what(), or
// an object that is no std::exception) and a failure to re-establish the
// connection during an attempt leave as they are; the default cursor is
// restored before anything leaves.
std::int32_t OpenQuery(data::Query& query, const std::string& sql);

// Executes `sql` on `query` without keeping rows (the query ends closed).
// Returns the rows affected (as the engine reports them, -1 when it cannot
// tell), or -1 after a message. Reconnects like OpenQuery, but only for
// "连接失败" and "超时已过期": after a network failure the statement may have
// taken effect, so it is not sent again. Throws as OpenQuery does.
std::int32_t ExecQuery(data::Query& query, const std::string& sql);

}  // namespace db
