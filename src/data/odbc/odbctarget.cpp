/*
 * Builds the ODBC connection string and the login names from a parsed OLE DB connection string,
 * and records why a login value cannot reach its driver intact. odbcTargetOf reads the timeouts
 * and names, then takes one of two paths. A DSN gets UID, PWD and DATABASE in psqlODBC's forms
 * plus the data source's psqlODBC attributes, sent as UTF-8; anything else gets a DSN-less FreeTDS
 * string sent as UTF-16. The refusal checks run while the string is built, and the string is built
 * in full even when a value is refused.
 */
#include "data/odbc/odbctarget.h"

#include <filesystem>

#include "data/datasource.h"
#include "data/odbc/psqlodbcoptions.h"
#include "text/text.h"

namespace data::odbc {

namespace {

// A missing value, one that is not all digits after trimming, or one longer than six digits gives
// `fallback`. Six digits at most keeps std::stoi within int: "999999" gives 999999, and "1000000"
// gives the fallback.
int secondsOf(const ConnectionString& cs, std::string_view keyword, int fallback) {
    const std::optional<std::string> value = cs.value(keyword);
    if (!value) return fallback;
    const std::string_view digits = trimmedValue(*value);
    if (!allDigits(digits) || digits.size() > 6) return fallback;
    return std::stoi(std::string(digits));
}

// Adds key=value; with no quoting, so callers must pass each value already in the form its driver
// reads.
void append(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    out += value;
    out += ';';
}

enum class Login { Server, User, Password, Database };

// The value's part of a refusal: its name, and its text unless it is the
// password or not text at all.
std::string named(Login what, std::string_view value, bool showText) {
    // This array is indexed by Login, so its entries must stay in the enum's order.
    static const char* const kNames[] = {"Server", "User", "Password", "Database"};
    std::string out = kNames[static_cast<int>(what)];
    if (what != Login::Password && showText) out += " '" + std::string(value) + "'";
    return out;
}

// Why the FreeTDS driver cannot be given `value`; empty when it can.
std::string freeTdsRefusal(Login what, std::string_view value) {
    // The code-page check comes first, so a value with both bad bytes and a '}' is refused without
    // its text shown.
    if (!text::isValidCp936(value))
        return named(what, value, false) +
               " cannot be passed to the FreeTDS driver: it holds bytes that are not code page "
               "936 text.";
    if (value.find('}') != std::string_view::npos)
        return named(what, value, true) +
               " cannot be passed to the FreeTDS driver: FreeTDS cannot carry a '}' in a "
               "connection string. Choose a value without '}'.";
    return {};
}

// Why psqlODBC cannot be given `value` as UID or DATABASE (taken as written)
// or as PWD (`braced`); empty when it can.
std::string psqlOdbcRefusal(Login what, std::string_view value, bool braced) {
    if (!text::isValidCp936(value))
        return named(what, value, false) +
               " cannot be passed to the ODBC driver: it holds bytes that are not code page 936 "
               "text.";
    // A braced PWD only has to be valid code page 936; ';' and a leading '{' matter only for UID
    // and DATABASE, which go as written.
    if (braced) return {};
    if (value.find(';') != std::string_view::npos)
        return named(what, value, true) +
               " cannot be passed to the ODBC driver: psqlODBC takes it up to the first ';'. "
               "Choose a value without ';'.";
    if (!value.empty() && value.front() == '{')
        return named(what, value, true) +
               " cannot be passed to the ODBC driver: psqlODBC reads a leading '{' as a brace "
               "and keeps it. Choose a value that does not begin with '{'.";
    return {};
}

// "." and "(local)" name this machine, an instance behind them kept.
std::string localHostMapped(std::string host) {
    // The machine part runs to the first backslash, or is the whole host. For example
    // ".\SQLEXPRESS" becomes "localhost\SQLEXPRESS", and "(LOCAL)" becomes "localhost" because the
    // compare ignores case.
    const std::size_t backslash = host.find('\\');
    const std::string machine = host.substr(0, backslash);
    if (machine == "." || text::equalsNoCase(machine, "(local)"))
        host.replace(0, machine.size(), "localhost");
    return host;
}

}  // namespace

std::string odbcValue(std::string_view value) {
    // A value is plain when it holds no ';', '{' or '}' and trimming removes nothing; for example
    // "a;b" becomes "{a;b}".
    const bool plain = value.find_first_of(";{}") == std::string_view::npos &&
                       trimmedValue(value).size() == value.size();
    return plain ? std::string(value) : bracedValue(value);
}

std::string bracedValue(std::string_view value) {
    // Each '}' is doubled, so "x}y" becomes "{x}}y}".
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string freeTdsDriver() {
    // The folders are checked in order and the first libtdsodbc.so found wins. The error_code
    // keeps an unreadable folder from throwing, and when none is found the driver name is the
    // fallback.
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc",
                               "/usr/lib/i386-linux-gnu/odbc", "/usr/lib/odbc", "/usr/local/lib"}) {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::path(folder) / "libtdsodbc.so";
        if (std::filesystem::exists(path, ec)) return path.string();
    }
    return "FreeTDS";
}

