#pragma once
// The texts the layer reports for each kind of failure, whatever the engine,
// so that the statement runner and the error translation recognise them.
// All results are code page 936.
#include <string>
#include <string_view>

namespace data::catalogue {

std::string connectionFailed();     // dead before a statement was sent; retry is safe
std::string generalNetworkError();  // link lost during a statement
std::string timeoutExpired();       // timeout, or database busy beyond its timeout
std::string serverNotFound();       // server cannot be reached when connecting
std::string loginFailed(std::string_view user);
std::string databaseCannotOpen(std::string_view database);
std::string invalidObjectName(std::string_view name);
std::string stringTruncated();  // a value longer than its column
std::string fieldNotFound(std::string_view field);

}  // namespace data::catalogue
