#pragma once
// The two stored procedures of the parts database, each called with its own
// typed parameter list, bound by position. Neither routine catches anything:
// every failure reaches the caller. Texts are code page 936.
#include <string>

#include "data/connection.h"

namespace db {

// Allocates the next number for `tableName` with "GetTiMaxNo;1" (opening the
// connection if needed) and returns it left-padded with '0' to `width`
// characters; a longer number is not cut.
// Throws data::DbError when the connection or the call fails, ConversionError
// when the procedure gives back no number (NULL).
std::string GetMaxNo(const std::string& tableName, data::Connection& connection, int width);

// Calls the purge procedure "SP_DelPdfFiles;1" for `filePath`, after a
// "select 1" through OpenQuery that brings back a lost connection (a -1 from
// it has been reported already and the call goes ahead). Returns OutFlag and
// sets `outMsg` to OutMsg (emptied first).
// Throws data::DbError when the call fails or OpenQuery lets an error through,
// ConversionError when OutFlag or OutMsg comes back NULL.
int DelPdfFiles(data::Connection& connection, const std::string& filePath, std::string& outMsg);

}  // namespace db
