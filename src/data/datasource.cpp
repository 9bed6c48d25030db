#include "data/datasource.h"

#include <cctype>
#include <tuple>
#include <utility>

#include "text/text.h"

namespace data {

namespace {

// `text` after `prefix` (compared without regard to case); nullopt when it
// does not begin with it.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size() || !text::equalsNoCase(text.substr(0, prefix.size()), prefix))
        return std::nullopt;
    return text.substr(prefix.size());
}

// Splits "name,PORT" into the trimmed name and port when what follows the
// last comma is a port; otherwise the whole text is the name.
std::pair<std::string, std::string> splitPort(std::string_view text) {
    const std::size_t comma = text.rfind(',');
    if (comma != std::string_view::npos) {
        const std::string_view port = trimmedValue(text.substr(comma + 1));
        if (port.empty() || allDigits(port))
            return {std::string(trimmedValue(text.substr(0, comma))), std::string(port)};
    }
    return {std::string(trimmedValue(text)), {}};
}

}  // namespace

std::string_view trimmedValue(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

DataSource DataSource::parse(std::string_view text) {
    DataSource source;
    text = trimmedValue(text);
    if (const auto path = after(text, "sqlite:")) {
        source.kind = Kind::SqliteFile;
        std::tie(source.path, source.port) = splitPort(*path);
    } else if (const auto dsn = after(text, "odbc:")) {
        source.kind = Kind::OdbcDsn;
        std::tie(source.dsn, source.port) = splitPort(*dsn);
    } else {
        source.kind = Kind::Server;
        std::string name;
        std::tie(name, source.port) = splitPort(after(text, "tcp:").value_or(text));
        const std::size_t backslash = name.find('\\');
        if (backslash != std::string::npos) {
            source.instance = name.substr(backslash + 1);
            name.resize(backslash);
        }
        source.host = std::move(name);
    }
    return source;
}

}  // namespace data
