#pragma once
// Sort markers as pure rules: the marker a column takes first, and how a
// click advances it. The grid applies them to its columns.
#include <optional>
#include <stdexcept>

#include "data/fieldtype.h"

namespace grid {

enum class TSortMarkerEh { smNoneEh, smDownEh, smUpEh };

// The marker a column gets when it is marked from smNoneEh: up for text
// (strings and their kin, memos), down for anything else and for a column
// without a field (nullopt).
TSortMarkerEh firstSortMarker(std::optional<data::FieldType> fieldType);

// Whether a column can carry a marker: one without a field, or one whose
// field's type is comparable.
bool sortableField(std::optional<data::FieldType> fieldType);

// The marker after a click on a column that shows `current`. A plain click
// toggles between the triangles, starting from `first`; a Ctrl+click cycles
// first -> opposite -> none.
TSortMarkerEh advancedSortMarker(TSortMarkerEh current, TSortMarkerEh first, bool ctrl);

// A title click on a column that cannot be sorted. what() is the code page 936
// text the user sees.
class ColumnNotSortable : public std::runtime_error {
  public:
    ColumnNotSortable();
};

}  // namespace grid
