#pragma once
// The grid's selection: one kind at a time (marked records, a rectangle of
// cells, whole columns, or none). Widget-free. Records are kept as a bitmap
// indexed by bookmark, so marking a million records costs 125 KB and walking
// them in bookmark order is a scan of words.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "data/query.h"

namespace grid {

enum class TGridSelectionTypeEh { gstNon, gstRecordBookmarks, gstRectangle, gstColumns };

// A set of record bookmarks without duplicates, in bookmark order.
class TBookmarkListEh {
  public:
    bool contains(data::Bookmark bookmark) const;
    // Marks or unmarks; returns whether anything changed.
    bool set(data::Bookmark bookmark, bool marked);
    void clear();
    // Room for bookmarks below `end` without growing later.
    void reserve(data::Bookmark end) { words_.reserve((std::size_t{end} + 63) / 64); }
    std::size_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // The greatest marked bookmark below `before` (kNoBookmark for none);
    // start with kNoBookmark to get the last one.
    data::Bookmark previous(data::Bookmark before) const;
    std::size_t memoryBytes() const { return words_.capacity() * sizeof(std::uint64_t); }

  private:
    std::vector<std::uint64_t> words_;
    std::size_t count_ = 0;
};

struct TGridCellEh {
    int column = -1;
    data::Bookmark record = data::kNoBookmark;
    bool operator==(const TGridCellEh& o) const { return column == o.column && record == o.record; }
};

// Anchor and end cell; the rectangle spans every column and record between.
struct TDBGridEhSelectionRect {
    TGridCellEh anchor;
    TGridCellEh end;
};

// Columns by display index, in display order.
class TDBGridEhSelectionCols {
  public:
    bool contains(int column) const;
    bool set(int column, bool selected);
    void clear() { columns_.clear(); }
    bool empty() const { return columns_.empty(); }
    const std::vector<int>& columns() const { return columns_; }

  private:
    std::vector<int> columns_;  // sorted
};

// Where a column at display index `column` stands after the column at
// `from` moved to `to` (the columns between shift one place towards `from`).
int columnAfterMove(int column, int from, int to);

class TDBGridEhSelection {
  public:
    // Resolves bookmarks to 1-based positions (0 = gone) and back.
    using PositionOf = std::function<int(data::Bookmark)>;
    using BookmarkAt = std::function<data::Bookmark(int)>;

    TGridSelectionTypeEh kind() const { return kind_; }
    bool empty() const { return kind_ == TGridSelectionTypeEh::gstNon; }
    // No selection; the anchors stay, the extension bookkeeping is dropped.
    void clear();

    // --- records ---
    const TBookmarkListEh& rows() const { return rows_; }
    bool recordMarked(data::Bookmark bookmark) const;
    // Marks every record at positions 1..count (Ctrl+A).
    void selectAllRecords(int count, const BookmarkAt& bookmarkAt);
    // A click without Shift in the indicator column: `plain` clears first and
    // marks, otherwise the mark toggles. The record becomes the anchor.
    void clickRecord(data::Bookmark bookmark, bool plain);
    // Shift extension: the current record steps from position `from` to
    // `target` one record at a time. A record reached moving away from the
    // anchor takes the anchor's state; a record left moving back towards the
    // anchor gets back the state it had before the extension changed it.
    // Nothing happens without an anchor in the result.
    void extendRecords(int from, int target, const PositionOf& positionOf,
                       const BookmarkAt& bookmarkAt);
    data::Bookmark recordAnchor() const { return recordAnchor_; }
    // Forgets the mark of a record that left the result.
    void recordDeleted(data::Bookmark bookmark);

    // --- rectangle ---
    const TDBGridEhSelectionRect& rect() const { return rect_; }
    // Sets the rectangle; anchor == end counts as no selection.
    void setRect(TGridCellEh anchor, TGridCellEh end);

    // --- columns ---
    const TDBGridEhSelectionCols& columns() const { return cols_; }
    // Click without modifiers (`plain`: only this column) or with Ctrl (toggle).
    void clickColumn(int column, bool plain);
    // Shift extension over the columns from the anchor to `column`.
    void extendColumns(int column);
    // Keeps the column selection on its columns when one moves from `from` to `to`.
    void columnMoved(int from, int to);

    std::size_t memoryBytes() const;

  private:
    void becomes(TGridSelectionTypeEh kind);
    void settle();  // an empty record or column selection is no selection

    TGridSelectionTypeEh kind_ = TGridSelectionTypeEh::gstNon;
    TBookmarkListEh rows_;
    data::Bookmark recordAnchor_ = data::kNoBookmark;
    bool recordAnchorState_ = true;
    TBookmarkListEh recordsExtended_;  // flipped by the extension under way
    TDBGridEhSelectionRect rect_;
    TDBGridEhSelectionCols cols_;
    int colAnchor_ = -1;
    bool colAnchorState_ = true;
    std::vector<int> colsExtended_;  // flipped by the last extension
};

}  // namespace grid
