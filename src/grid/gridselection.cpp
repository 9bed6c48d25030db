/*
 * Keeps the grid's selection in TDBGridEhSelection as one kind at a time: record marks in a
 * TBookmarkListEh bitmap, a rectangle between two cells, or a sorted TDBGridEhSelectionCols. A
 * change of kind goes through becomes, which empties the selection but keeps both anchors. Clicks,
 * extensions, select-all and deletion end with settle, which turns an empty record or column set
 * into no selection. Shift extensions note which marks they flipped in recordsExtended_ and
 * colsExtended_, so moving back towards the anchor restores those marks. The caller supplies the
 * mapping between bookmarks and positions through the PositionOf and BookmarkAt callbacks.
 */
#include "grid/gridselection.h"

#include <algorithm>

namespace grid {

// --- TBookmarkListEh ----------------------------------------------------------

bool TBookmarkListEh::contains(data::Bookmark bookmark) const {
    // A bookmark is bit bookmark % 64 of word bookmark / 64, so bookmark 130 is bit 2 of word 2. A
    // bookmark beyond the stored words reads as unmarked.
    const std::size_t word = bookmark / 64;
    return word < words_.size() && (words_[word] >> (bookmark % 64) & 1u) != 0;
}

bool TBookmarkListEh::set(data::Bookmark bookmark, bool marked) {
    // kNoBookmark is rejected before it can be used as an index.
    if (bookmark == data::kNoBookmark) return false;
    const std::size_t word = bookmark / 64;
    const std::uint64_t bit = std::uint64_t{1} << (bookmark % 64);
    // The bitmap grows only when marking, and only up to the word that holds the bookmark.
    // Unmarking beyond the stored words returns false without allocating.
    if (word >= words_.size()) {
        if (!marked) return false;
        words_.resize(word + 1, 0);
    }
    if (((words_[word] & bit) != 0) == marked) return false;
    // The check above proved that the bit differs from the wanted state, so the XOR flips exactly
    // that bit and count_ stays exact.
    words_[word] ^= bit;
    marked ? ++count_ : --count_;
    return true;
}

void TBookmarkListEh::clear() {
    words_.clear();
    // Asks for the memory back, so memoryBytes can drop after a large selection is cleared.
    words_.shrink_to_fit();
    count_ = 0;
}

// Masks off the bits at and above `before` within its word, then scans the words downwards and
// takes the highest set bit of the first word that is not zero. Example: with marks 3 and 70,
// previous(70) masks word 1 down to nothing, drops to word 0 and returns 3. The count_ check
// guarantees words_ is not empty when words_.size() - 1 is taken.
data::Bookmark TBookmarkListEh::previous(data::Bookmark before) const {
    if (count_ == 0) return data::kNoBookmark;
    std::size_t word;
    std::uint64_t bits;
    if (before == data::kNoBookmark || before / 64 >= words_.size()) {
        word = words_.size() - 1;
        bits = words_[word];
    } else {
        word = before / 64;
        const unsigned shift = before % 64;
        bits = shift == 0 ? 0 : words_[word] & ((std::uint64_t{1} << shift) - 1);
    }
    for (;;) {
        if (bits != 0) {
            const int high = 63 - __builtin_clzll(bits);
            return static_cast<data::Bookmark>(word * 64 + high);
        }
        if (word == 0) return data::kNoBookmark;
        bits = words_[--word];
    }
}

// --- TDBGridEhSelectionCols ----------------------------------------------------

bool TDBGridEhSelectionCols::contains(int column) const {
    return std::binary_search(columns_.begin(), columns_.end(), column);
}

bool TDBGridEhSelectionCols::set(int column, bool selected) {
    // lower_bound gives the place that keeps columns_ sorted, for both insert and erase.
    auto it = std::lower_bound(columns_.begin(), columns_.end(), column);
    const bool present = it != columns_.end() && *it == column;
    if (present == selected) return false;
    if (selected) {
        columns_.insert(it, column);
    } else {
        columns_.erase(it);
    }
    return true;
}

// --- TDBGridEhSelection --------------------------------------------------------

void TDBGridEhSelection::clear() {
    kind_ = TGridSelectionTypeEh::gstNon;
    rows_.clear();
    cols_.clear();
    rect_ = {};
    recordsExtended_.clear();
    colsExtended_.clear();
}

void TDBGridEhSelection::becomes(TGridSelectionTypeEh kind) {
    // Returns early when the kind does not change, so repeated clicks of one kind add to the
    // selection instead of resetting it.
    if (kind_ == kind) return;
    const data::Bookmark recordAnchor = recordAnchor_;
    const bool recordState = recordAnchorState_;
    const int colAnchor = colAnchor_;
    const bool colState = colAnchorState_;
    clear();
    // The anchors belong to their kind's mouse gestures and survive a switch.
    recordAnchor_ = recordAnchor;
    recordAnchorState_ = recordState;
    colAnchor_ = colAnchor;
    colAnchorState_ = colState;
    kind_ = kind;
}

void TDBGridEhSelection::settle() {
    if ((kind_ == TGridSelectionTypeEh::gstRecordBookmarks && rows_.empty()) ||
        (kind_ == TGridSelectionTypeEh::gstColumns && cols_.empty())) {
        kind_ = TGridSelectionTypeEh::gstNon;
    }
}

bool TDBGridEhSelection::recordMarked(data::Bookmark bookmark) const {
    return kind_ == TGridSelectionTypeEh::gstRecordBookmarks && rows_.contains(bookmark);
}

void TDBGridEhSelection::selectAllRecords(int count, const BookmarkAt& bookmarkAt) {
    becomes(TGridSelectionTypeEh::gstRecordBookmarks);
    // Dropping the extension notes means a later Shift extension cannot undo marks made here.
    recordsExtended_.clear();
    if (count > 0)
        rows_.reserve(bookmarkAt(count) + 1);  // bookmark order: the last is the greatest
    for (int pos = 1; pos <= count; ++pos) rows_.set(bookmarkAt(pos), true);
    settle();
}

void TDBGridEhSelection::clickRecord(data::Bookmark bookmark, bool plain) {
    // A plain click clears before becomes, so marks already made are dropped. A Ctrl click instead
    // toggles against the current mark, and the resulting state is what later Shift extensions
    // spread.
    if (plain) clear();
    becomes(TGridSelectionTypeEh::gstRecordBookmarks);
    const bool state = plain ? true : !rows_.contains(bookmark);
    rows_.set(bookmark, state);
    recordAnchor_ = bookmark;
    recordAnchorState_ = state;
    recordsExtended_.clear();
    settle();
}

// Returns without change when the anchor record is gone, because positionOf then gives 0. Example:
// with anchor 5 marked, going from 5 to 8 marks 6, 7 and 8 and notes each one that changed. Going
// back from 8 to 6 then removes the notes for 8 and 7 and flips those records back. A record that
// was already marked had no note, so it stays marked.
void TDBGridEhSelection::extendRecords(int from, int target, const PositionOf& positionOf,
                                       const BookmarkAt& bookmarkAt) {
    const int anchor = recordAnchor_ == data::kNoBookmark ? 0 : positionOf(recordAnchor_);
    if (anchor == 0 || from <= 0 || target <= 0 || from == target) return;
    becomes(TGridSelectionTypeEh::gstRecordBookmarks);
    const int step = target > from ? 1 : -1;
    // Bookmark order is position order: the bitmaps grow once.
    const data::Bookmark greatest = bookmarkAt(std::max(from, target));
    if (greatest != data::kNoBookmark) {
        rows_.reserve(greatest + 1);
        recordsExtended_.reserve(greatest + 1);
    }
    for (int pos = from; pos != target; pos += step) {
        const bool away = step > 0 ? pos >= anchor : pos <= anchor;
        if (away) {
            const data::Bookmark reached = bookmarkAt(pos + step);
            if (rows_.set(reached, recordAnchorState_)) recordsExtended_.set(reached, true);
        } else {
            const data::Bookmark left = bookmarkAt(pos);
            if (recordsExtended_.set(left, false)) rows_.set(left, !recordAnchorState_);
        }
    }
    settle();
}

// Clears the record from both bitmaps. A rectangle with either corner on this record is dropped,
// and the kind becomes none only if the rectangle was the current selection.
void TDBGridEhSelection::recordDeleted(data::Bookmark bookmark) {
    rows_.set(bookmark, false);
    recordsExtended_.set(bookmark, false);
    if (rect_.anchor.record == bookmark || rect_.end.record == bookmark) {
        if (kind_ == TGridSelectionTypeEh::gstRectangle) kind_ = TGridSelectionTypeEh::gstNon;
        rect_ = {};
    }
    settle();
}

void TDBGridEhSelection::setRect(TGridCellEh anchor, TGridCellEh end) {
    becomes(TGridSelectionTypeEh::gstRectangle);
    rect_ = {anchor, end};
    // A one-cell rectangle stays stored in rect_ while the kind reads as none.
    if (anchor == end) kind_ = TGridSelectionTypeEh::gstNon;
}

void TDBGridEhSelection::clickColumn(int column, bool plain) {
    if (plain) clear();
    becomes(TGridSelectionTypeEh::gstColumns);
    const bool state = plain ? true : !cols_.contains(column);
    cols_.set(column, state);
    colAnchor_ = column;
    colAnchorState_ = state;
    colsExtended_.clear();
    settle();
}

void TDBGridEhSelection::extendColumns(int column) {
    // Without a column anchor, a Shift-click acts as a plain click.
    if (colAnchor_ < 0) {
        clickColumn(column, true);
        return;
    }
    if (kind_ != TGridSelectionTypeEh::gstColumns) {
        // From another kind of selection the range starts afresh at the
        // anchor, which takes its state again.
        becomes(TGridSelectionTypeEh::gstColumns);
        cols_.set(colAnchor_, colAnchorState_);
    }
    // Noted columns that now fall outside the anchor-to-column range return to the opposite of the
    // anchor's state. Every column in the range except the anchor takes the anchor's state and is
    // noted if it changed. Example: with anchor 2 selected, extending to 5 selects 3, 4 and 5;
    // extending back to 3 then unselects 4 and 5.
    const int lo = std::min(colAnchor_, column);
    const int hi = std::max(colAnchor_, column);
    std::vector<int> kept;
    for (int c : colsExtended_) {
        if (c < lo || c > hi) {
            cols_.set(c, !colAnchorState_);
        } else {
            kept.push_back(c);
        }
    }
    colsExtended_ = std::move(kept);
    for (int c = lo; c <= hi; ++c) {
        if (c != colAnchor_ && cols_.set(c, colAnchorState_)) colsExtended_.push_back(c);
    }
    settle();
}

// Example: moving column 1 to 4 sends 2, 3 and 4 to 1, 2 and 3. Moving 4 to 1 sends 1, 2 and 3 to
// 2, 3 and 4. Columns outside the span stay where they are.
int columnAfterMove(int column, int from, int to) {
    if (column == from) return to;
    if (from < to && column > from && column <= to) return column - 1;
    if (to < from && column >= to && column < from) return column + 1;
    return column;
}

void TDBGridEhSelection::columnMoved(int from, int to) {
    // The column set is rebuilt through set, so it is sorted again after the remap. The extension
    // notes, the anchor and the rectangle's columns are remapped in place, and -1 stays -1.
    auto remap = [from, to](int c) { return columnAfterMove(c, from, to); };
    TDBGridEhSelectionCols moved;
    for (int c : cols_.columns()) moved.set(remap(c), true);
    cols_ = moved;
    for (int& c : colsExtended_) c = remap(c);
    if (colAnchor_ >= 0) colAnchor_ = remap(colAnchor_);
    if (rect_.anchor.column >= 0) rect_.anchor.column = remap(rect_.anchor.column);
    if (rect_.end.column >= 0) rect_.end.column = remap(rect_.end.column);
}

// Counts the object itself plus the allocated capacity of both record bitmaps and of the
// selected-column list.
std::size_t TDBGridEhSelection::memoryBytes() const {
    return sizeof(*this) + rows_.memoryBytes() + recordsExtended_.memoryBytes() +
           cols_.columns().capacity() * sizeof(int);
}

}  // namespace grid
