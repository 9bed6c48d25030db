/*
 * Checks the arithmetic and geometry of GridLayout. The free functions that size the record-number
 * indicator and data rows are tested first. A fixture with a fixed viewport then checks cell
 * rectangles, hit testing and clamped scrolling. In cellRect, column 0 is the indicator and row 0
 * the title. hitTest and nearestDataCell count data columns from 0 and give -1 for the indicator.
 */
#include "grid/gridlayout.h"

#include <gtest/gtest.h>

namespace grid {
namespace {

TEST(GridLayoutMath, IndicatorWidthRule) {
    struct Case {
        long long records;
        int digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {9999, 4}, {10000, 5}, {1000000, 7}};
    for (const Case& c : cases) EXPECT_EQ(recordNumberDigits(c.records), c.digits) << c.records;
    // A zone narrower than 11 pixels is widened to 11.
    EXPECT_EQ(indicatorWidthFor(5), 22);
    // From 9 up the width is 13 more than the argument (9 gives 22, 10 gives 23, 25 gives 38).
    // Below 9 it stays at 22.
    EXPECT_EQ(indicatorWidthFor(9), 22);
    EXPECT_EQ(indicatorWidthFor(10), 23);
    EXPECT_EQ(indicatorWidthFor(25), 38);
    EXPECT_EQ(dataRowHeightFor(13), 17);
}

class LayoutTest : public ::testing::Test {
  protected:
    LayoutTest() {
        layout.setIndicatorWidth(22);
        layout.setRowHeights(17, 17);
        layout.setColumnWidths({30, 200, 40});
        // The height is 110: a 17-pixel title, five 17-pixel rows (85) and an 8-pixel part row.
        // The width of 200 leaves 178 beside the 22-pixel indicator.
        layout.setViewportSize(QSize(200, 17 + 5 * 17 + 8));  // 5 whole rows and a part
        layout.setDisplayRowCount(100);
    }
    GridLayout layout;
};

TEST_F(LayoutTest, CellsAndHits) {
    EXPECT_EQ(layout.cellRect(0, 0), QRect(0, 0, 22, 17));
    // The left edge is 52, the 22-pixel indicator plus the 30-pixel first data column. The top is
    // 17, just below the title.
    EXPECT_EQ(layout.cellRect(2, 1), QRect(52, 17, 200, 17));
    EXPECT_EQ(layout.fullyVisibleRows(), 5);
    // Row 6 spans y 102 to 110, so only its first 8 pixels show. Row 7 starts at 119, past the
    // viewport, hence the empty rect.
    EXPECT_EQ(layout.lastShownRow(), 6);  // the partly shown row is painted
    EXPECT_TRUE(layout.cellRect(1, 7).isEmpty());

    struct Case {
        QPoint at;
        HitArea area;
        int column, row;
        bool zone;
    } cases[] = {
        {{5, 5}, HitArea::Corner, -1, 0, false}, {{30, 2}, HitArea::Title, 0, 0, false},
        {{30, 10}, HitArea::Title, 0, 0, true},  // lowest 7 pixels of the title
        {{30, 9}, HitArea::Title, 0, 0, false},  {{5, 40}, HitArea::Indicator, -1, 2, false},
        {{60, 17}, HitArea::Data, 1, 1, false},  {{60, 33}, HitArea::Data, 1, 1, false},
        {{60, 34}, HitArea::Data, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        // The title's lowest 7 pixels are y 10 to 16, so y 10 is in the select zone and y 9 is
        // not. Row 1 covers y 17 to 33 and row 2 begins at 34.
        const GridHit hit = layout.hitTest(c.at);
        EXPECT_EQ(hit.area, c.area);
        EXPECT_EQ(hit.column, c.column);
        EXPECT_EQ(hit.displayRow, c.row);
        EXPECT_EQ(hit.columnSelectZone, c.zone);
    }
}

TEST_F(LayoutTest, ScrollingKeepsRowsAndColumnsInRange) {
    layout.scrollToShow(50);
    // Showing row 50 with 5 whole rows makes it the last fully visible row: 46 to 50.
    EXPECT_EQ(layout.topRow(), 46);
    layout.scrollToShow(10);
    EXPECT_EQ(layout.topRow(), 10);
    layout.setTopRow(1000);
    // With 100 rows and 5 per page the top is clamped to 100 - 5 + 1 = 96. Shrinking to 3 rows
    // then pulls it back to 1.
    EXPECT_EQ(layout.topRow(), 96);  // the last page ends on the last row
    layout.setDisplayRowCount(3);
    EXPECT_EQ(layout.topRow(), 1);
    // 178 pixels beside the indicator hold only the last column.
    layout.scrollToShowColumn(2);
    // Columns 1 and 2 together need 240 pixels, more than 178, so column 2 alone is at the left.
    EXPECT_EQ(layout.leftColumn(), 2);
    EXPECT_EQ(layout.columnLeft(2), 22);
    // A column scrolled off to the left reports -1.
    EXPECT_EQ(layout.columnLeft(0), -1);
    layout.scrollToShowColumn(0);
    EXPECT_EQ(layout.leftColumn(), 0);
    // Beyond the data area, drags take the nearest cell.
    EXPECT_EQ(layout.nearestDataCell(QPoint(500, 500)), std::make_pair(2, 3));
    EXPECT_EQ(layout.nearestDataCell(QPoint(-5, -5)), std::make_pair(0, 1));
}

}  // namespace
}  // namespace grid
