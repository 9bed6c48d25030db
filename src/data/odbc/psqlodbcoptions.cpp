/*
 * Reads what a data source's ODBC configuration says about its driver and psqlODBC options, and
 * turns that into connection-string attributes for link timeouts, keepalives and plain-text calls.
 * dataSourceSettingsOf reads the data source's section of odbc.ini through the driver manager's
 * profile reader and, for a driver given by name, follows it into odbcinst.ini. psqlOdbcAttributes
 * then builds the attributes from the resulting DataSourceSettings.
 */
#include "data/odbc/psqlodbcoptions.h"

#include <odbcinst.h>

#include "text/text.h"

namespace data::odbc {

namespace {

// Gives nullopt only when the key is absent, so callers treat a key set to an empty value as
// given.
std::optional<std::string> profileValue(const std::string& section, const char* key,
                                        const char* file) {
    // A default no real value can have tells a missing key from an empty one.
    constexpr char kMissing[] = "\x01";
    char buffer[1024] = {};
    SQLGetPrivateProfileString(section.c_str(), key, kMissing, buffer, sizeof buffer, file);
    if (std::string(buffer) == kMissing) return std::nullopt;
    return std::string(buffer);
}

}  // namespace

DataSourceSettings dataSourceSettingsOf(const std::string& dsn) {
    DataSourceSettings settings;
    if (dsn.empty()) return settings;
    std::string driver = profileValue(dsn, "Driver", "odbc.ini").value_or("");
    // A driver named, not given as a file: odbcinst.ini says which file.
    if (!driver.empty() && driver.find('/') == std::string::npos)
        driver = profileValue(driver, "Driver", "odbcinst.ini").value_or(driver);
    settings.driver = driver;
    settings.pqopt = profileValue(dsn, "pqopt", "odbc.ini").value_or("");
    settings.keepaliveTime = profileValue(dsn, "KeepaliveTime", "odbc.ini");
    settings.keepaliveInterval = profileValue(dsn, "KeepaliveInterval", "odbc.ini");
    settings.useServerSidePrepare = profileValue(dsn, "UseServerSidePrepare", "odbc.ini");
    return settings;
}

std::string psqlOdbcAttributes(const DataSourceSettings& settings) {
    if (text::lower(settings.driver).find("psqlodbc") == std::string::npos) return "";
    // With kLinkTimeoutSeconds at 10 this writes "tcp_user_timeout=10000", since libpq takes that
    // option in milliseconds.
    std::string options = "tcp_user_timeout=" + std::to_string(kLinkTimeoutSeconds * 1000) +
                          " keepalives_count=" + std::to_string(kKeepaliveCount);
    // A KeepaliveTime key, even an empty one, means the data source sets the idle time itself, so
    // ours is left out.
    if (!settings.keepaliveTime)
        options += " keepalives_idle=" + std::to_string(kKeepaliveIdleSeconds);
    if (!settings.keepaliveInterval)
        options += " keepalives_interval=" + std::to_string(kKeepaliveIntervalSeconds);
    if (!settings.pqopt.empty()) options += " " + settings.pqopt;
    // Always braced: the value holds blanks and '='.
    std::string attributes = "pqopt={";
    // Doubling each '}' keeps the braced value whole: the options "a}b" become "pqopt={a}}b};".
    for (char c : options) attributes += c == '}' ? "}}" : std::string(1, c);
    attributes += "};";
    if (!settings.useServerSidePrepare) attributes += "UseServerSidePrepare=0;";
    return attributes;
}

}  // namespace data::odbc
