/*
 * Reads database server settings from a settings file, unscrambles the stored values and turns
 * them into a provider connection string. ReadServerSettings falls back to built-in defaults,
 * which are scrambled so they go through the same decoding, and keeps only valid timeouts.
 * ComposeConnectionString adds the port and network library only when the port differs from
 * kNoPort. SetADOConString puts that string on a connection unless its current string already
 * contains the server, password and database, and shows an error box when reconnecting throws.
 */
#include <QString>
#include <string>

#include "data/connection.h"
#include "data/connectionstring.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "text/text.h"

namespace settings {
namespace {

// Used when the settings file has no server: the embedded parts database.
constexpr char kDefaultServer[] = "sqlite:PartsDb.sqlite";
// Built-in defaults, kept scrambled like the values of the file.
constexpr char kDefaultUser[] = "\x74\x69\x61\x7E\x63\x65\x75\x69\x77";      // exportdxf
constexpr char kDefaultPassword[] = "\x74\x69\x61\x7E\x63\x65\x75\x69\x77";  // exportdxf
constexpr char kDefaultDatabase[] = "\x41\x70\x63\x65\x62\x55\x73";          // PartsDb
constexpr char kDefaultPort[] = "\x21";                                      // 0

// Stored values are cut to this many bytes before decoding.
constexpr std::size_t kMaxStoredBytes = 9000;

std::string decoded(const std::string& stored) {
    std::string plain;
    DecodeCfgValue(stored, plain);
    return plain;
}

// Whether `value` occurs in `connectionString`, compared as UTF-16; an empty
// value never occurs.
bool occursIn(const QString& connectionString, const std::string& value) {
    // Case-sensitive, so a server name differing only in case counts as absent and the connection
    // is reset.
    return !value.empty() && connectionString.contains(text::toQString(value), Qt::CaseSensitive);
}

void showConnectionError() {
    platform::MessageBoxRequest box;
    box.title = "Error";
    box.text = text::cp("数据库连接错误!");
    box.icon = platform::MessageIcon::Error;
    box.buttons = platform::MessageButtons::Ok;
    box.defaultButton = platform::MessageResult::Ok;
    platform::showMessage(box);
}

}  // namespace

void DecodeCfgValue(std::string_view stored, std::string& plain) {
    stored = stored.substr(0, kMaxStoredBytes);
    plain.clear();
    for (char c : stored) {
        const char p = static_cast<char>(c ^ kCfgScrambleKey);
        // Each byte is XORed with the key, and EncodeCfgValue applies the same XOR, so the two
        // undo each other except that a plain zero byte ends the decoded value.
        if (p == '\0') break;  // the value ends at the first zero
        plain += p;
    }
}

void EncodeCfgValue(std::string_view plain, std::string& stored) {
    stored.assign(plain);
    for (char& c : stored) c = static_cast<char>(c ^ kCfgScrambleKey);
}

std::string timeoutSeconds(std::string_view stored) {
    // Accepts one to six decimal digits only, so stoi cannot overflow: "000030" gives "30", while
    // "0" or "-5" give an empty string, which leaves the timeout out.
    if (stored.empty() || stored.size() > 6 ||
        stored.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    const int n = std::stoi(std::string(stored));
    return n > 0 ? std::to_string(n) : std::string();
}

ServerSettings ReadServerSettings(const std::string& path) {
    // A scrambled key's default is stored scrambled too.
    const auto read = [&path](const ServerKey& key, const char* defaultValue) {
        const std::string stored =
            platform::readProfileString(path, kServerSection, key.name, defaultValue);
        // A plain key's value, default included, is returned exactly as read.
        return key.scrambled ? decoded(stored) : stored;
    };
    ServerSettings s;
    s.server = read(serverkey::kServer, kDefaultServer);
    s.user = read(serverkey::kUser, kDefaultUser);
    s.password = read(serverkey::kPassword, kDefaultPassword);
    s.database = read(serverkey::kDatabase, kDefaultDatabase);
    s.port = read(serverkey::kPort, kDefaultPort);
    s.connectTimeout = timeoutSeconds(read(serverkey::kConnectTimeout, ""));
    s.commandTimeout = timeoutSeconds(read(serverkey::kCommandTimeout, ""));
    return s;
}

std::string ComposeConnectionString(const ServerSettings& s) {
    // Server "db" with port "1433" gives the NetWork Library prefix and a Data Source of the
    // quoted "db,1433".
    const bool withPort = s.port != kNoPort;
    std::string composed = withPort ? "NetWork Library=dbmssocn;" : "";
    composed += "Provider=SQLOLEDB.1;Password=" + data::quotedValue(s.password) +
                ";Persist Security Info=True;User ID=" + data::quotedValue(s.user) +
                ";Initial Catalog=" + data::quotedValue(s.database) +
                ";Data Source=" + data::quotedValue(withPort ? s.server + "," + s.port : s.server);
    if (!s.connectTimeout.empty()) composed += ";Connect Timeout=" + s.connectTimeout;
    if (!s.commandTimeout.empty()) composed += ";Command Timeout=" + s.commandTimeout;
    return composed;
}

void SetADOConString(data::Connection& connection, std::string_view fileName,
                     std::string& composed) {
    // Read from the executable's folder itself, not its Config subfolder.
    const ServerSettings settings =
        ReadServerSettings(platform::executableDir() + platform::pathFromText(fileName));
    const std::string s = ComposeConnectionString(settings);
    // Set before the check, so the caller gets the string even when the connection is kept.
    composed = s;

    // Settings already on the connection are left there, with any data open on it.
    const QString current = text::toQString(connection.connectionString());
    if (occursIn(current, settings.server) && occursIn(current, settings.password) &&
        occursIn(current, settings.database)) {
        return;
    }
    // An exception from closing or setting the string ends at the error box and does not reach the
    // caller.
    try {
        connection.close();
        connection.setConnectionString(s);
    } catch (...) {
        showConnectionError();
    }
}

}  // namespace settings
