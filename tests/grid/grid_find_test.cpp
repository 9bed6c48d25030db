// FindTextInGrid: the columns searched, the start, the steps and the wrap in
// each direction, and the grid as it was after a search that found nothing.
#include <QScrollBar>
#include <optional>

#include "gridfixture.h"

namespace gridtest {
namespace {

using grid::FindDirection;
using grid::FindMatching;
using grid::FindOptions;
// A zero options value, used by several cases below, means the opposite of both flags: letter case
// counts and only the current column, or the named field, is searched.
constexpr FindOptions kNoCase = grid::CaseInsensitive;
constexpr FindOptions kAll = grid::AllColumns | grid::CaseInsensitive;
using Row = std::vector<std::optional<std::string>>;

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    // Counting starts when the filter is installed, so paints from before construction are never
    // counted.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    // Returning false lets every event, paints included, still reach the widget; the filter only
    // counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class GridFind : public GridTest {
  protected:
    // Columns: 0 RowNum, 1 ComponentNo, 2 ComponentVer, 3 Station,
    // 4 SuccessName, 5 FilePath.
    void loadRows(const std::vector<Row>& rows) {
        *rows_ = data::ResultSet({"RowNum", "ComponentNo", "ComponentVer", "Station", "SuccessName",
                                  "FilePath", "Success"});
        // Each row gets a trailing Success value "1", a field that no grid column shows. A null
        // entry becomes a null cell, as in record 3's Station.
        for (const Row& row : rows) {
            std::vector<std::optional<std::string_view>> values;
            for (const auto& v : row)
                values.push_back(v ? std::optional<std::string_view>(*v) : std::nullopt);
            values.push_back(std::string_view("1"));
            rows_->appendRow(values);
        }
        // Closing and reopening makes the query read the new rows; the grid then takes the focus
        // so searches act on it.
        query_.close();
        query_.open();
        focusGrid();
    }
    // "abc" sits in ComponentNo of records 1, 3 (as "ABC") and 4 (after two double-byte
    // characters), and in FilePath of records 2 and 5.
    void loadSample() {
        loadRows({
            {"1", "abc", "A", "WS1", "OK", "/p/x.dxf"},
            {"2", "XYZ", "B", "WS2", "NG", "/p/abc.dxf"},
            {"3", "ABC", "A", std::nullopt, "OK", "/p/y.dxf"},
            {"4", text::cp("中文abc"), "C", "WS3", "OK", "/p/z.dxf"},
            {"5", "zzz", "A", "WS1", "OK", "/p/abc"},
        });
    }
    bool find(const std::string& field, const std::string& text, FindOptions options,
              FindDirection direction, FindMatching matching = FindMatching::Anywhere) {
        return grid_->FindTextInGrid(field, text, options, direction, matching);
    }
};

// Columns are 0-based grid columns and record numbers are 1-based.
struct FindCase {
    const char* name;
    int startRecNo, startColumn;
    const char* field;
    std::string text;
    FindOptions options;
    FindDirection direction;
    FindMatching matching;
    int recNo, column;  // recNo 0: nothing found (the start cell stays current)
};

// Trace of "Down skips the current cell": from record 1, column 1, Down tries record 2 ("XYZ"),
// then record 3 ("ABC"), which matches without case. With case, record 3 fails and record 4
// ("中文abc") matches. "all columns: along the record first" goes from 2,1 through columns 2 to 5 of
// record 2 and finds "/p/abc.dxf" at column 5 before reaching record 3.
TEST_F(GridFind, DirectionsScopesAndMatchings) {
    using D = FindDirection;
    const auto any = FindMatching::Anywhere;
    const auto whole = FindMatching::Whole;
    const auto begin = FindMatching::Beginning;
    const FindCase cases[] = {
        {"All starts at the first record", 3, 1, "", "abc", kNoCase, D::All, any, 1, 1},
        {"Down skips the current cell", 1, 1, "", "abc", kNoCase, D::Down, any, 3, 1},
        {"Down with case skips ABC", 1, 1, "", "abc", 0, D::Down, any, 4, 1},
        {"Up wraps to the last record", 1, 1, "", "abc", kNoCase, D::Up, any, 4, 1},
        {"Down comes back to the current cell", 2, 1, "", "xyz", kNoCase, D::Down, any, 2, 1},
        {"Up comes back to the current cell", 2, 1, "", "xyz", kNoCase, D::Up, any, 2, 1},
        {"current column only", 2, 2, "", "abc", kNoCase, D::Down, any, 0, 0},
        {"all columns: along the record first", 2, 1, "", "abc", kAll, D::Down, any, 2, 5},
        {"all columns: Up goes back along the record", 2, 5, "", "abc", kAll, D::Up, any, 1, 1},
        {"all columns: All from the first cell", 4, 3, "", "1", kAll, D::All, any, 1, 0},
        {"all columns: Down wraps to the first cell", 5, 5, "", "1", kAll, D::Down, any, 1, 0},
        {"all columns: Up wraps to the last cell", 1, 0, "", "abc", kAll, D::Up, any, 5, 5},
        {"one field, not the current column", 1, 1, "FilePath", "abc", kNoCase, D::Down, any, 2, 5},
        {"one field, Up wraps", 2, 5, "filepath", "abc", kNoCase, D::Up, any, 5, 5},
        {"a field no column shows", 1, 1, "Success", "1", kNoCase, D::All, any, 0, 0},
        {"a field the result lacks", 1, 1, "Nothing", "1", kNoCase, D::All, any, 0, 0},
        {"whole", 1, 1, "", "abc", kNoCase, D::Down, whole, 3, 1},
        {"whole with case", 1, 1, "", "abc", 0, D::Down, whole, 1, 1},
        {"whole: an empty text finds an empty cell", 1, 0, "", "", kAll, D::All, whole, 3, 3},
        {"beginning", 2, 5, "FilePath", "/P/A", kNoCase, D::Down, begin, 5, 5},
        {"beginning: an empty text stops at the next cell", 1, 1, "", "", 0, D::Down, begin, 2, 1},
        {"anywhere: an empty text never matches", 1, 1, "", "", kAll, D::All, any, 0, 0},
        {"no match", 3, 4, "", "nothing", kAll, D::Down, any, 0, 0},
        // The ends of the rows and of the columns, from both sides.
        {"all columns: Down from the last column to the next record's first", 1, 5, "", "2", kAll,
         D::Down, whole, 2, 0},
        {"all columns: Down from the first column skips it, wraps back", 2, 0, "", "2", kAll,
         D::Down, whole, 2, 0},
        {"all columns: Up from the first column to the previous record's last", 3, 0, "",
         "/p/abc.dxf", kAll, D::Up, whole, 2, 5},
        {"all columns: the last cell of the last record, Down from the first", 1, 0, "", "/p/abc",
         kAll, D::Down, whole, 5, 5},
        {"all columns: the first cell of the first record, Up from the last", 5, 5, "", "1", kAll,
         D::Up, whole, 1, 0},
        {"one column: Down from the last record wraps to the first", 5, 1, "", "abc", kNoCase,
         D::Down, whole, 1, 1},
        {"one column: Up from the first record wraps to the last", 1, 1, "", "zzz", kNoCase, D::Up,
         whole, 5, 1},
        {"the first column as the scope", 1, 3, "RowNum", "5", 0, D::Down, whole, 5, 0},
        {"the last column as the scope", 5, 1, "FilePath", "/p/x.dxf", 0, D::Up, whole, 1, 5},
        {"beginning: one character longer than the cell", 1, 0, "ComponentNo", "zzzz", 0, D::All,
         begin, 0, 0},
        {"whole: one character short of the cell", 1, 0, "ComponentNo", "zz", 0, D::All, whole, 0,
         0},
    };
    loadSample();
    // All cases share one load, but each starts with goTo, so no case depends on where the
    // previous search left the grid.
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        goTo(c.startRecNo, c.startColumn);
        const bool found = find(c.field, c.text, c.options, c.direction, c.matching);
        EXPECT_EQ(found, c.recNo != 0);
        // A failed search must leave both the record and the column at the start cell.
        EXPECT_EQ(query_.recNo(), found ? c.recNo : c.startRecNo);
        EXPECT_EQ(grid_->currentColumn(), found ? c.column : c.startColumn);
    }
}