OdbcTarget odbcTargetOf(const ConnectionString& oledb) {
    OdbcTarget target;
    target.dataSource = oledb.value("Data Source").value_or("");
    target.user = oledb.value("User ID").value_or("");
    target.database = oledb.value("Initial Catalog").value_or("");
    target.loginTimeoutSeconds = secondsOf(oledb, "Connect Timeout", kDefaultLoginTimeoutSeconds);
    target.queryTimeoutSeconds = secondsOf(oledb, "Command Timeout", kDefaultQueryTimeoutSeconds);
    const std::optional<std::string> password = oledb.value("Password");
    // Only the first refusal is kept, so the order of the checks below decides which value is
    // named.
    const auto refuse = [&target](std::string why) {
        if (target.refusal.empty()) target.refusal = std::move(why);
    };

    std::string& out = target.connectionString;
    const DataSource source = DataSource::parse(target.dataSource);
    // UID, PWD and DATABASE are added only when the OLE DB string has them; otherwise the DSN's
    // own values stand.
    if (source.kind == DataSource::Kind::OdbcDsn) {
        target.text = ConnectText::Utf8;
        append(out, "DSN", odbcValue(source.dsn));
        if (oledb.value("User ID")) {
            refuse(psqlOdbcRefusal(Login::User, target.user, false));
            // UID goes unbraced because psqlODBC reads it as written; a value it would cut has
            // already set refusal.
            append(out, "UID", target.user);
        }
        if (password) {
            // PWD is also braced for '+' and '%', which odbcValue would leave plain; for example
            // "a+b" goes as "{a+b}".
            const bool brace = password->find_first_of(";{}+%") != std::string::npos ||
                               trimmedValue(*password).size() != password->size();
            refuse(psqlOdbcRefusal(Login::Password, *password, true));
            append(out, "PWD", brace ? bracedValue(*password) : *password);
        }
        if (oledb.value("Initial Catalog")) {
            refuse(psqlOdbcRefusal(Login::Database, target.database, false));
            append(out, "DATABASE", target.database);
        }
        // The psqlODBC options come after the login keys and are built from the DSN's own
        // settings.
        out += psqlOdbcAttributes(dataSourceSettingsOf(source.dsn));
        return target;
    }

    // A SQL Server, or a data source no other engine takes (named as given).
    target.text = ConnectText::Utf16;
    const std::string& port = source.port;
    std::string hostName = source.host;
    // A port names the instance already.
    if (source.instance && port.empty()) hostName += "\\" + *source.instance;
    hostName = localHostMapped(std::move(hostName));
    // The server is checked after its local name is mapped, and a missing password is checked as
    // an empty one.
    refuse(freeTdsRefusal(Login::Server, hostName));
    refuse(freeTdsRefusal(Login::User, target.user));
    refuse(freeTdsRefusal(Login::Password, password.value_or("")));
    refuse(freeTdsRefusal(Login::Database, target.database));
    append(out, "Driver", odbcValue(freeTdsDriver()));
    append(out, "Server", odbcValue(hostName));
    if (!port.empty()) append(out, "Port", odbcValue(port));
    append(out, "Database", odbcValue(target.database));
    append(out, "UID", odbcValue(target.user));
    append(out, "PWD", odbcValue(password.value_or("")));
    append(out, "ClientCharset", "GBK");
    // The OLE DB string's TDS_Version is used when given, else kDefaultTdsVersion.
    append(out, "TDS_Version", odbcValue(oledb.value("TDS_Version").value_or(kDefaultTdsVersion)));
    // FreeTDS waits without limit for the answers to what a connection sends
    // outside a statement (commit, rollback, switching autocommit) unless it
    // is given a Timeout. These are not cancelled: one wait, and the
    // connection is closed.
    if (target.queryTimeoutSeconds > 0)
        append(out, "Timeout", std::to_string(target.queryTimeoutSeconds));
    return target;
}

}  // namespace data::odbc
