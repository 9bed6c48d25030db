// The key tables: movement, rectangles, the blank record, Esc, the editor.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

#include "gridfixture.h"

using namespace testing_support;

namespace {

using grid::TGridSelectionTypeEh;
using Kind = TGridSelectionTypeEh;
// These modifier shorthands keep the key tables short; Ctrl and Shift are combined with | where
// both are held.
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;

// A key pressed with no modifiers unless mods is given.
struct Press {
    int key;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
};

// Columns run 0 to 5. blankRow is the row of the blank record, or 0 when there is none; n + 1
// means one was appended after the last record.
struct KeyCase {
    const char* name;
    int startRecNo, startColumn;
    std::vector<Press> keys;
    int recNo, column;  // recNo 0: the blank record is current
    Kind kind;
    int blankRow = 0;
};

class GridKeys : public GridTest {};

TEST_F(GridKeys, KeyTable) {
    // The asserts keep the page cases inside the data. Page Down from 1 lands on 1 + page, which
    // is at most n, and Page Up from 20 lands on 20 - page, which is at least 1, because page + 10
    // < 30 means page is at most 19.
    const int n = 30;  // more than a page
    load(n);
    const int page = grid_->visibleRowCount();
    ASSERT_GT(page, 5);
    ASSERT_LT(page + 10, n);
    const KeyCase cases[] = {
        {"Down", 2, 1, {{Qt::Key_Down}}, 3, 1, Kind::gstNon},
        {"Up at the first record", 1, 1, {{Qt::Key_Up}}, 1, 1, Kind::gstNon},
        {"Shift+Down makes a rectangle", 2, 1, {{Qt::Key_Down, kShift}}, 3, 1, Kind::gstRectangle},
        {"Down clears it", 2, 1, {{Qt::Key_Down, kShift}, {Qt::Key_Down}}, 4, 1, Kind::gstNon},
        {"Home keeps it", 2, 3, {{Qt::Key_Down, kShift}, {Qt::Key_Home}}, 3, 0, Kind::gstRectangle},
        {"End keeps it", 2, 3, {{Qt::Key_Down, kShift}, {Qt::Key_End}}, 3, 5, Kind::gstRectangle},
        {"Left clears it", 2, 3, {{Qt::Key_Down, kShift}, {Qt::Key_Left}}, 3, 2, Kind::gstNon},
        {"Shift+Right widens it", 2, 3, {{Qt::Key_Right, kShift}}, 2, 4, Kind::gstRectangle},
        {"Right stays at the last column", 2, 5, {{Qt::Key_Right}}, 2, 5, Kind::gstNon},
        {"Ctrl+Left keeps the rectangle",
         2,
         3,
         {{Qt::Key_Up, kShift}, {Qt::Key_Left, kCtrl}},
         1,
         0,
         Kind::gstRectangle},
        {"Ctrl+Right", 2, 1, {{Qt::Key_Right, kCtrl}}, 2, 5, Kind::gstNon},
        {"Tab", 2, 1, {{Qt::Key_Tab}}, 2, 2, Kind::gstNon},
        {"Tab from the last column", 2, 5, {{Qt::Key_Tab}}, 3, 0, Kind::gstNon},
        {"Shift+Tab from the first column", 2, 0, {{Qt::Key_Backtab, kShift}}, 1, 0, Kind::gstNon},
        {"Shift+Tab sent as Tab with Shift", 2, 3, {{Qt::Key_Tab, kShift}}, 2, 2, Kind::gstNon},
        {"Page Down", 1, 0, {{Qt::Key_PageDown}}, 1 + page, 0, Kind::gstNon},
        {"Page Up", 20, 0, {{Qt::Key_PageUp}}, 20 - page, 0, Kind::gstNon},
        {"Ctrl+End", 2, 1, {{Qt::Key_End, kCtrl}}, n, 1, Kind::gstNon},
        {"Ctrl+Home", 9, 1, {{Qt::Key_Home, kCtrl}}, 1, 1, Kind::gstNon},
        {"Ctrl+Shift+End", 2, 1, {{Qt::Key_End, kCtrl | kShift}}, n, 1, Kind::gstRectangle},
        {"Ctrl+Down: last row shown", 1, 1, {{Qt::Key_Down, kCtrl}}, page, 1, Kind::gstNon},
        {"Ctrl+PageUp: first row shown", 5, 1, {{Qt::Key_PageUp, kCtrl}}, 1, 1, Kind::gstNon},
        {"Ctrl+A", 4, 2, {{Qt::Key_A, kCtrl}}, 4, 2, Kind::gstRecordBookmarks},
        {"Ctrl+Shift+A does nothing", 4, 2, {{Qt::Key_A, kCtrl | kShift}}, 4, 2, Kind::gstNon},
        {"Esc clears any selection",
         4,
         2,
         {{Qt::Key_A, kCtrl}, {Qt::Key_Escape}},
         4,
         2,
         Kind::gstNon},
        {"Up clears marked records", 4, 2, {{Qt::Key_A, kCtrl}, {Qt::Key_Up}}, 3, 2, Kind::gstNon},
        {"Delete and Ctrl+C do nothing",
         4,
         2,
         {{Qt::Key_Delete}, {Qt::Key_C, kCtrl}},
         4,
         2,
         Kind::gstNon},
        // The blank record.
        {"Down on the last record appends", n, 1, {{Qt::Key_Down}}, 0, 1, Kind::gstNon, n + 1},
        {"Down on the appended one does nothing",
         n,
         1,
         {{Qt::Key_Down}, {Qt::Key_Down}},
         0,
         1,
         Kind::gstNon,
         n + 1},
        {"Up cancels the appended one", n, 1, {{Qt::Key_Down}, {Qt::Key_Up}}, n, 1, Kind::gstNon},
        {"Tab from the last cell appends", n, 5, {{Qt::Key_Tab}}, 0, 0, Kind::gstNon, n + 1},
        {"Tab from the blank record's last column",
         n,
         5,
         {{Qt::Key_Tab}, {Qt::Key_End}, {Qt::Key_Tab}},
         0,
         0,
         Kind::gstNon,
         n + 1},
        {"Insert before the current record", 5, 1, {{Qt::Key_Insert}}, 0, 1, Kind::gstNon, 5},
        {"Shift+Insert does nothing", 5, 1, {{Qt::Key_Insert, kShift}}, 5, 1, Kind::gstNon},
        {"Down cancels an inserted one",
         5,
         1,
         {{Qt::Key_Insert}, {Qt::Key_Down}},
         5,
         1,
         Kind::gstNon},
        {"Up leaves it for the record above",
         5,
         1,
         {{Qt::Key_Insert}, {Qt::Key_Up}},
         4,
         1,
         Kind::gstNon},
        {"Esc cancels it", 5, 1, {{Qt::Key_Insert}, {Qt::Key_Escape}}, 5, 1, Kind::gstNon},
        {"Ctrl+Home moves off it",
         5,
         1,
         {{Qt::Key_Insert}, {Qt::Key_Home, kCtrl}},
         1,
         1,
         Kind::gstNon},
    };
    // Each case reloads the n records, so no selection, blank record or editor carries over from
    // the previous case.
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        load(n);
        goTo(c.startRecNo, c.startColumn);
        for (const Press& p : c.keys) key(p.key, p.mods);
        EXPECT_EQ(query_.recNo(), c.recNo);
        EXPECT_EQ(grid_->currentColumn(), c.column);
        EXPECT_EQ(grid_->selection().kind(), c.kind);
        EXPECT_EQ(query_.blankRow(), c.blankRow);
        // The query is in Insert state exactly when a blank record exists.
        EXPECT_EQ(query_.state() == data::DataSetState::Insert, c.blankRow != 0);
        EXPECT_FALSE(grid_->editorOpen());
    }
}

