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

// The byte every byte of a scrambled value is xor-ed with.
inline constexpr char kCfgScrambleKey = 0x11;

// Unscrambles a stored value (each byte xor kCfgScrambleKey); the result ends
// at the first byte that comes out as zero. Inputs longer than 9000 bytes are
// cut to 9000.
void DecodeCfgValue(std::string_view stored, std::string& plain);

// Scrambles `plain` into `stored` (each byte xor kCfgScrambleKey), the
// inverse of DecodeCfgValue for a value of at most 9000 bytes without a zero
// byte. A byte equal to the key is stored as a zero byte, which no line of a
// settings file can hold; checking the value is the caller's. Never throws.
void EncodeCfgValue(std::string_view plain, std::string& stored);

// The server settings file, beside the executable, and its section.
inline constexpr char kServerSettingsFileName[] = "ServerCfg.ini";
inline constexpr char kServerSection[] = "Server";

// A key of section "Server", and whether its value is stored scrambled
// (EncodeCfgValue) or plain.
struct ServerKey {
    const char* name;
    bool scrambled;
};
namespace serverkey {
inline constexpr ServerKey kServer{"IPAddress", false};
inline constexpr ServerKey kUser{"User", true};
inline constexpr ServerKey kPassword{"Password", true};
inline constexpr ServerKey kDatabase{"InitDb", true};
inline constexpr ServerKey kPort{"Port", true};
inline constexpr ServerKey kConnectTimeout{"ConnectTimeout", false};
inline constexpr ServerKey kCommandTimeout{"CommandTimeout", false};
}  // namespace serverkey

// The port that stands for none: the server name (an instance or a data
// source) decides.
inline constexpr char kNoPort[] = "0";

// A timeout as the file holds it when it is a whole number of seconds from 1
// to 999999, with leading zeros dropped; else empty: not set. Never throws.
std::string timeoutSeconds(std::string_view stored);

// The server settings, unscrambled (code page 936).
struct ServerSettings {
    std::string server;    // IPAddress, stored plain
    std::string user;      // User
    std::string password;  // Password
    std::string database;  // InitDb
    std::string port;      // Port; kNoPort for none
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
