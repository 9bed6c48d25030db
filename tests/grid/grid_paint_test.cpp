// Painting, checked on the pixels of the grabbed viewport.
#include <QFontMetrics>
#include <QScrollBar>

#include "grid/gridcolors.h"
#include "gridfixture.h"

using namespace testing_support;

namespace {

using grid::TDBGridEh;

QColor at(const QImage& image, QPoint p) {
    return QColor(image.pixel(p));
}

// The background of a data cell: a pixel inside its focus frame, left of any text.
QColor background(const QImage& image, QRect cell) {
    return at(image, cell.topLeft() + QPoint(1, 1));
}

// Whether a cell holds a pixel of clearly green / red / white text (inside
// the lines and the focus frame).
bool hasText(const QImage& image, QRect cell, QColor color) {
    for (int y = cell.top() + 1; y < cell.bottom() - 1; ++y) {
        for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
            const QColor c(image.pixel(x, y));
            if (color == Qt::white && c == color) return true;
            if (color == kGreen && c.green() > c.red() + 60 && c.green() > c.blue() + 60)
                return true;
            if (color == kRed && c.red() > c.green() + 80 && c.red() > c.blue() + 80) return true;
        }
    }
    return false;
}

class GridPaint : public GridTest {
  protected:
    QColor window() const { return grid_->palette().color(QPalette::Base); }
    QColor highlight() const { return grid_->palette().color(QPalette::Highlight); }
    QColor highlightText() const { return grid_->palette().color(QPalette::HighlightedText); }
};

TEST_F(GridPaint, MetricsOfTheFontAndIndicator) {
    load(9);
    EXPECT_EQ(grid_->layout().rowHeight(), 17);
    EXPECT_EQ(grid_->layout().indicatorWidth(), 22);  // zone of 11 pixels
    load(10000);
    QFont small = TDBGridEh::defaultGridFont();
    small.setPixelSize(9);
    EXPECT_EQ(grid_->layout().indicatorWidth(),
              11 + QFontMetrics(small).horizontalAdvance(QStringLiteral("00000")) + 2);
    EXPECT_EQ(grid_->layout().titleHeight(), 17);
    EXPECT_EQ(grid_->cellRect(1, 1), QRect(grid_->layout().indicatorWidth(), 17, 30, 17));
}