// The first search runs before any load, on a closed query.
TEST_F(GridFind, NothingToSearch) {
    // Closed, empty, and without a visible column: nothing found, nothing moved.
    EXPECT_FALSE(find("", "a", kAll, FindDirection::All));
    loadRows({});
    EXPECT_FALSE(find("", "", kAll, FindDirection::All, FindMatching::Beginning));
    loadSample();
    goTo(2, 1);
    // With every column hidden, even a named field or an empty Beginning text, which otherwise
    // matches any cell, finds nothing.
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->column(c).visible = false;
    grid_->layoutChanged();
    EXPECT_FALSE(find("", "", kAll, FindDirection::All, FindMatching::Beginning));
    EXPECT_FALSE(find("", "", kNoCase, FindDirection::All, FindMatching::Beginning));
    EXPECT_FALSE(find("FilePath", "", 0, FindDirection::All, FindMatching::Beginning));
    EXPECT_EQ(query_.recNo(), 2);
}

TEST_F(GridFind, HiddenColumnsAndColumnsWithoutAFieldInAllColumns) {
    loadSample();
    // Trace: from 1,0 the search skips record 1's hidden "abc" and finds nothing else in that
    // record. In record 2 it finds "/p/abc.dxf" at column 5.
    grid_->column(1).visible = false;  // ComponentNo
    // The new column becomes column 6 and names a field the result lacks.
    grid_->addColumn("Nothing", "Nothing", grid::TAlignment::taLeftJustify, 40);
    goTo(1, 0);
    // The hidden column is skipped; "abc" is found in the file path of record 2.
    EXPECT_TRUE(find("", "abc", kAll, FindDirection::All));
    EXPECT_EQ(query_.recNo(), 2);
    EXPECT_EQ(grid_->currentColumn(), 5);
    // A column without a field takes part, with an empty text.
    EXPECT_TRUE(find("", "", kAll, FindDirection::All, FindMatching::Whole));
    EXPECT_EQ(query_.recNo(), 1);
    EXPECT_EQ(grid_->currentColumn(), 6);
}

