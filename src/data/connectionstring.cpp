/*
 * Parses OLE DB style connection strings into keyword/value pairs and quotes values so they can be
 * written back. parse reads the text once, taking a keyword up to a single '=' and then a quoted
 * or bare value up to ';'. Keywords match without regard to ASCII case. A repeated keyword keeps
 * its first position and takes its last value, except Provider, which keeps its first.
 */
#include "data/connectionstring.h"

#include <cctype>

namespace data {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Keywords are ASCII; folding bytes is exact for them.
bool keywordEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

ConnectionString ConnectionString::parse(std::string_view text) {
    ConnectionString result;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        // Keyword: up to a single '='; "==" stands for '=' inside it.
        std::string keyword;
        bool haveEquals = false;
        while (i < n && text[i] != ';') {
            if (text[i] == '=') {
                // Example: "a==b=c" gives keyword "a=b" and value "c".
                if (i + 1 < n && text[i + 1] == '=') {
                    keyword += '=';
                    i += 2;
                    continue;
                }
                haveEquals = true;
                ++i;
                break;
            }
            keyword += text[i++];
        }
        if (!haveEquals) {  // a pair without '=' carries nothing
            if (i < n) ++i;
            continue;
        }
        // Value: quoted (the quote doubled inside) or up to the next ';'.
        while (i < n && isBlank(text[i])) ++i;
        std::string value;
        // Example: 'it''s' gives it's. Inner blanks are kept, and anything after the closing quote
        // up to ';' is dropped.
        if (i < n && (text[i] == '"' || text[i] == '\'')) {
            const char quote = text[i++];
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            while (i < n && text[i] != ';') ++i;  // blanks (or stray text) after the quote
        } else {
            const std::size_t start = i;
            while (i < n && text[i] != ';') ++i;
            // An unquoted value loses blanks at both ends; blanks inside it stay.
            value = std::string(trimmed(text.substr(start, i - start)));
        }
        if (i < n) ++i;  // the ';'

        const std::string_view key = trimmed(keyword);
        // A pair whose keyword is blank after trimming, such as "=x", is dropped.
        if (key.empty()) continue;
        bool seen = false;
        for (auto& [k, v] : result.pairs_) {
            if (keywordEquals(k, key)) {
                seen = true;
                if (!keywordEquals(key, "Provider")) v = value;
                break;
            }
        }
        if (!seen) result.pairs_.emplace_back(std::string(key), std::move(value));
    }
    return result;
}

std::string quotedValue(std::string_view value) {
    // A value goes out bare unless it holds ';', starts with a quote or '=', or has a blank at
    // either end; an empty value stays empty.
    const bool plain =
        value.empty() || (value.find(';') == std::string_view::npos && value.front() != '"' &&
                          value.front() != '\'' && value.front() != '=' &&
                          !isBlank(value.front()) && !isBlank(value.back()));
    if (plain) return std::string(value);
    const bool hasDouble = value.find('"') != std::string_view::npos;
    const bool hasSingle = value.find('\'') != std::string_view::npos;
    // Single quotes are chosen only when the value holds a double quote and no single one, so
    // nothing needs doubling. Otherwise double quotes are used, with each inner one doubled.
    // Example: a;"b gives 'a;"b'.
    const char quote = hasDouble && !hasSingle ? '\'' : '"';
    std::string out(1, quote);
    for (char c : value) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

std::optional<std::string> ConnectionString::value(std::string_view keyword) const {
    for (const auto& [k, v] : pairs_) {
        // The keyword asked for is trimmed too. The first match is returned, and nullopt when none
        // matches.
        if (keywordEquals(k, trimmed(keyword))) return v;
    }
    return std::nullopt;
}

}  // namespace data
