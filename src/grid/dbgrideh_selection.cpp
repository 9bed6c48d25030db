// The selection as the grid shows and changes it: which cells it covers,
// clearing it, spanning a rectangle with Shift, marking every record (Ctrl+A)
// and deleting the marked records (Ctrl+Delete).
#include <QApplication>
#include <QPointer>
#include <algorithm>

#include "data/dberror.h"
#include "grid/dbgrideh.h"
#include "grid/detail/suspenddisplay.h"
#include "platform/messagebox.h"

namespace grid {

using detail::SuspendDisplay;

// Returns early on an empty selection so no repaint is requested.
void TDBGridEh::clearSelection() {
    if (selection_.empty()) return;
    selection_.clear();
    viewport()->update();
}

// `column` is a data column index from 0 and `recNo` a record position from 1; the blank record's
// position 0 is never selected.
bool TDBGridEh::isCellSelected(int column, int recNo) const {
    if (!dataOpen()) return false;
    switch (selection_.kind()) {
        case TGridSelectionTypeEh::gstRecordBookmarks:
            return recNo > 0 && selection_.rows().contains(query_->bookmarkAt(recNo));
        case TGridSelectionTypeEh::gstRectangle: {
            const auto& r = selection_.rect();
            // The rectangle holds bookmarks, so its rows are looked up again on every call and
            // follow their records. If either corner's record is gone (position 0 or less), no
            // cell is selected. Example: anchor at 7 and end at 3 cover positions 3 to 7.
            const int a = query_->positionOf(r.anchor.record);
            const int b = query_->positionOf(r.end.record);
            return recNo > 0 && a > 0 && b > 0 && recNo >= std::min(a, b) &&
                   recNo <= std::max(a, b) && column >= std::min(r.anchor.column, r.end.column) &&
                   column <= std::max(r.anchor.column, r.end.column);
        }
        case TGridSelectionTypeEh::gstColumns:
            return selection_.columns().contains(column);
        case TGridSelectionTypeEh::gstNon:
            break;
    }
    return false;
}

// The anchor is the existing rectangle's, else the current cell before `move` runs. The end is the
// current cell after it.
void TDBGridEh::extendRectangle(const std::function<void()>& move) {
    if (query_->state() == data::DataSetState::Insert) query_->cancel();
    // A blank record is cancelled first; without a bookmark for the current record no rectangle
    // can be kept.
    if (query_->bookmark() == data::kNoBookmark) return;
    const TGridCellEh anchor = selection_.kind() == TGridSelectionTypeEh::gstRectangle
                                   ? selection_.rect().anchor
                                   : TGridCellEh{currentCol_, query_->bookmark()};
    move();
    selection_.setRect(anchor, {currentCol_, query_->bookmark()});
    viewport()->update();
}

// --- Ctrl+A, Ctrl+Delete ---------------------------------------------------------------

void TDBGridEh::selectAllRecords() {
    if (!dataOpen()) return;
    if (query_->state() == data::DataSetState::Insert) query_->cancel();
    // Every record is marked without moving the current record.
    const data::Query& query = *query_;
    // Each position's bookmark is fetched through the callback, so only the selection changes.
    selection_.selectAllRecords(query.recordCount(),
                                [&query](int pos) { return query.bookmarkAt(pos); });
    viewport()->update();
}

void TDBGridEh::deleteRecords() {
    if (!canEditRecords() || query_->recordCount() == 0) return;
    // Only a record-bookmark selection counts. A rectangle or column selection deletes the current
    // record alone.
    const std::size_t marked = selection_.kind() == TGridSelectionTypeEh::gstRecordBookmarks
                                   ? selection_.rows().count()
                                   : 0;
    // The focus widget is remembered so it gets the focus back after the message box.
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    const platform::MessageResult answer = platform::showMessage(
        {"Confirm", marked >= 2 ? "Delete all selected records?" : "Delete record?",
         platform::MessageIcon::Question, platform::MessageButtons::OkCancel,
         platform::MessageResult::Ok});
    if (focusBefore != nullptr) focusBefore->setFocus();
    // Editing is checked again after the box, whatever the answer.
    if (answer != platform::MessageResult::Ok || !canEditRecords()) return;

    std::string failure;
    try {
        if (marked > 0) {
            SuspendDisplay suspend(*this);
            // Every marked record in one pass over the result: one by one,
            // each deletion near the start would shift all the records after it.
            std::vector<data::Bookmark> deleted;
            deleted.reserve(marked);
            // The predicate returns true for each record to delete and collects its bookmark.
            query_->deleteRecords([this, &deleted](data::Bookmark bm) {
                if (!selection_.rows().contains(bm)) return false;
                deleted.push_back(bm);
                return true;
            });
            // The selection is changed only after the pass, so the predicate reads an unchanged
            // selection.
            for (data::Bookmark bm : deleted) selection_.recordDeleted(bm);
        } else if (query_->state() == data::DataSetState::Insert) {
            query_->cancel();
        } else {
            const data::Bookmark bm = query_->bookmark();
            query_->deleteCurrent();
            selection_.recordDeleted(bm);
        }
    } catch (const data::DbError& error) {
        failure = error.message();
    }
    // Runs also when a deletion threw, so the grid shows the data as it now is before the error is
    // reported.
    layoutChanged();
    ensureCurrentVisible();
    if (!failure.empty()) reportError(failure);
}

}  // namespace grid
