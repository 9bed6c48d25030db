/*
 * Classifies field types for the grid: which can be compared as text, and which count as strings.
 */
#include "data/fieldtype.h"

namespace data {

bool isComparable(FieldType type) {
    // Every enumerator has a case, so adding one to FieldType without sorting it here shows up as
    // an unhandled case.
    switch (type) {
        case FieldType::String:
        case FieldType::FixedChar:
        case FieldType::WideString:
        case FieldType::Memo:
        case FieldType::FmtMemo:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::LargeInt:
        case FieldType::AutoInc:
        case FieldType::Boolean:
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
        case FieldType::FMTBcd:
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
        case FieldType::TimeStamp:
        case FieldType::Variant:
        case FieldType::Guid:
        case FieldType::ADT:
            return true;
        // Unknown and the binary, picture and wide-memo types fall here.
        case FieldType::Unknown:
        case FieldType::WideMemo:
        case FieldType::Bytes:
        case FieldType::VarBytes:
        case FieldType::Blob:
        case FieldType::Graphic:
            return false;
    }
    // Reached only by a value outside the enumeration, which is treated as not comparable.
    return false;
}

bool isStringType(FieldType type) {
    // Guid counts as a string, while Memo, FmtMemo and WideMemo do not.
    return type == FieldType::String || type == FieldType::FixedChar ||
           type == FieldType::WideString || type == FieldType::Guid;
}

}  // namespace data