TEST_F(GridPaint, ScrollBarsComeAndGoWithTheRoomTheyNeed) {
    load(100);
    // Too narrow for the columns and too short for the rows: both bars.
    grid_->resize(300, 200);
    QApplication::processEvents();
    EXPECT_TRUE(grid_->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid_->verticalScrollBar()->isVisible());
    // Wide enough for all columns: the horizontal bar goes again.
    grid_->resize(800, 300);
    QApplication::processEvents();
    EXPECT_FALSE(grid_->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(grid_->verticalScrollBar()->isVisible());
    load(3);
    EXPECT_FALSE(grid_->verticalScrollBar()->isVisible());
}

TEST_F(GridPaint, RowColoursHighlightAndHookWithFocus) {
    load(3);  // row 3 failed: red text
    goTo(2, 1);
    focusGrid();
    const QImage image = grab();
    const QColor odd(236, 236, 255);
    const QColor lum = grid::luminateColor(window(), highlight(), true);
    struct Case {
        int row, column;
        QColor background;
        QColor text;  // invalid: neither green nor red shows
    } cases[] = {
        {1, 0, odd, kGreen},           {1, 5, odd, kGreen}, {2, 0, lum, kGreen},
        {2, 1, highlight(), QColor()},  // current cell
        {2, 5, lum, kGreen},           {3, 1, odd, kRed},   {3, 4, odd, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " column " << c.column);
        const QRect cell = grid_->cellRect(c.column + 1, c.row);
        EXPECT_EQ(background(image, cell), c.background);
        EXPECT_EQ(hasText(image, cell, kGreen), c.text == kGreen);
        EXPECT_EQ(hasText(image, cell, kRed), c.text == kRed);
        EXPECT_EQ(hasText(image, cell, Qt::white), !c.text.isValid());  // highlight text
    }
    // The hook ran once for every data cell, on the record of its row.
    EXPECT_EQ(hookCalls_, 3 * 6);
    EXPECT_EQ(hookRecNos_.front(), 1);
    EXPECT_EQ(hookRecNos_.back(), 3);
    using grid::gdCurrent, grid::gdFocused, grid::gdSelected;
    EXPECT_EQ(nonEmptyHookStates(),
              std::vector<grid::TGridDrawState>{gdSelected | gdCurrent | gdFocused});
    // Dotted focus frame on the current cell: its corner pixel inverted.
    const QRect current = grid_->cellRect(2, 2);
    const QColor h = highlight();
    EXPECT_EQ(at(image, current.topLeft()), QColor(255 - h.red(), 255 - h.green(), 255 - h.blue()));
    EXPECT_EQ(at(image, current.topLeft() + QPoint(1, 0)), h);
    // Lines: data lines light grey, fixed lines black.
    EXPECT_EQ(at(image, QPoint(current.right(), current.center().y())), QColor(192, 192, 192));
    EXPECT_EQ(at(image, QPoint(2, grid_->cellRect(0, 1).bottom())), QColor(0, 0, 0));
}

TEST_F(GridPaint, WithoutFocusRowTwoLooksLikeTheOthers) {
    load(3);
    goTo(2, 1);
    focusElsewhere();
    const QImage image = grab();
    for (int column = 0; column < 6; ++column) {
        const QRect cell = grid_->cellRect(column + 1, 2);
        EXPECT_EQ(background(image, cell), window()) << column;
        EXPECT_TRUE(hasText(image, cell, kGreen)) << column;
    }
    EXPECT_EQ(at(image, grid_->cellRect(2, 2).topLeft()), window());  // no frame
    EXPECT_EQ(nonEmptyHookStates(),
              std::vector<grid::TGridDrawState>{grid::gdSelected | grid::gdCurrent});
}

TEST_F(GridPaint, SelectedCellsWithoutFocusAreLuminatedWithShadow) {
    load(4);
    focusGrid();
    key(Qt::Key_A, Qt::ControlModifier);
    focusElsewhere();
    const QImage image = grab();
    const QColor shadow = grid_->palette().color(QPalette::Dark);
    EXPECT_EQ(background(image, grid_->cellRect(3, 1)),
              grid::luminateColor(QColor(236, 236, 255), shadow, false));
    EXPECT_EQ(background(image, grid_->cellRect(3, 2)),
              grid::luminateColor(window(), shadow, false));
}

TEST_F(GridPaint, LongRightAlignedTextKeepsItsEnd) {
    *rows_ = partsRows(1);
    data::ResultSet rs({"RowNum", "FilePath", "Success"});
    const std::string path = "/" + std::string(200000, 'x') + "/end.dxf";
    rs.appendRow({std::string_view("1"), std::string_view(path), std::string_view("1")});
    *rows_ = rs;
    query_.close();
    query_.open();
    focusElsewhere();
    const QImage image = grab();
    const QRect cell = grid_->cellRect(6, 1);
    int rightmost = -1;
    bool atLeftEdge = false;
    for (int y = cell.top() + 1; y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            if (QColor(image.pixel(x, y)).green() > QColor(image.pixel(x, y)).red() + 60) {
                rightmost = std::max(rightmost, x);
                if (x < cell.left() + 3) atLeftEdge = true;
            }
        }
    }
    EXPECT_LE(rightmost, cell.right() - 3);  // ends 3 pixels before the edge...
    EXPECT_GE(rightmost, cell.right() - 5);
    EXPECT_TRUE(atLeftEdge);  // ...and its beginning is cut off, no ellipsis
}

