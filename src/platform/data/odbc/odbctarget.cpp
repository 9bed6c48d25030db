/*
 * Turns a parsed OLE DB connection string into an ODBC string for SQLDriverConnect. odbcTargetOf
 * reads the keywords and timeouts, then takes one of two paths. It either names a DSN found by
 * dsnOf and adds psqlODBC options, or builds a DSN-less FreeTDS string for SQL Server. Every value
 * goes through odbcValue, so separators in user text stay inside one attribute.
 */
#include "platform/data/odbc/odbctarget.h"

#include <cctype>
#include <filesystem>

#include "platform/data/odbc/psqlodbcoptions.h"
#include "platform/text.h"

namespace data::odbc {

namespace {

// The casts to unsigned char matter because isspace and isdigit are undefined for negative char
// values, such as code page 936 lead bytes.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && text::equalsNoCase(s.substr(0, prefix.size()), prefix);
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Splits "name,PORT" into name and port when what follows the last comma is
// a number (or nothing, as the settings write an empty port).
std::pair<std::string_view, std::string_view> splitPort(std::string_view source) {
    // Only the last comma counts: "a,b,1433" gives the name "a,b" and the port "1433".
    const std::size_t comma = source.rfind(',');
    if (comma == std::string_view::npos) return {source, {}};
    const std::string_view port = trimmed(source.substr(comma + 1));
    // A tail that is not numeric leaves the whole text as the name with no port: "srv,x" stays as
    // it is.
    if (!port.empty() && !allDigits(port)) return {source, {}};
    return {trimmed(source.substr(0, comma)), port};
}

int secondsOf(const ConnectionString& cs, std::string_view keyword, int fallback) {
    const std::optional<std::string> value = cs.value(keyword);
    if (!value) return fallback;
    const std::string_view digits = trimmed(*value);
    // A sign, a decimal point, blanks inside, or more than six digits all give the fallback; six
    // digits keep stoi well inside int range. " 45 " gives 45 and "-1" gives the fallback.
    if (!allDigits(digits) || digits.size() > 6) return fallback;
    return std::stoi(std::string(digits));
}

void append(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    out += odbcValue(value);
    out += ';';
}

}  // namespace

std::optional<std::string> dsnOf(std::string_view dataSource) {
    dataSource = trimmed(dataSource);
    if (!startsWithNoCase(dataSource, "odbc:")) return std::nullopt;
    return std::string(splitPort(dataSource.substr(5)).first);
}

std::string odbcValue(std::string_view value) {
    // "a;b" becomes "{a;b}", " x" becomes "{ x}", and "p}q" becomes "{p}}q}". Any other value
    // passes through unchanged.
    const bool plain = value.find_first_of(";{}") == std::string_view::npos &&
                       trimmed(value).size() == value.size();
    if (plain) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

std::string freeTdsDriver() {
    // The first listed folder that holds libtdsodbc.so wins. A filesystem error while checking
    // counts as the file being absent.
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

    std::string& out = target.connectionString;
    // In this branch a keyword missing from the OLE DB string is not written, so the DSN's own
    // value stays in force. A keyword that is present but empty is written and overrides the DSN.
    if (const std::optional<std::string> dsn = dsnOf(target.dataSource)) {
        append(out, "DSN", *dsn);
        if (oledb.value("User ID")) append(out, "UID", target.user);
        if (password) append(out, "PWD", *password);
        if (oledb.value("Initial Catalog")) append(out, "DATABASE", target.database);
        out += psqlOdbcAttributes(dataSourceSettingsOf(*dsn));
        return target;
    }

    std::string_view server = trimmed(target.dataSource);
    if (startsWithNoCase(server, "tcp:")) server = trimmed(server.substr(4));
    // "tcp:srv\inst,1433" loses "tcp:" first, then splits into host "srv\inst" and port "1433".
    // Because a port is given, the host is then cut to "srv".
    auto [host, port] = splitPort(server);
    std::string hostName(host);
    if (!port.empty()) {
        // A port names the instance already.
        const std::size_t backslash = hostName.find('\\');
        if (backslash != std::string::npos) hostName.resize(backslash);
    }
    if (hostName == "." || text::equalsNoCase(hostName, "(local)")) hostName = "localhost";
    append(out, "Driver", freeTdsDriver());
    append(out, "Server", hostName);
    if (!port.empty()) append(out, "Port", port);
    // Unlike the DSN branch, Database, UID and PWD are always written here, as empty values when
    // they are absent.
    append(out, "Database", target.database);
    append(out, "UID", target.user);
    append(out, "PWD", password.value_or(""));
    // GBK makes FreeTDS convert to and from the code page 936 text used by the rest of the
    // program.
    append(out, "ClientCharset", "GBK");
    // A TDS_Version keyword in the OLE DB string overrides the default "7.3".
    append(out, "TDS_Version", oledb.value("TDS_Version").value_or(kDefaultTdsVersion));
    // FreeTDS waits without limit for the answers to what a connection sends
    // outside a statement (commit, rollback, switching autocommit) unless it
    // is given a Timeout. These are not cancelled: one wait, and the
    // connection is closed.
    if (target.queryTimeoutSeconds > 0)
        append(out, "Timeout", std::to_string(target.queryTimeoutSeconds));
    return target;
}

}  // namespace data::odbc
