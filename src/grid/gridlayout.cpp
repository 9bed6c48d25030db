/*
 * Computes the grid's geometry from the state held in GridLayout: indicator width, title and row
 * heights, data column widths, viewport size, display row count and scroll position. Every row has
 * the same height, so row positions come from division. Column positions come from walking widths_
 * from leftCol_ and adding up widths. setColumnWidths and setDisplayRowCount re-clamp the scroll
 * position, but setViewportSize, setIndicatorWidth and setRowHeights do not, so callers re-apply
 * setTopRow and setLeftColumn after those. hitTest is built on rowsBottom and cellRect, and the
 * scroll helpers on fullyVisibleRows and maxLeftColumn.
 */
#include "grid/gridlayout.h"

#include <algorithm>

namespace grid {

// Counts digits by dividing by ten while the value is at least 10, so 12345 gives 5, and 0 or a
// negative count gives 1.
int recordNumberDigits(long long recordCount) {
    int digits = 1;
    for (long long n = recordCount; n >= 10; n /= 10) ++digits;
    return std::min(digits, 102);
}

// Example: zeroes 7 pixels wide give max(9, 11) = 11, so the width is 22, the default
// indicatorWidth_; zeroes 20 pixels wide give 11 + 22 = 33.
int indicatorWidthFor(int zeroesWidth) {
    return 11 + std::max(zeroesWidth + 2, 11);
}

void GridLayout::setColumnWidths(std::vector<int> widths) {
    widths_ = std::move(widths);
    setLeftColumn(leftCol_);
}

// Both heights are kept at 1 or more because fullyVisibleRows, lastShownRow, hitTest and
// nearestDataCell divide by rowHeight_.
void GridLayout::setRowHeights(int titleHeight, int rowHeight) {
    titleHeight_ = std::max(titleHeight, 1);
    rowHeight_ = std::max(rowHeight, 1);
}

void GridLayout::setDisplayRowCount(int rows) {
    rows_ = std::max(rows, 1);
    setTopRow(topRow_);
}

void GridLayout::setTopRow(int row) {
    topRow_ = std::clamp(row, 1, maxTopRow());
}

// Example: with 100 rows and 20 fully visible this gives 81, so the last page ends on row 100;
// when every row fits, it stays 1.
int GridLayout::maxTopRow() const {
    return std::max(1, rows_ - fullyVisibleRows() + 1);
}

void GridLayout::setLeftColumn(int column) {
    leftCol_ = std::clamp(column, 0, maxLeftColumn());
}

// Walks back from the last column, adding widths while they still fit in the room right of the
// indicator column. Example: room 300 and widths 100, 150, 120 give used 120, then 270, and then
// 370 no longer fits, so the result is 1. Hidden columns have width 0 and always fit.
int GridLayout::maxLeftColumn() const {
    const int n = static_cast<int>(widths_.size());
    const int room = viewport_.width() - indicatorWidth_;
    int used = 0;
    int c = n;
    while (c > 0 && used + widths_[c - 1] <= room) used += widths_[--c];
    // When not even the last column fits, it may still be scrolled to.
    return std::clamp(c, 0, std::max(n - 1, 0));
}

// Integer division counts only rows that fit whole, and a viewport no taller than the title row
// still reports 1.
int GridLayout::fullyVisibleRows() const {
    return std::max(1, (viewport_.height() - titleHeight_) / rowHeight_);
}

int GridLayout::lastShownRow() const {
    const int room = std::max(0, viewport_.height() - titleHeight_);
    // Rounds up so that a partly shown bottom row counts. Example: 50 pixels of room with row
    // height 17 gives (50 + 16) / 17 = 3 rows, capped at rows_.
    const int shown = std::max(1, (room + rowHeight_ - 1) / rowHeight_);
    return std::min(rows_, topRow_ + shown - 1);
}

int GridLayout::rowsBottom() const {
    return titleHeight_ + (lastShownRow() - topRow_ + 1) * rowHeight_;
}

int GridLayout::columnLeft(int column) const {
    // Columns right of the viewport still get an x here, and that x may lie beyond the viewport's
    // width.
    if (column < leftCol_ || column >= static_cast<int>(widths_.size())) return -1;
    int x = indicatorWidth_;
    for (int c = leftCol_; c < column; ++c) x += widths_[c];
    return x;
}

int GridLayout::columnsRight() const {
    int x = indicatorWidth_;
    for (int c = leftCol_; c < static_cast<int>(widths_.size()); ++c) x += widths_[c];
    return x;
}

// Hidden columns are stepped over, and the walk stops at the viewport's right edge, so a column
// that starts off-screen is never returned.
int GridLayout::columnAtX(int x) const {
    if (x < indicatorWidth_) return -1;
    int left = indicatorWidth_;
    for (int c = leftCol_; c < static_cast<int>(widths_.size()); ++c) {
        if (left >= viewport_.width()) break;
        if (widths_[c] > 0 && x < left + widths_[c]) return c;
        left += widths_[c];
    }
    return -1;
}

int GridLayout::lastShownColumn() const {
    int last = -1;
    int left = indicatorWidth_;
    for (int c = leftCol_; c < static_cast<int>(widths_.size()) && left < viewport_.width(); ++c) {
        if (widths_[c] > 0) last = c;
        left += widths_[c];
    }
    return last;
}

int GridLayout::sizingColumnAt(QPoint point) const {
    if (point.y() < 0 || point.y() >= titleHeight_ || point.x() < indicatorWidth_) return -1;
    int found = -1;
    int boundary = indicatorWidth_;
    for (int c = leftCol_; c < static_cast<int>(widths_.size()); ++c) {
        if (boundary >= viewport_.width()) break;
        // A hidden column adds no boundary of its own, so the zone next to it belongs to the
        // visible column on its left.
        if (widths_[c] <= 0) continue;
        boundary += widths_[c];
        if (point.x() >= boundary - kSizingZoneLeft && point.x() <= boundary + kSizingZoneRight)
            found = c;
    }
    return found;
}

// An empty QRect means the cell is scrolled out, hidden or out of range. A partly shown cell is
// not clipped to the viewport.
QRect GridLayout::cellRect(int gridCol, int gridRow) const {
    int x = 0;
    int w = indicatorWidth_;
    if (gridCol >= 1) {
        x = columnLeft(gridCol - 1);
        if (x < 0) return {};
        w = widths_[gridCol - 1];
    } else if (gridCol < 0) {
        return {};
    }
    int y = 0;
    int h = titleHeight_;
    if (gridRow >= 1) {
        if (gridRow < topRow_ || gridRow > lastShownRow()) return {};
        y = titleHeight_ + (gridRow - topRow_) * rowHeight_;
        h = rowHeight_;
    } else if (gridRow < 0) {
        return {};
    }
    if (w <= 0) return {};
    return QRect(x, y, w, h);
}

// The column and the row are resolved separately. A point in the viewport but right of the last
// column or below the last row gets area Empty; a point outside the viewport keeps area None.
GridHit GridLayout::hitTest(QPoint point) const {
    GridHit hit;
    const int x = point.x();
    const int y = point.y();
    if (x < 0 || y < 0 || x >= viewport_.width() || y >= viewport_.height()) return hit;
    if (x < indicatorWidth_) {
        hit.gridCol = 0;
    } else {
        int left = indicatorWidth_;
        for (int c = leftCol_; c < static_cast<int>(widths_.size()); ++c) {
            if (widths_[c] > 0 && x < left + widths_[c]) {
                hit.gridCol = c + 1;
                hit.column = c;
                break;
            }
            left += widths_[c];
        }
    }
    if (y < titleHeight_) {
        hit.gridRow = 0;
    } else if (y < rowsBottom()) {
        hit.gridRow = topRow_ + (y - titleHeight_) / rowHeight_;
        hit.displayRow = hit.gridRow;
    }
    if (hit.gridCol < 0 || hit.gridRow < 0) {
        hit.area = HitArea::Empty;
        return hit;
    }
    hit.rect = cellRect(hit.gridCol, hit.gridRow);
    if (hit.gridRow == 0) {
        hit.area = hit.gridCol == 0 ? HitArea::Corner : HitArea::Title;
        if (hit.area == HitArea::Title) {
            const int zone = std::min(kColumnSelectZone, hit.rect.height());
            // The strip is the lowest zone pixels of the title cell. Example: with a 17-pixel
            // title row at y 0, rect.bottom() is 16, so y 10 to 16 are in the strip.
            hit.columnSelectZone = y >= hit.rect.bottom() + 1 - zone;
        }
    } else {
        hit.area = hit.gridCol == 0 ? HitArea::Indicator : HitArea::Data;
    }
    return hit;
}

// Unlike hitTest, this gives a cell for points outside the data area. Left of the data it gives
// leftCol_, right of the last column that column, above the rows topRow_, and below them
// lastShownRow. The column is -1 only when there are no columns.
std::pair<int, int> GridLayout::nearestDataCell(QPoint point) const {
    const int n = static_cast<int>(widths_.size());
    int column = n > 0 ? leftCol_ : -1;
    if (point.x() >= indicatorWidth_) {
        int left = indicatorWidth_;
        for (int c = leftCol_; c < n; ++c) {
            column = c;
            if (point.x() < left + widths_[c]) break;
            left += widths_[c];
        }
    }
    int row = topRow_;
    if (point.y() >= titleHeight_) {
        row = std::min(lastShownRow(), topRow_ + (point.y() - titleHeight_) / rowHeight_);
    }
    return {column, row};
}

void GridLayout::scrollToShow(int row) {
    // Example: with 20 rows fully visible and topRow_ 1, showing row 30 sets the top row to 30 -
    // 20 + 1 = 11.
    row = std::clamp(row, 1, rows_);
    if (row < topRow_) {
        setTopRow(row);
    } else if (row >= topRow_ + fullyVisibleRows()) {
        setTopRow(row - fullyVisibleRows() + 1);
    }
}

// Sums the widths from leftCol_ through the column, then drops columns from the left until the sum
// fits the room or the column itself is leftmost. A column wider than the room therefore becomes
// the left column, and setLeftColumn then clamps to maxLeftColumn.
void GridLayout::scrollToShowColumn(int column) {
    if (column < leftCol_) {
        setLeftColumn(column);
        return;
    }
    const int room = viewport_.width() - indicatorWidth_;
    int right = 0;
    for (int c = leftCol_; c <= column && c < static_cast<int>(widths_.size()); ++c)
        right += widths_[c];
    int left = leftCol_;
    while (right > room && left < column) right -= widths_[left++];
    setLeftColumn(left);
}

}  // namespace grid