TEST_F(GridPaint, LongCentredTextIsCentredByItsWidth) {
    // Wide letters first, narrow spaces after: the middle by width lies among
    // the letters although the middle by count lies among the spaces.
    data::ResultSet rs({"ComponentNo", "Success"});
    const std::string text = std::string(600, 'W') + std::string(1000, ' ');
    rs.appendRow({std::string_view(text), std::string_view("1")});
    *rows_ = rs;
    query_.close();
    query_.open();
    focusElsewhere();
    const QImage image = grab();
    EXPECT_TRUE(hasText(image, grid_->cellRect(2, 1), kGreen));
}

TEST_F(GridPaint, AHookErrorIsShownOnceAfterThePaintAndTheOtherCellsArePainted) {
    load(3);
    goTo(1, 0);
    // A misspelt field name is an error, not an empty text on every row.
    grid_->setOnGetCellParams([](TDBGridEh& g, const grid::TColumnEh& column, QFont&,
                                 QColor& fontColor, QColor&, grid::TGridDrawState) {
        if (column.fieldName == "Station") {
            fontColor = g.drawingFieldText("Sucess") == "1" ? kGreen : kRed;
        } else {
            fontColor = kGreen;
        }
    });
    focusElsewhere();
    const QImage image = grab();
    EXPECT_TRUE(boxes_.boxes.empty());  // not from inside the paint
    QApplication::processEvents();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Field 'Sucess' not found."});
    EXPECT_TRUE(hasText(image, grid_->cellRect(2, 2), kGreen));
    EXPECT_TRUE(hasText(image, grid_->cellRect(5, 3), kGreen));
    EXPECT_FALSE(hasText(image, grid_->cellRect(4, 2), kRed));  // kept the colour it had
    // The same error again is not shown again...
    grab();
    QApplication::processEvents();
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    // ...until a paint has gone without it.
    grid_->setOnGetCellParams(nullptr);
    grab();
    grid_->setOnGetCellParams(
        [](TDBGridEh&, const grid::TColumnEh&, QFont&, QColor&, QColor&, grid::TGridDrawState) {
            throw std::runtime_error("broken hook");
        });
    grab();
    QApplication::processEvents();
    EXPECT_EQ(boxes_.texts(),
              (std::vector<std::string>{"Field 'Sucess' not found.", "broken hook."}));
}

TEST_F(GridPaint, ClosedEmptyAndBlankRows) {
    // Closed: filled cells, no hook.
    QImage image = grab();
    EXPECT_EQ(hookCalls_, 0);
    EXPECT_EQ(background(image, grid_->cellRect(1, 1)), window());
    // Empty result: one blank row, hooked with no record.
    load(0);
    image = grab();
    EXPECT_EQ(grid_->displayRowCount(), 1);
    EXPECT_EQ(hookCalls_, 6);
    EXPECT_EQ(hookRecNos_, std::vector<int>(6, 0));
    // A blank record inserted before record 2: the even colour (highlighted as
    // the current row), no record number; the records below keep theirs.
    load(3);
    goTo(2, 0);
    key(Qt::Key_Insert);
    ASSERT_EQ(query_.blankRow(), 2);
    image = grab();
    EXPECT_EQ(background(image, grid_->cellRect(2, 2)),
              grid::luminateColor(window(), highlight(), true));
    EXPECT_EQ(background(image, grid_->cellRect(2, 3)), window());               // record 2
    EXPECT_EQ(background(image, grid_->cellRect(2, 4)), QColor(236, 236, 255));  // record 3
    const QRect indicator = grid_->cellRect(0, 2);
    int dark = 0;
    for (int y = indicator.top() + 1; y < indicator.bottom() - 1; ++y) {
        for (int x = indicator.left() + 1; x < indicator.right() - 10; ++x)
            dark += QColor(image.pixel(x, y)).lightness() < 100;
    }
    EXPECT_EQ(dark, 0);  // no record number
}

}  // namespace
