#pragma once
// Layout of the grid as plain arithmetic: the indicator width rule, row
// heights, which rows and columns are shown, cell rectangles and hit tests.
// Widget-free; the widget feeds it sizes and scroll positions.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace grid {

// Decimal digits of `recordCount` for the record-number zone: at least 1,
// at most 102.
int recordNumberDigits(long long recordCount);
// 11 + the record-number zone, where the zone is `zeroesWidth` (the width of
// the zeroes in the small font) + 2, but at least 11.
int indicatorWidthFor(int zeroesWidth);
// Data row height from the height of "Wg": text + 3 + 1 for the row line.
inline int dataRowHeightFor(int textHeight) {
    return textHeight + 3 + 1;
}
// Title row height from the largest title text height.
inline int titleRowHeightFor(int textHeight) {
    return textHeight + 4;
}
// Height of the column-select zone at the bottom of a title cell.
constexpr int kColumnSelectZone = 7;
// The column-sizing zone around a data column's right boundary in the title
// row: 3 pixels left of it to 4 pixels right (7 div 2 to the left).
constexpr int kSizingZoneLeft = 3;
constexpr int kSizingZoneRight = 4;

enum class HitArea { None, Corner, Title, Indicator, Data, Empty };

struct GridHit {
    HitArea area = HitArea::None;
    int gridCol = -1;               // 0 = indicator column, c = data column c - 1
    int gridRow = -1;               // 0 = title row, r = display row r
    int column = -1;                // data column index; -1 for the indicator column
    int displayRow = 0;             // 1-based display row; 0 in the title row
    bool columnSelectZone = false;  // in the bottom strip of a data title cell
    QRect rect;                     // the cell's rectangle
};

class GridLayout {
  public:
    void setIndicatorWidth(int width) { indicatorWidth_ = width; }
    int indicatorWidth() const { return indicatorWidth_; }
    // Widths of the data columns in display order; 0 for a hidden column.
    void setColumnWidths(std::vector<int> widths);
    void setRowHeights(int titleHeight, int rowHeight);
    int titleHeight() const { return titleHeight_; }
    int rowHeight() const { return rowHeight_; }
    void setViewportSize(QSize size) { viewport_ = size; }
    // Display rows including the blank one; the grid always keeps one row.
    void setDisplayRowCount(int rows);
    int displayRowCount() const { return rows_; }

    // First display row shown (1-based) and first data column shown; clamped.
    void setTopRow(int row);
    int topRow() const { return topRow_; }
    int maxTopRow() const;
    void setLeftColumn(int column);
    int leftColumn() const { return leftCol_; }
    int maxLeftColumn() const;

    // Data rows that fit whole below the title row (at least 1).
    int fullyVisibleRows() const;
    // Last display row with any pixel on screen.
    int lastShownRow() const;
    // y just below the last display row shown (the start of the empty area).
    int rowsBottom() const;
    // x of a data column's left edge; -1 when scrolled out of view.
    int columnLeft(int column) const;
    // x just right of the last data column shown.
    int columnsRight() const;
    // Shown data column whose pixels include x; -1 for none (the indicator
    // column, right of the last column, a hidden column).
    int columnAtX(int x) const;
    // Last data column shown, at least partly; -1 when none is.
    int lastShownColumn() const;
    // The data column whose sizing zone holds `point`: in the title row, right
    // of the indicator column, from kSizingZoneLeft pixels left of the
    // column's boundary (the x where the next column starts) to
    // kSizingZoneRight pixels right of it. Where two zones overlap the
    // rightmost column wins. -1 outside every zone.
    int sizingColumnAt(QPoint point) const;

    QRect cellRect(int gridCol, int gridRow) const;
    GridHit hitTest(QPoint point) const;
    // Nearest data cell to a point, for drags beyond the data area:
    // {data column, display row}.
    std::pair<int, int> nearestDataCell(QPoint point) const;
    // Moves the top row as little as possible so `row` is shown whole.
    void scrollToShow(int row);
    // Makes `column` shown (as the left column when it lies left or beyond).
    void scrollToShowColumn(int column);

  private:
    int indicatorWidth_ = 22;
    int titleHeight_ = 17;
    int rowHeight_ = 17;
    std::vector<int> widths_;
    QSize viewport_;
    int rows_ = 1;
    int topRow_ = 1;
    int leftCol_ = 0;
};

}  // namespace grid
