// Searching through the grid for the find dialog: which columns, where to
// start, the walk over the records with one wrap, and the grid put back as it
// was when nothing matches.
#include <algorithm>
#include <vector>

#include "data/fieldtype.h"
#include "grid/dbgrideh.h"
#include "grid/detail/suspenddisplay.h"

namespace grid {
namespace {

// The data columns a search looks at, in display order.
std::vector<int> searchColumns(const TDBGridEh& grid, const std::string& fieldName,
                               FindOptions options) {
    const data::Query& query = *grid.dataSet();
    std::vector<int> columns;
    if (!fieldName.empty()) {
        // A hidden column is never searched: a match would become a current
        // column that cannot be seen.
        const int field = query.fieldIndex(fieldName);
        for (int c = 0; c < grid.columnCount() && field >= 0; ++c) {
            if (grid.column(c).visible && grid.column(c).field == field) {
                columns.push_back(c);
                break;
            }
        }
    } else if (options & AllColumns) {
        for (int c = 0; c < grid.columnCount(); ++c) {
            const TColumnEh& column = grid.column(c);
            if (column.visible &&
                (column.field < 0 || data::isComparable(query.fieldType(column.field))))
                columns.push_back(c);
        }
    } else if (grid.columnCount() > 0 && grid.column(grid.currentColumn()).visible) {
        columns.push_back(grid.currentColumn());
    }
    return columns;
}

}  // namespace

bool TDBGridEh::FindTextInGrid(const std::string& fieldName, const std::string& text,
                               FindOptions options, FindDirection direction,
                               FindMatching matching) {
    if (!dataOpen() || query_->recordCount() == 0) return false;
    const std::vector<int> columns = searchColumns(*this, fieldName, options);
    if (columns.empty()) return false;
    const int lastPos = static_cast<int>(columns.size()) - 1;
    const auto current = std::find(columns.begin(), columns.end(), currentCol_);
    int pos = current == columns.end() ? 0 : static_cast<int>(current - columns.begin());

    const data::Bookmark before = query_->bookmark();
    const int rowInPage = currentDisplayRow() - layout_.topRow();
    detail::SuspendDisplay suspend(*this);
    query_->cancel();  // leaving a blank record discards it, as any move does

    // The walk reads the records by position and moves the data set only to
    // a match: nothing is heard of the records passed over.
    const int records = query_->recordCount();
    const bool up = direction == FindDirection::Up;
    const bool byColumn = (options & AllColumns) != 0;
    int rec = query_->recNo();
    auto step = [&] {
        if (!byColumn) {
            rec += up ? -1 : 1;
        } else if (up && --pos < 0) {
            pos = lastPos;
            --rec;
        } else if (!up && ++pos > lastPos) {
            pos = 0;
            ++rec;
        }
    };
    if (direction == FindDirection::All) {
        rec = 1;
        pos = 0;
    } else {
        step();  // the current cell itself comes last
    }

    // Past either end the walk wraps to the other. The cells form one cycle,
    // so once each has been examined a second round could find nothing new.
    TextMatcher matcher(text, matching, (options & CaseInsensitive) != 0);
    const long long cells = static_cast<long long>(records) * (byColumn ? lastPos + 1 : 1);
    // The grid paints each field's text as it is (no display formats), so
    // the display text and the edit text are the same: UseDisplayText
    // changes nothing here.
    for (long long examined = 0; examined < cells; ++examined) {
        if (rec < 1 || rec > records) {
            rec = up ? records : 1;
            pos = up ? lastPos : 0;
        }
        const TColumnEh& column = columns_[columns[pos]];
        const std::string_view cell =
            column.field >= 0 ? query_->fieldText(rec, column.field) : std::string_view();
        if (matcher.matches(cell)) {
            if (rec != query_->recNo()) {
                closeEditor();  // it showed another cell
                query_->setRecNo(rec);
            }
            setCurrentColumn(columns[pos]);
            return true;
        }
        step();
    }

    // Nothing found: the same record at the same row of the page. A record
    // that is gone (the blank one) leaves the data set where the walk ended.
    const int back = query_->positionOf(before);
    const int row = back > 0 ? back : (up ? 1 : records);
    if (row != query_->recNo()) query_->setRecNo(row);
    const int top = displayRowOfRecNo(back) - rowInPage;
    if (back > 0 && top != layout_.topRow()) {
        layout_.setTopRow(top);
        updateScrollBars();
        viewport()->update();
    }
    return false;
}

}  // namespace grid
