#include <QString>
#include <string>

#include "platform/data/connection.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "settings/settings.h"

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

void SetADOConString(data::Connection& connection, std::string_view fileName,
                     std::string& composed) {
    const std::string path = platform::executableDir() + std::string(fileName);
    const auto read = [&path](const char* key, const char* defaultValue) {
        return platform::readProfileString(path, kSection, key, defaultValue);
    };
    const std::string server = read("IPAddress", kDefaultServer);
    const std::string user = decoded(read("User", kDefaultUser));
    const std::string password = decoded(read("Password", kDefaultPassword));
    const std::string database = decoded(read("InitDb", kDefaultDatabase));
    const std::string port = decoded(read("Port", kDefaultPort));

    // Values go in as they are: nothing quotes or escapes them.
    std::string s = "Provider=SQLOLEDB.1;Password=" + password +
                    ";Persist Security Info=True;User ID=" + user + ";Initial Catalog=" + database +
                    ";Data Source=" + server;
    if (port != "0") s = "NetWork Library=dbmssocn;" + s + "," + port;
    composed = s;

    // Settings already on the connection are left there, with any data open on it.
    const QString current = text::toQString(connection.connectionString());
    if (occursIn(current, server) && occursIn(current, password) && occursIn(current, database)) {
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
