#pragma once
// The field type of a SQLite result column: from the column's declared type
// when it has one that says something, else from the values it holds.
#include <optional>
#include <string_view>

#include "data/fieldtype.h"

namespace data::sqlite::detail {

// The field type a declared column type names ("VARCHAR(100)" -> String,
// "INTEGER" -> Integer, "DATETIME" -> DateTime, ...), without regard to case.
// Names this table lacks follow SQLite's affinity rules (INT, CHAR/CLOB/TEXT,
// BLOB, REAL/FLOA/DOUB); nullopt when they say nothing (no declared type, or
// numeric affinity by default).
std::optional<FieldType> declaredFieldType(std::string_view declared);

// Collects the storage classes (SQLITE_INTEGER ... SQLITE_NULL) of a column's
// values, then names the field type they fit: LargeInt for integers only,
// Float for numbers with a real among them, String when texts are there
// (a BLOB beside texts is a text whose bytes are kept as they are), Blob for
// BLOBs only, and Variant for a mix of numbers and texts or no value at all.
class ValueTypes {
  public:
    void add(int storageClass) { seen_ |= 1u << storageClass; }
    FieldType fieldType() const;

  private:
    unsigned seen_ = 0;
};

}  // namespace data::sqlite::detail
