/*
 * Reads a data source's driver and link options through the ODBC installer's profile calls. It
 * turns them into one braced pqopt attribute for psqlODBC, using the values set by the header's
 * constants. The output of dataSourceLinkOf is the input of linkAttributes.
 */
#include "platform/data/odbc/linkwatch.h"

#include <odbcinst.h>

#include "platform/text.h"

namespace data::odbc {

namespace {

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

DataSourceLink dataSourceLinkOf(const std::string& dsn) {
    DataSourceLink link;
    if (dsn.empty()) return link;
    std::string driver = profileValue(dsn, "Driver", "odbc.ini").value_or("");
    // A driver named, not given as a file: odbcinst.ini says which file.
    if (!driver.empty() && driver.find('/') == std::string::npos)
        driver = profileValue(driver, "Driver", "odbcinst.ini").value_or(driver);
    link.driver = driver;
    link.pqopt = profileValue(dsn, "pqopt", "odbc.ini").value_or("");
    link.keepaliveTime = profileValue(dsn, "KeepaliveTime", "odbc.ini");
    link.keepaliveInterval = profileValue(dsn, "KeepaliveInterval", "odbc.ini");
    return link;
}

std::string linkAttributes(const DataSourceLink& link) {
    // The driver test is a case-insensitive substring match on the driver file or name. Any other
    // driver gets no attribute at all.
    if (text::lower(link.driver).find("psqlodbc") == std::string::npos) return "";
    // With the header's constants, the options begin "tcp_user_timeout=10000 keepalives_count=3";
    // libpq takes tcp_user_timeout in milliseconds.
    std::string options = "tcp_user_timeout=" + std::to_string(kLinkTimeoutSeconds * 1000) +
                          " keepalives_count=" + std::to_string(kKeepaliveCount);
    if (!link.keepaliveTime) options += " keepalives_idle=" + std::to_string(kKeepaliveIdleSeconds);
    if (!link.keepaliveInterval)
        options += " keepalives_interval=" + std::to_string(kKeepaliveIntervalSeconds);
    if (!link.pqopt.empty()) options += " " + link.pqopt;
    // Always braced: the value holds blanks and '='.
    std::string attribute = "pqopt={";
    // Doubling every closing brace keeps a data source pqopt that holds '}' inside the braces. For
    // example, options "a}b" end as "pqopt={a}}b};".
    for (char c : options) attribute += c == '}' ? "}}" : std::string(1, c);
    return attribute + "};";
}

}  // namespace data::odbc
