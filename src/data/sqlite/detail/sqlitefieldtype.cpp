/*
 * Gives a SQLite column its FieldType in one of two ways. For a declared type, the text is
 * normalised and looked up in a fixed table, falling back on SQLite's substring affinity rules.
 * When there is no telling declaration, the type comes from a bitmask of the storage classes its
 * values showed.
 */
#include "data/sqlite/detail/sqlitefieldtype.h"

#include <sqlite3.h>

#include <cctype>
#include <string>

namespace data::sqlite::detail {

namespace {

// Cuts at the first '(' so sizes are ignored, upper-cases, and folds each whitespace run to one
// space with none at either end: "  double   precision " becomes "DOUBLE PRECISION".
std::string upperBaseName(std::string_view declared) {
    // "NUMERIC(10, 2)" -> "NUMERIC"; "unsigned big int" -> "UNSIGNED BIG INT"
    const std::size_t paren = declared.find('(');
    if (paren != std::string_view::npos) declared = declared.substr(0, paren);
    std::string name;
    for (char c : declared) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A space follows only a kept character and never doubles, so a leading run adds none.
            if (!name.empty() && name.back() != ' ') name += ' ';
        } else {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // A trailing run leaves a single space, removed here.
    if (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

struct Named {
    std::string_view name;
    FieldType type;
};

// Exact names are tried first so that types the affinity rules would merge or ignore (NCHAR
// against VARCHAR, DATETIME, MONEY) keep a field type of their own.
constexpr Named kNamed[] = {
    {"CHAR", FieldType::FixedChar},
    {"CHARACTER", FieldType::FixedChar},
    {"NCHAR", FieldType::WideString},
    {"NATIVE CHARACTER", FieldType::WideString},
    {"VARCHAR", FieldType::String},
    {"VARYING CHARACTER", FieldType::String},
    {"CHARACTER VARYING", FieldType::String},
    {"NVARCHAR", FieldType::WideString},
    {"TEXT", FieldType::Memo},
    {"CLOB", FieldType::Memo},
    {"NTEXT", FieldType::WideMemo},
    {"TINYINT", FieldType::Word},
    {"SMALLINT", FieldType::SmallInt},
    {"INT2", FieldType::SmallInt},
    {"INT", FieldType::Integer},
    {"INTEGER", FieldType::Integer},
    {"MEDIUMINT", FieldType::Integer},
    {"BIGINT", FieldType::LargeInt},
    {"INT8", FieldType::LargeInt},
    {"UNSIGNED BIG INT", FieldType::LargeInt},
    {"BIT", FieldType::Boolean},
    {"BOOL", FieldType::Boolean},
    {"BOOLEAN", FieldType::Boolean},
    {"REAL", FieldType::Float},
    {"FLOAT", FieldType::Float},
    {"DOUBLE", FieldType::Float},
    {"DOUBLE PRECISION", FieldType::Float},
    {"MONEY", FieldType::Currency},
    {"SMALLMONEY", FieldType::Currency},
    {"DECIMAL", FieldType::BCD},
    {"NUMERIC", FieldType::BCD},
    {"DATE", FieldType::Date},
    {"TIME", FieldType::Time},
    {"DATETIME", FieldType::DateTime},
    {"SMALLDATETIME", FieldType::DateTime},
    {"DATETIME2", FieldType::DateTime},
    {"TIMESTAMP", FieldType::TimeStamp},
    {"BINARY", FieldType::Bytes},
    {"VARBINARY", FieldType::VarBytes},
    {"BLOB", FieldType::Blob},
    {"IMAGE", FieldType::Graphic},
    {"UNIQUEIDENTIFIER", FieldType::Guid},
    {"GUID", FieldType::Guid},
    {"UUID", FieldType::Guid},
};

}  // namespace

std::optional<FieldType> declaredFieldType(std::string_view declared) {
    const std::string name = upperBaseName(declared);
    // An expression column has no declared type; nullopt lets its values decide.
    if (name.empty()) return std::nullopt;
    for (const Named& n : kNamed) {
        if (n.name == name) return n.type;
    }
    // SQLite's affinity rules, in their order.
    auto has = [&name](std::string_view part) { return name.find(part) != std::string::npos; };
    // Order matters as in SQLite: "FLOATING POINT" contains INT and so is Integer, not Float.
    if (has("INT")) return FieldType::Integer;
    if (has("CHAR") || has("CLOB") || has("TEXT")) return FieldType::String;
    if (has("BLOB")) return FieldType::Blob;
    if (has("REAL") || has("FLOA") || has("DOUB")) return FieldType::Float;
    // Anything else, e.g. "NUMBER", has numeric affinity, which names no field type.
    return std::nullopt;
}

FieldType ValueTypes::fieldType() const {
    // One bit per storage class, as add sets them; the NULL bit is masked off below, so NULLs
    // never change the answer.
    const unsigned integer = 1u << SQLITE_INTEGER, real = 1u << SQLITE_FLOAT;
    const unsigned textual = 1u << SQLITE_TEXT, blob = 1u << SQLITE_BLOB;
    const unsigned values = seen_ & (integer | real | textual | blob);
    if (values == integer) return FieldType::LargeInt;
    // Reals alone, or integers and reals together, e.g. {INTEGER, FLOAT}, give Float.
    if (values != 0 && (values & ~(integer | real)) == 0) return FieldType::Float;
    // Texts with or without blobs: {TEXT, BLOB} gives String, while {TEXT, INTEGER} fails the mask
    // and ends as Variant.
    if ((values & textual) && (values & ~(textual | blob)) == 0) return FieldType::String;
    if (values == blob) return FieldType::Blob;
    // Also reached when only NULLs or no rows were seen, since values is then 0.
    return FieldType::Variant;
}

}  // namespace data::sqlite::detail
