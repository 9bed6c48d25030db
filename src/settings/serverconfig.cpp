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

constexpr char kSection[] = "Server";

// Used when the settings file has no server: the embedded parts database.
constexpr char kDefaultServer[] = "sqlite:PartsDb.sqlite";
// Built-in defaults, kept scrambled like the values of the file.
constexpr char kDefaultUser[] = "\x74\x69\x61\x7E\x63\x65\x75\x69\x77";      // exportdxf
constexpr char kDefaultPassword[] = "\x74\x69\x61\x7E\x63\x65\x75\x69\x77";  // exportdxf
constexpr char kDefaultDatabase[] = "\x41\x70\x63\x65\x62\x55\x73";          // PartsDb
constexpr char kDefaultPort[] = "\x21";                                      // 0

constexpr std::size_t kMaxStoredBytes = 9000;

// A timeout as the file holds it, when it is a whole number of seconds from 1
// to 999999 (leading zeros dropped); else empty: not set.
std::string seconds(const std::string& stored) {
    if (stored.empty() || stored.size() > 6 ||
        stored.find_first_not_of("0123456789") != std::string::npos)
        return {};
    const int n = std::stoi(stored);
    return n > 0 ? std::to_string(n) : std::string();
}

std::string decoded(const std::string& stored) {
    std::string plain;
    DecodeCfgValue(stored, plain);
    return plain;
}

// Whether `value` occurs in `connectionString`, compared as UTF-16; an empty
// value never occurs.
bool occursIn(const QString& connectionString, const std::string& value) {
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
        const char p = static_cast<char>(c ^ 0x11);
        if (p == '\0') break;  // the value ends at the first zero
        plain += p;
    }
}

ServerSettings ReadServerSettings(const std::string& path) {
    const auto read = [&path](const char* key, const char* defaultValue) {
        return platform::readProfileString(path, kSection, key, defaultValue);
    };
    ServerSettings s;
    s.server = read("IPAddress", kDefaultServer);
    s.user = decoded(read("User", kDefaultUser));
    s.password = decoded(read("Password", kDefaultPassword));
    s.database = decoded(read("InitDb", kDefaultDatabase));
    s.port = decoded(read("Port", kDefaultPort));
    s.connectTimeout = seconds(read("ConnectTimeout", ""));
    s.commandTimeout = seconds(read("CommandTimeout", ""));
    return s;
}

std::string ComposeConnectionString(const ServerSettings& s) {
    const bool withPort = s.port != "0";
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
    const ServerSettings settings =
        ReadServerSettings(platform::executableDir() + platform::pathFromText(fileName));
    const std::string s = ComposeConnectionString(settings);
    composed = s;

    // Settings already on the connection are left there, with any data open on it.
    const QString current = text::toQString(connection.connectionString());
    if (occursIn(current, settings.server) && occursIn(current, settings.password) &&
        occursIn(current, settings.database)) {
        return;
    }
    try {
        connection.close();
        connection.setConnectionString(s);
    } catch (...) {
        showConnectionError();
    }
}

}  // namespace settings
