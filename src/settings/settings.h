#pragma once
// The option file (Config/<file> beside the executable) and the server
// settings with the connection string built from them. Texts are code page 936.
#include <stdexcept>
#include <string>
#include <string_view>

namespace data {
class Connection;
}

namespace settings {

// Reads a boolean option. Empty section or key -> false. Missing file, section,
// key or a value that is not an integer -> `defaultValue`. Never throws.
bool ReadConfigBool(std::string_view fileName, std::string_view section, std::string_view key,
                    bool defaultValue);

// Writes "1"/"0". Empty section or key -> does nothing. Creates the Config
// folder when missing. Throws platform::IoError when the folder cannot be
// created, WriteFailed ("Unable to write to <path>") when the file cannot be
// written.
void WriteConfigBool(std::string_view fileName, std::string_view section, std::string_view key,
                     bool value);

class WriteFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Unscrambles a stored value (each byte xor 0x11); the result ends at the first
// byte that comes out as zero. Inputs longer than 9000 bytes are cut to 9000.
void DecodeCfgValue(std::string_view stored, std::string& plain);

// The server settings, unscrambled (code page 936).
struct ServerSettings {
    std::string server;    // IPAddress, stored plain
    std::string user;      // User
    std::string password;  // Password
    std::string database;  // InitDb
    std::string port;      // Port; "0" for none
    // Whole seconds, stored plain; empty when not set (the engine's default).
    std::string connectTimeout;  // ConnectTimeout: how long a login may take
    std::string commandTimeout;  // CommandTimeout: how long one statement may take
};

// Reads section "Server" of the settings file at `path`; a missing file,
// section or key gives the built-in default of that value. A timeout that is
// not a whole number of seconds from 1 to 999999 counts as not set. Never
// throws.
ServerSettings ReadServerSettings(const std::string& path);

// The OLE DB connection string of `s` in its fixed order; "0" as the port
// adds none. A value that the OLE DB rules would read otherwise is quoted
// (data::quotedValue); the server and port are one value. The timeouts that
// are set follow at the end as "Connect Timeout" and "Command Timeout".
// Settings whose values need no quotes and that set no timeout give the
// string byte for byte as it always was.
std::string ComposeConnectionString(const ServerSettings& s);

// Reads <exe dir>/<fileName>, composes the connection string, stores it in
// `composed` on every path, and applies it to `connection` unless the reuse
// test holds. A failure to apply shows the "数据库连接错误!" box; never throws.
void SetADOConString(data::Connection& connection, std::string_view fileName,
                     std::string& composed);

}  // namespace settings
