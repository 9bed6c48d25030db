#pragma once
// The data type of a result's field, in the terms of the platform's data sets:
// what an engine reports for each column of a result, kept per column.

namespace data {

enum class FieldType {
    Unknown,
    String,      // variable-length text of a given maximum size
    FixedChar,   // fixed-length text
    WideString,  // text in the wide character set
    Memo,        // text without a size limit
    FmtMemo,     // formatted memo
    WideMemo,
    SmallInt,
    Integer,
    Word,      // unsigned 16-bit
    LargeInt,  // 64-bit
    AutoInc,
    Boolean,
    Float,
    Currency,
    BCD,
    FMTBcd,
    Date,
    Time,
    DateTime,
    TimeStamp,
    Bytes,     // fixed-length binary
    VarBytes,  // variable-length binary
    Blob,
    Graphic,  // a picture held as a large object
    Variant,
    Guid,
    ADT,  // a structured (abstract data) type
};

// Whether the grid can compare a field's texts: sort markers and the find
// dialog act only on such fields. Binary data, pictures, wide memos and
// Unknown are not comparable; every text, number, date and time type is.
bool isComparable(FieldType type);

// A string field or one derived from it (fixed, variable and wide strings,
// GUIDs).
bool isStringType(FieldType type);

}  // namespace data
