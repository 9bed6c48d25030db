/*
 * Gives the administrator's view of the server settings file. writeServerSettings turns a
 * SettingsUpdate into stored lines of section "Server". showServerSettings reads the file back
 * through settings::ReadServerSettings and prints each value. connectionStringWarnings parses the
 * composed connection string to report what the ODBC target check would refuse. Values stay code
 * page 936 until they are printed as UTF-8.
 */
#include "settingstool/core/serversettingsfile.h"

#include <utility>

#include "data/connectionstring.h"
#include "data/datasource.h"
#include "data/odbc/odbctarget.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "settingstool/core/detail/labelled.h"
#include "settingstool/core/storedvalue.h"
#include "text/text.h"

namespace settingstool {
namespace {

struct Entry {
    const settings::ServerKey& key;
    // Points into the caller's SettingsUpdate, so an Entry is only valid while that update lives.
    const std::optional<std::string>* value;
};

// A value as printed: UTF-8, in quotes so that blanks at its ends show.
std::string shown(const std::string& cp936) {
    return "\"" + text::toUtf8(cp936) + "\"";
}

}  // namespace

void writeServerSettings(const std::string& path, const SettingsUpdate& update) {
    namespace keys = settings::serverkey;
    const Entry entries[] = {{keys::kServer, &update.server},
                             {keys::kUser, &update.user},
                             {keys::kPassword, &update.password},
                             {keys::kDatabase, &update.database},
                             {keys::kPort, &update.port},
                             {keys::kConnectTimeout, &update.connectTimeout},
                             {keys::kCommandTimeout, &update.commandTimeout}};
    std::vector<std::pair<const char*, std::string>> lines;
    // Every stored form is built before the first write, so a BadArgument for any value leaves the
    // file untouched.
    for (const Entry& e : entries) {
        if (*e.value)
            lines.emplace_back(e.key.name, storedForm(**e.value, e.key.scrambled, e.key.name));
    }
    for (const auto& [key, stored] : lines) {
        // Keys are written one at a time; a failing write stops the loop, and keys written before
        // it stay in the file.
        if (!platform::writeProfileString(path, settings::kServerSection, key, stored)) {
            throw settings::WriteFailed("Unable to write to " + path);
        }
    }
}

std::vector<std::string> connectionStringWarnings(const settings::ServerSettings& s) {
    const data::ConnectionString parsed =
        data::ConnectionString::parse(settings::ComposeConnectionString(s));
    // A Data Source naming an SQLite file goes to the embedded engine, where no ODBC driver rules
    // apply, so no warning is given.
    if (data::DataSource::parse(parsed.value("Data Source").value_or("")).kind ==
        data::DataSource::Kind::SqliteFile)
        return {};
    const std::string refusal = data::odbc::odbcTargetOf(parsed).refusal;
    if (refusal.empty()) return {};
    return {"warning: " + text::toUtf8(refusal)};
}

std::string maskedPassword(const std::string& password) {
    // Always eight asterisks whatever the length, so the length never shows; an empty password
    // stays empty, so an unset one is still visible as "".
    return password.empty() ? std::string() : std::string("********");
}

void showServerSettings(const std::string& path, std::ostream& out) {
    const settings::ServerSettings s = settings::ReadServerSettings(path);
    // The masked copy feeds only the printed connection string. The warnings get the real settings
    // because the check must see the actual values.
    settings::ServerSettings masked = s;
    masked.password = maskedPassword(s.password);
    const auto line = [&out](const char* label, const std::string& value) -> std::ostream& {
        return detail::labelled(out, label) << value;
    };
    line("Settings file", path) << (platform::fileExists(path) ? ""
                                                               : " (missing: built-in defaults)")
                                << "\n";
    line("Server (IPAddress)", shown(s.server)) << "\n";
    line("User", shown(s.user)) << "\n";
    line("Password", shown(masked.password)) << "\n";
    line("Database (InitDb)", shown(s.database)) << "\n";
    line("Port", shown(s.port)) << (s.port == settings::kNoPort ? " (none)" : "") << "\n";
    // An empty value prints the fallback with a note; with a fallback of 15 an unset timeout
    // prints "15 s (not set: the default)", and a stored "60" prints "60 s".
    const auto timeout = [&line](const char* label, const std::string& value, int fallback) {
        line(label,
             value.empty() ? std::to_string(fallback) + " s (not set: the default)" : value + " s")
            << "\n";
    };
    timeout("Connect timeout", s.connectTimeout, data::odbc::kDefaultLoginTimeoutSeconds);
    timeout("Command timeout", s.commandTimeout, data::odbc::kDefaultQueryTimeoutSeconds);
    line("Connection string", text::toUtf8(settings::ComposeConnectionString(masked))) << "\n";
    for (const std::string& warning : connectionStringWarnings(s)) out << warning << "\n";
}

}  // namespace settingstool
