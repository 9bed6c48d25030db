#pragma once
// The server settings file as an administrator sees it: written from plain
// values, shown decoded. Values are code page 936; what is printed is UTF-8.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace settingstool {

// What to write; a value left out keeps what the file holds.
struct SettingsUpdate {
    std::optional<std::string> server;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> database;
    std::optional<std::string> port;
    std::optional<std::string> connectTimeout;  // whole seconds; empty: the default
    std::optional<std::string> commandTimeout;
};

// Writes the given values into section "Server" of the file at `path`
// (created when missing; other lines kept): the server and the timeouts
// plain, the others scrambled, each in its stored form (storedvalue.h). Every value is checked
// before anything is written. Throws BadArgument for a value the file cannot
// hold, settings::WriteFailed ("Unable to write to <path>") when the file
// cannot be written.
void writeServerSettings(const std::string& path, const SettingsUpdate& update);

// What the program would refuse to connect with: a value its server's driver
// cannot be given intact (the refusal of data::odbc::odbcTargetOf, which names
// the value and never shows the password), as lines of UTF-8. Empty when all
// is well, and always for the embedded database.
std::vector<std::string> connectionStringWarnings(const settings::ServerSettings& s);

// The password as shown: never its characters, nor its length.
std::string maskedPassword(const std::string& password);

// Prints the settings of the file at `path` decoded, the password masked, the
// timeouts (or the defaults the program uses), and the connection string the
// program composes from them (password masked), followed by the warnings
// above.
void showServerSettings(const std::string& path, std::ostream& out);

}  // namespace settingstool
