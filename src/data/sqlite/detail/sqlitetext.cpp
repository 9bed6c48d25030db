/*
 * Moves text between the program's code page 936 and SQLite's UTF-8. A statement is converted
 * whole when that round-trips exactly. Otherwise it is scanned so that text outside literals is
 * converted and each string literal that would not survive becomes a blob literal.
 * literalsToParameters uses the same literal reader to lift values into numbered parameters for
 * the statement cache. Bound values go as UTF-8 text or as blobs, and results come back through
 * ColumnReader, which converts non-ASCII text through a four-slot round-robin cache.
 */
#include "data/sqlite/detail/sqlitetext.h"

#include <QString>
#include <cctype>

#include "text/text.h"

namespace data::sqlite::detail {

namespace {

// Length of the code page 936 character at sql[i]: 2 only for a lead byte
// followed by a valid trail byte, so that a quote after a stray lead byte is
// still seen as a quote.
std::size_t charLengthAt(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // A byte out of the lead range, or a lead byte at the very end, counts as one byte.
    if (lead < 0x81 || lead > 0xFE || i + 1 >= s.size()) return 1;
    const auto trail = static_cast<unsigned char>(s[i + 1]);
    // 0x7F is left out of the trail range; a lead byte followed by a quote (below 0x40) has length
    // 1, so the quote still closes the literal.
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

// A string literal opening at sql[open]: its value ('' inside stands for one
// quote), the index past its closing quote (or the end), and whether it closed.
struct StringLiteral {
    std::string value;
    std::size_t end = 0;
    bool closed = false;
};

StringLiteral readStringLiteral(std::string_view sql, std::size_t open) {
    StringLiteral lit;
    // Starts past the opening quote; a literal with no closing quote runs to the end of sql with
    // closed left false.
    std::size_t j = open + 1;
    while (j < sql.size()) {
        if (sql[j] == '\'') {
            if (j + 1 < sql.size() && sql[j + 1] == '\'') {
                lit.value += '\'';
                j += 2;
                continue;
            }
            lit.closed = true;
            ++j;
            break;
        }
        // Copies whole characters, so a two-byte character is never split.
        const std::size_t len = charLengthAt(sql, j);
        lit.value.append(sql.substr(j, len));
        j += len;
    }
    lit.end = j;
    return lit;
}

// Two uppercase hex digits per byte, high nibble first: bytes 0x1F 0xA0 give X'1FA0'.
std::string blobLiteral(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0x0F];
    }
    out += '\'';
    return out;
}

}  // namespace

std::optional<std::string> exactUtf8(std::string_view cp936) {
    // ASCII is the same in both encodings, so it needs neither conversion nor check.
    if (text::isAscii(cp936)) return std::string(cp936);
    if (!text::isValidCp936(cp936)) return std::nullopt;
    std::string utf8 = text::toUtf8(cp936);
    std::string back;
    // Only a conversion that gives back exactly the input bytes is accepted; anything lossy yields
    // nullopt so the caller sends bytes instead.
    if (!text::fromUtf8(utf8, back) || back != cp936) return std::nullopt;
    return utf8;
}

std::string fromSqliteText(std::string_view utf8) {
    if (text::isAscii(utf8)) return std::string(utf8);
    std::string out;
    // The strict conversion having failed, the text is converted through QString instead.
    if (text::fromUtf8(utf8, out)) return out;
    return text::fromQString(QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size())));
}

std::string statementToUtf8(std::string_view sql) {
    // The whole statement round-trips, so no scanning is needed.
    if (std::optional<std::string> whole = exactUtf8(sql)) return *whole;

    std::string out;
    std::size_t plainStart = 0;  // start of the text not yet written
    auto flushPlain = [&](std::size_t end) {
        out += text::toUtf8(sql.substr(plainStart, end - plainStart));
    };
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'') {
            const StringLiteral lit = readStringLiteral(sql, i);
            // Only a closed literal that would not round-trip is replaced: the plain text before
            // it is flushed converted, and plainStart moves past its closing quote so its bytes
            // are never converted. All other literals stay in the plain run.
            if (lit.closed && !exactUtf8(lit.value)) {
                flushPlain(i);
                out += blobLiteral(lit.value);
                plainStart = lit.end;
            }
            i = lit.end;
        } else if (c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < sql.size() && sql[j] != close) j += charLengthAt(sql, j);
            // An unclosed quoted name runs to the end.
            i = j < sql.size() ? j + 1 : j;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            while (i < sql.size() && sql[i] != '\n') i += charLengthAt(sql, i);
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            // Block comments are skipped whole so a quote inside one opens no literal; an unclosed
            // one runs to the end.
            std::size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            // Two-byte characters are stepped over whole, so a trail byte is never taken for '['
            // or '`'.
            i += charLengthAt(sql, i);
        }
    }
    // Writes the rest, which is the whole statement when no literal was replaced.
    flushPlain(sql.size());
    return out;
}

namespace {

bool isIdentifierChar(char c) {
    // Bytes of 0x80 and above count as identifier characters, so a name in Chinese is one word.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool startsWithKeyword(std::string_view sql, std::string_view keyword) {
    // The statement must be longer than the keyword and the next character must not continue a
    // word, so "inserted" is not taken for insert.
    return sql.size() > keyword.size() && !isIdentifierChar(sql[keyword.size()]) &&
           text::equalsNoCase(sql.substr(0, keyword.size()), keyword);
}

}  // namespace

