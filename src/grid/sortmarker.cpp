/*
 * Implements the marker rules as plain functions of their arguments: the first marker from a field
 * type, whether a type can be sorted, and the click cycle.
 */
#include "grid/sortmarker.h"

#include "text/text.h"

namespace grid {

TSortMarkerEh firstSortMarker(std::optional<data::FieldType> fieldType) {
    if (!fieldType) return TSortMarkerEh::smDownEh;
    const data::FieldType t = *fieldType;
    if (data::isStringType(t) || t == data::FieldType::Memo || t == data::FieldType::FmtMemo)
        return TSortMarkerEh::smUpEh;
    return TSortMarkerEh::smDownEh;
}

bool sortableField(std::optional<data::FieldType> fieldType) {
    return !fieldType || data::isComparable(*fieldType);
}

// With first = smUpEh, plain clicks go none, up, down, up and so on; Ctrl+clicks go none, up,
// down, none. Ctrl gives none only from the marker opposite `first`.
TSortMarkerEh advancedSortMarker(TSortMarkerEh current, TSortMarkerEh first, bool ctrl) {
    switch (current) {
        case TSortMarkerEh::smNoneEh:
            return first;
        case TSortMarkerEh::smDownEh:
            return ctrl && first == TSortMarkerEh::smUpEh ? TSortMarkerEh::smNoneEh
                                                          : TSortMarkerEh::smUpEh;
        case TSortMarkerEh::smUpEh:
            return ctrl && first == TSortMarkerEh::smDownEh ? TSortMarkerEh::smNoneEh
                                                            : TSortMarkerEh::smDownEh;
    }
    // Reached only for a value outside the three enumerators, because the switch returns for each
    // of them.
    return TSortMarkerEh::smNoneEh;
}

ColumnNotSortable::ColumnNotSortable() : std::runtime_error(text::cp("该栏位不可以排序")) {}

}  // namespace grid
