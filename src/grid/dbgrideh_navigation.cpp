// Moving the current cell for the keys and the mouse: to a record, by a page,
// up and down past the blank record, to a column; and keeping it in view.
#include <algorithm>

#include "grid/dbgrideh.h"

namespace grid {

void TDBGridEh::moveToRecNo(int recNo) {
    if (!dataOpen() || query_->recordCount() == 0) return;
    recNo = std::clamp(recNo, 1, query_->recordCount());
    if (recNo != query_->recNo() || query_->state() == data::DataSetState::Insert) {
        query_->setRecNo(recNo);  // cancels a blank record first
    }
}

void TDBGridEh::moveBy(int rows) {
    if (!dataOpen()) return;
    if (query_->state() == data::DataSetState::Insert) query_->cancel();
    layout_.setTopRow(layout_.topRow() + rows);
    moveToRecNo(query_->recNo() + rows);
    ensureCurrentVisible();
}

void TDBGridEh::moveUp() {
    if (query_->state() == data::DataSetState::Insert) {
        const bool appended = query_->blankRow() == query_->recordCount() + 1;
        query_->cancel();
        if (!appended) moveToRecNo(query_->recNo() - 1);
        return;
    }
    moveToRecNo(query_->recNo() - 1);
}

void TDBGridEh::moveDown() {
    if (query_->state() == data::DataSetState::Insert) {
        const bool appended = query_->blankRow() == query_->recordCount() + 1;
        if (!appended) query_->cancel();
        return;
    }
    if (query_->recNo() >= query_->recordCount()) {
        if (canEditRecords()) query_->appendBlank();
        return;
    }
    moveToRecNo(query_->recNo() + 1);
}

void TDBGridEh::setCurrentColumn(int column) {
    if (columns_.empty()) return;
    column = std::clamp(column, 0, columnCount() - 1);
    if (column != currentCol_) closeEditor();
    currentCol_ = column;
    ensureCurrentVisible();
}

void TDBGridEh::ensureCurrentVisible() {
    const int row = currentDisplayRow();
    if (row > 0) layout_.scrollToShow(row);
    if (!columns_.empty()) layout_.scrollToShowColumn(currentCol_);
    updateScrollBars();
    viewport()->update();
}

}  // namespace grid
