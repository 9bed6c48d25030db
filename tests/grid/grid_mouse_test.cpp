// The mouse: indicator column, data cells, the column-select strip, cursors.
#include <QLineEdit>

#include "gridfixture.h"

namespace gridtest {
namespace {

using grid::TDBGridEh;
using Kind = grid::TGridSelectionTypeEh;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

class GridMouse : public GridTest {
  protected:
    // The column-select strip at the bottom of a title, and the title's middle.
    QPoint columnZone(int column) const {
        const QRect r = grid_->cellRect(column + 1, 0);
        return QPoint(r.center().x(), r.bottom() - 2);
    }
    QPoint titleMiddle(int column) const {
        const QRect r = grid_->cellRect(column + 1, 0);
        return QPoint(r.center().x(), r.top() + 3);
    }
    void drag(QPoint from, const std::vector<QPoint>& via) {
        QTest::mousePress(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (QPoint p : via) {
            QMouseEvent move(QEvent::MouseMove, p, grid_->viewport()->mapToGlobal(p), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(grid_->viewport(), &move);
        }
        QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, via.back());
    }
    std::vector<int> selectedColumns() const { return grid_->selection().columns().columns(); }
};

TEST_F(GridMouse, IndicatorClicksMarkRecords) {
    load(8);
    struct Step {
        int row;
        Qt::KeyboardModifiers mods;
        std::vector<int> marked;
    } steps[] = {
        {2, Qt::NoModifier, {2}}, {5, kShift, {2, 3, 4, 5}}, {3, kShift, {2, 3}},
        {7, kCtrl, {2, 3, 7}},    {2, kCtrl, {3, 7}},        {4, Qt::NoModifier, {4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.row);
        click(indicatorPoint(s.row), s.mods);
        EXPECT_EQ(markedRecNos(), s.marked);
        EXPECT_EQ(query_.recNo(), s.row);
    }
    // Dragging down the indicator extends from the clicked record.
    drag(indicatorPoint(2), {indicatorPoint(3), indicatorPoint(6)});
    EXPECT_EQ(markedRecNos(), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(query_.recNo(), 6);
    // Keys clear the marks but not the anchor; a Shift+click then steps on
    // from the current record, so the records passed by the keys stay clear.
    click(indicatorPoint(2));
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_TRUE(markedRecNos().empty());
    click(indicatorPoint(6), kShift);
    EXPECT_EQ(markedRecNos(), (std::vector<int>{5, 6}));
    EXPECT_EQ(query_.recNo(), 6);
}

TEST_F(GridMouse, DataCellsMakeRectangles) {
    load(8);
    goTo(1, 0);
    drag(cellCenter(1, 2), {cellCenter(2, 3), cellCenter(3, 4)});
    EXPECT_EQ(grid_->selection().kind(), Kind::gstRectangle);
    EXPECT_TRUE(grid_->isCellSelected(1, 2));
    EXPECT_TRUE(grid_->isCellSelected(3, 4));
    EXPECT_FALSE(grid_->isCellSelected(4, 4));
    EXPECT_EQ(query_.recNo(), 4);
    EXPECT_EQ(grid_->currentColumn(), 3);
    // Right press inside the selection keeps it, outside clears it.
    click(cellCenter(2, 3), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(grid_->selection().kind(), Kind::gstRectangle);
    EXPECT_EQ(query_.recNo(), 3);
    click(cellCenter(5, 6), Qt::NoModifier, Qt::RightButton);
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_EQ(query_.recNo(), 6);
    // Shift+click: from the cell current before.
    click(cellCenter(0, 5), kShift);
    EXPECT_TRUE(grid_->isCellSelected(5, 6));
    EXPECT_TRUE(grid_->isCellSelected(0, 5));
    EXPECT_FALSE(grid_->isCellSelected(0, 4));
    // A plain press clears it and moves there.
    click(cellCenter(2, 1));
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_EQ(query_.recNo(), 1);
    // A click on the cell that is already current opens the editor.
    EXPECT_FALSE(grid_->editorOpen());
    click(cellCenter(2, 1));
    EXPECT_TRUE(grid_->editorOpen());
}

TEST_F(GridMouse, ColumnStripSelectsColumns) {
    load(3);
    EXPECT_EQ(grid_->cursorAt(columnZone(1)), TDBGridEh::GridCursor::SelectColumn);
    EXPECT_EQ(grid_->cursorAt(titleMiddle(1)), TDBGridEh::GridCursor::Normal);
    EXPECT_EQ(grid_->cursorAt(indicatorPoint(2)), TDBGridEh::GridCursor::SelectRecords);
    EXPECT_EQ(grid_->cursorAt(cellCenter(1, 2)), TDBGridEh::GridCursor::Normal);

    drag(columnZone(1), {columnZone(2), columnZone(3)});
    EXPECT_EQ(selectedColumns(), (std::vector<int>{1, 2, 3}));
    click(titleMiddle(2));  // a title click outside the strip selects nothing
    EXPECT_EQ(selectedColumns(), (std::vector<int>{1, 2, 3}));
    struct Step {
        int column;
        Qt::KeyboardModifiers mods;
        std::vector<int> selected;
    } steps[] = {
        {4, Qt::NoModifier, {4}}, {1, kShift, {1, 2, 3, 4}},    {3, kShift, {3, 4}},
        {0, kCtrl, {0, 3, 4}},    {2, kShift, {0, 1, 2, 3, 4}}, {0, kCtrl, {1, 2, 3, 4}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.column);
        click(columnZone(s.column), s.mods);
        EXPECT_EQ(selectedColumns(), s.selected);
    }
    EXPECT_TRUE(grid_->isCellSelected(2, 3));
    EXPECT_FALSE(grid_->isCellSelected(5, 3));
}

TEST_F(GridMouse, ShiftClickOnAColumnAfterARecordSelectionStartsAtTheAnchor) {
    load(5);
    click(columnZone(1));
    click(indicatorPoint(2));  // the records take over the selection
    click(columnZone(3), kShift);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{1, 2, 3}));
    key(Qt::Key_Escape);  // cleared: the anchor stays, and starts the range again
    click(columnZone(0), kShift);
    EXPECT_EQ(selectedColumns(), (std::vector<int>{0, 1}));
}

// One rule everywhere in the grid: the second press of a double click is
// only the grid's double click, which does nothing; a double click acts as
// its first click. A drag begun on that press moves nothing either.
TEST_F(GridMouse, TheSecondPressOfADoubleClickIsNoPressAnywhere) {
    load(8);
    // Through the window, as the window system delivers it: press, release,
    // the second press as a double click, release.
    auto doubleClick = [&](QPoint at, Qt::KeyboardModifiers mods) {
        QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, mods,
                           grid_->viewport()->mapTo(&window_, at));
    };
    goTo(1, 0);
    doubleClick(columnZone(2), kCtrl);
    EXPECT_EQ(selectedColumns(), std::vector<int>{2});
    doubleClick(indicatorPoint(3), kCtrl);
    EXPECT_EQ(markedRecNos(), std::vector<int>{3});
    doubleClick(indicatorPoint(5), kShift);
    EXPECT_EQ(markedRecNos(), (std::vector<int>{3, 4, 5}));
    // On a cell that was not current: it becomes current, and the second
    // press is no click on the current cell, so no editor opens.
    doubleClick(cellCenter(2, 6), Qt::NoModifier);
    EXPECT_EQ(query_.recNo(), 6);
    EXPECT_EQ(grid_->currentColumn(), 2);
    EXPECT_FALSE(grid_->editorOpen());

    // Drags begun on the second press, from a data cell, an indicator cell,
    // the column strip and a column boundary.
    auto dragFromSecondPress = [&](QPoint from, QPoint to) {
        QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent second(QEvent::MouseButtonDblClick, from, grid_->viewport()->mapToGlobal(from),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid_->viewport(), &second);
        QMouseEvent move(QEvent::MouseMove, to, grid_->viewport()->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid_->viewport(), &move);
        QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    };
    dragFromSecondPress(cellCenter(1, 2), cellCenter(3, 4));
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_EQ(query_.recNo(), 2);
    EXPECT_EQ(grid_->currentColumn(), 1);
    dragFromSecondPress(indicatorPoint(2), indicatorPoint(5));
    EXPECT_EQ(markedRecNos(), std::vector<int>{2});
    dragFromSecondPress(columnZone(1), columnZone(3));
    EXPECT_EQ(selectedColumns(), std::vector<int>{1});
    const QRect title = grid_->cellRect(2, 0);
    const QPoint edge(title.right() + 1, title.top() + 3);
    dragFromSecondPress(edge, edge + QPoint(40, 0));
    EXPECT_EQ(grid_->column(1).width, 200);
    EXPECT_EQ(grid_->mouseState(), TDBGridEh::GridMouseState::Normal);
}

TEST_F(GridMouse, ClosedDataSetOnlyTakesTheFocus) {
    focusElsewhere();
    click(indicatorPoint(1));
    click(columnZone(1));
    click(cellCenter(1, 1));
    EXPECT_TRUE(grid_->hasFocus());
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_EQ(grid_->cursorAt(indicatorPoint(1)), TDBGridEh::GridCursor::Normal);
}

}  // namespace
}  // namespace gridtest