bool literalsToParameters(std::string_view sql, std::string& shape,
                          std::vector<std::string>& values) {
    // Leading whitespace is skipped so the keyword test sees the first word.
    std::size_t first = 0;
    while (first < sql.size() && std::isspace(static_cast<unsigned char>(sql[first]))) ++first;
    const std::string_view statement = sql.substr(first);
    if (!startsWithKeyword(statement, "insert") && !startsWithKeyword(statement, "update") &&
        !startsWithKeyword(statement, "delete"))
        return false;
    // SQLite reads text up to a zero byte only; a bound value would carry on.
    if (statement.find('\0') != std::string_view::npos) return false;
    shape.clear();
    values.clear();
    std::size_t i = 0;
    while (i < statement.size()) {
        const char c = statement[i];
        if (c == '\'') {
            // An x or X right before the quote that does not itself end a longer word marks a blob
            // literal such as X'00', which stays as written.
            if (i > 0 && (statement[i - 1] == 'x' || statement[i - 1] == 'X') &&
                (i < 2 || !isIdentifierChar(statement[i - 2])))
                return false;  // a blob literal
            StringLiteral lit = readStringLiteral(statement, i);
            if (!lit.closed) return false;
            values.push_back(std::move(lit.value));
            shape += '?';
            // Parameters are numbered from 1 in order of appearance: the second literal becomes
            // ?2, matching values[1].
            shape += std::to_string(values.size());
            i = lit.end;
            // 'a'1 is a literal and a number to SQLite, ?11 one parameter.
            if (i < statement.size() && isIdentifierChar(statement[i])) shape += ' ';
        } else if (c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            std::size_t j = i + 1;
            while (j < statement.size() && statement[j] != close) j += charLengthAt(statement, j);
            // A quoted name with no closing quote is not parameterised.
            if (j >= statement.size()) return false;
            // Quoted names are copied unchanged, quotes included, so they never become parameters.
            shape.append(statement.substr(i, j + 1 - i));
            i = j + 1;
        } else if ((c == '-' && i + 1 < statement.size() && statement[i + 1] == '-') ||
                   (c == '/' && i + 1 < statement.size() && statement[i + 1] == '*') || c == ';' ||
                   c == '?' || c == ':' || c == '@' || c == '$') {
            return false;  // comments, several statements, parameters of its own
        } else if (isIdentifierChar(c) && (i == 0 || !isIdentifierChar(statement[i - 1]))) {
            // A word. RETURNING names its result columns by their text, which
            // parameters would change.
            std::size_t end = i;
            while (end < statement.size() && isIdentifierChar(statement[end])) ++end;
            const std::string_view word = statement.substr(i, end - i);
            if (text::equalsNoCase(word, "returning")) return false;
            shape.append(word);
            i = end;
        } else {
            // Any other character, a two-byte one whole, is copied as it is.
            const std::size_t len = charLengthAt(statement, i);
            shape.append(statement.substr(i, len));
            i += len;
        }
    }
    // With no literal there is nothing to bind, so the statement is not treated as parameterised.
    return !values.empty();
}

int bindText(sqlite3_stmt* stmt, int index, const std::optional<std::string>& value) {
    if (!value) return sqlite3_bind_null(stmt, index);
    if (std::optional<std::string> utf8 = exactUtf8(*value)) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, needed since utf8 is destroyed on return.
        return sqlite3_bind_text64(stmt, index, utf8->data(), utf8->size(), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    // Bytes that do not round-trip go as a blob, and readInto's BLOB path returns them unchanged.
    return sqlite3_bind_blob64(stmt, index, value->data(), value->size(), SQLITE_TRANSIENT);
}

// A hit returns the slot's converted text. A miss overwrites slots in turn (0, 1, 2, 3, 0 ...), so
// the returned view points into a slot that the fourth miss after it overwrites.
std::string_view ColumnReader::convert(std::string_view utf8) {
    for (const Entry& e : cache_) {
        if (!e.utf8.empty() && e.utf8 == utf8) return e.cp936;
    }
    Entry& e = cache_[next_];
    next_ = (next_ + 1) % cache_.size();
    e.utf8.assign(utf8);
    e.cp936 = fromSqliteText(utf8);
    return e.cp936;
}

void ColumnReader::readInto(sqlite3_stmt* stmt, int column, ResultSet& result) {
    // The storage class picks the path: NULL, a BLOB's bytes as they are, or the column's text
    // form.
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_NULL) {
        result.appendNull();
        return;
    }
    if (type == SQLITE_BLOB) {
        const void* bytes = sqlite3_column_blob(stmt, column);
        const int size = sqlite3_column_bytes(stmt, column);
        result.appendText(std::string_view(static_cast<const char*>(bytes), size));
        return;
    }
    // For integers and reals SQLite gives their decimal text here; a null pointer becomes an empty
    // view.
    const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    const std::string_view utf8(chars ? chars : "", sqlite3_column_bytes(stmt, column));
    // ASCII text is appended directly; only other text goes through the cache.
    result.appendText(text::isAscii(utf8) ? utf8 : convert(utf8));
}

}  // namespace data::sqlite::detail