// The anchor is 3,1; two Shift+Down moves reach record 5 and Shift+Right reaches column 2. The
// rectangle is records 3 to 5 by columns 1 and 2, and isCellSelected takes the column first.
TEST_F(GridKeys, RectangleSpansAnchorAndEnd) {
    load(10);
    goTo(3, 1);
    key(Qt::Key_Down, kShift);
    key(Qt::Key_Down, kShift);
    key(Qt::Key_Right, kShift);
    for (int recNo = 1; recNo <= 6; ++recNo) {
        for (int column = 0; column < 6; ++column) {
            const bool inside = recNo >= 3 && recNo <= 5 && column >= 1 && column <= 2;
            EXPECT_EQ(grid_->isCellSelected(column, recNo), inside) << recNo << "," << column;
        }
    }
    // The anchor stays at record 3 and the end moves to record 1 in column 2, so the rectangle
    // becomes records 1 to 3: cell 2,1 is inside and record 4 is not.
    key(Qt::Key_Home, kCtrl | kShift);  // back over the anchor to the first record
    EXPECT_TRUE(grid_->isCellSelected(2, 1));
    EXPECT_FALSE(grid_->isCellSelected(2, 4));
}

TEST_F(GridKeys, ClosedDataSetIgnoresKeys) {
    // Nothing is loaded, so the query stays closed; Ctrl is added only for A and Delete.
    for (int k : {Qt::Key_Down, Qt::Key_Insert, Qt::Key_A, Qt::Key_Delete, Qt::Key_F2}) {
        key(k, k == Qt::Key_A || k == Qt::Key_Delete ? kCtrl : Qt::NoModifier);
    }
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_FALSE(grid_->editorOpen());
    EXPECT_TRUE(boxes_.boxes.empty());
    EXPECT_FALSE(query_.active());
    // Tab and Shift+Tab stay the grid's: they take the focus nowhere.
    focusGrid();
    // Tab, Backtab and Shift+Tab must all leave the focus on the grid.
    for (int k : {Qt::Key_Tab, Qt::Key_Backtab}) {
        key(k);
        EXPECT_TRUE(grid_->hasFocus()) << k;
    }
    key(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(grid_->hasFocus());
}

TEST_F(GridKeys, LeavingTheGridCancelsTheBlankRecordAndKeepsTheSelection) {
    load(5);
    goTo(5, 0);
    key(Qt::Key_Down);
    ASSERT_EQ(query_.blankRow(), 6);
    // Losing the focus cancels the appended blank record and returns to record 5.
    focusElsewhere();
    EXPECT_EQ(query_.blankRow(), 0);
    EXPECT_EQ(query_.recNo(), 5);
    focusGrid();
    key(Qt::Key_A, kCtrl);
    focusElsewhere();
    // The five marked records survive losing the focus.
    EXPECT_EQ(grid_->selection().rows().count(), 5u);
}

TEST_F(GridKeys, ReadOnlyEditorOpensOnlyWithoutSelection) {
    load(5);
    goTo(2, 1);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    key(Qt::Key_C, kCtrl);  // the grid copies nothing
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    // The letter opens the editor on record 2's column 1 but is not written into it; typing in the
    // editor changes nothing either.
    QTest::keyClicks(grid_.get(), "x");  // a letter opens the editor, unchanged
    ASSERT_TRUE(grid_->editorOpen());
    auto* editor = qobject_cast<QLineEdit*>(grid_->editorWidget());
    EXPECT_EQ(editor->text(), QStringLiteral("PN-2"));
    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(editor->text(), QStringLiteral("PN-2"));
    editor->selectAll();
    // Ctrl+C works inside the editor even though the grid's own Ctrl+C copies nothing.
    QTest::keyClick(editor, Qt::Key_C, kCtrl);  // the editor's own copy key
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("PN-2"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(grid_->editorOpen());
    EXPECT_TRUE(grid_->hasFocus());

    // Each way in; each way out.
    struct Case {
        int openKey;
        int closeKey;
        int recNoAfter;
    } cases[] = {{Qt::Key_F2, Qt::Key_Escape, 2},
                 {Qt::Key_Return, Qt::Key_Down, 3},
                 {Qt::Key_F2, Qt::Key_Return, 3}};
    // The record carries over between cases. Escape keeps record 2, Return opens the editor and
    // Down closes it on record 3, and F2 then Return stays on record 3.
    for (const Case& c : cases) {
        key(c.openKey);
        ASSERT_TRUE(grid_->editorOpen());
        QTest::keyClick(grid_->editorWidget(), static_cast<Qt::Key>(c.closeKey));
        EXPECT_FALSE(grid_->editorOpen());
        EXPECT_EQ(query_.recNo(), c.recNoAfter);
    }
    // With a rectangle selected nothing opens.
    key(Qt::Key_Down, kShift);
    QTest::keyClicks(grid_.get(), "x");
    key(Qt::Key_F2);
    EXPECT_FALSE(grid_->editorOpen());
}

}  // namespace