TEST_F(GridFind, AllColumnsSkipFieldsThatCannotBeCompared) {
    loadSample();
    query_.close();
    // The types change while the query is closed, so the reopened query reports them.
    rows_->setFieldType(5, data::FieldType::Blob);      // FilePath
    rows_->setFieldType(1, data::FieldType::WideMemo);  // ComponentNo
    rows_->setFieldType(3, data::FieldType::Date);      // Station: comparable
    query_.open();
    goTo(1, 0);
    // "abc" appears only in the Blob and WideMemo fields, which the all-columns scan skips. "ws3"
    // in the Date-typed Station of record 4 is still compared.
    EXPECT_FALSE(find("", "abc", kAll, FindDirection::All));
    EXPECT_TRUE(find("", "ws3", kAll, FindDirection::All));
    EXPECT_EQ(grid_->currentColumn(), 3);
    // Named, or as the current column, such a field is searched all the same.
    EXPECT_TRUE(find("FilePath", "abc", kNoCase, FindDirection::All));
    EXPECT_EQ(grid_->currentColumn(), 5);
    EXPECT_EQ(query_.recNo(), 2);
    // The previous search left FilePath current on record 2. Down searches it even though it is a
    // Blob and finds "/p/abc" in record 5.
    EXPECT_TRUE(find("", "/p/abc", kNoCase, FindDirection::Down));
    EXPECT_EQ(query_.recNo(), 5);
}

TEST_F(GridFind, FailedSearchKeepsTheRecordAtItsRowInThePage) {
    load(200);
    const int page = grid_->visibleRowCount();
    ASSERT_GT(page, 6);
    goTo(100, 3);
    // A scroll value of 100 - 1 - 4 = 95 puts record 100 on the page's fifth row, which the topRow
    // of 96 confirms.
    grid_->verticalScrollBar()->setValue(100 - 1 - 4);  // record 100 on the page's fifth row
    QApplication::processEvents();
    const int top = grid_->topRow();
    ASSERT_EQ(top, 96);
    // The counter is installed after the scroll has settled, so only paints caused by the searches
    // are counted.
    PaintCounter counter(grid_->viewport());
    for (FindDirection d : {FindDirection::All, FindDirection::Down, FindDirection::Up}) {
        // None of the three directions may move the record, the column or the top row when nothing
        // matches.
        EXPECT_FALSE(find("", "no such text", kAll, d));
        EXPECT_EQ(query_.recNo(), 100);
        EXPECT_EQ(grid_->currentColumn(), 3);
        EXPECT_EQ(grid_->topRow(), top);
    }
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);  // nothing changed, so nothing is repainted

    // A match far below scrolls it into view, with one repaint after the search.
    EXPECT_TRUE(find("", "PN-180.", kAll, FindDirection::Down));
    // The search itself paints nothing; the single repaint comes only when pending events are
    // processed.
    EXPECT_EQ(counter.paints, 0);
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 1);
    EXPECT_EQ(query_.recNo(), 180);
    EXPECT_EQ(grid_->currentColumn(), 5);
    // The found record must lie within the page that now starts at topRow.
    EXPECT_GE(grid_->currentDisplayRow(), grid_->topRow());
    EXPECT_LT(grid_->currentDisplayRow(), grid_->topRow() + page);
}

TEST_F(GridFind, TheBlankRecordGoesAndIsNotComeBackTo) {
    load(5);
    goTo(5, 1);
    key(Qt::Key_Down);  // a blank record after the last
    ASSERT_EQ(query_.state(), data::DataSetState::Insert);
    // The failed search cancels the appended blank record and leaves Insert state. The record
    // count is back to 5, without the blank record.
    EXPECT_FALSE(find("", "nothing", kNoCase, FindDirection::Up));
    EXPECT_EQ(query_.state(), data::DataSetState::Browse);
    EXPECT_EQ(query_.recNo(), 1);  // where an upward search ends
    EXPECT_EQ(query_.recordCount(), 5);

    goTo(3, 1);
    key(Qt::Key_Insert);  // a blank record before record 3
    ASSERT_EQ(query_.state(), data::DataSetState::Insert);
    // Here the blank record stands before record 3, so Down starts after record 3 and the first
    // match is record 4.
    EXPECT_TRUE(find("", "PN-", kNoCase, FindDirection::Down));
    EXPECT_EQ(query_.recNo(), 4);  // the step is taken from the record it stood before
    EXPECT_EQ(query_.state(), data::DataSetState::Browse);
}

}  // namespace
}  // namespace gridtest
