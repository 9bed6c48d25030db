// Keyboard commands, moving the current cell, the blank record, Ctrl+A,
// Ctrl+Delete and Esc.
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include "data/dberror.h"
#include "grid/dbgrideh.h"
#include "grid/detail/suspenddisplay.h"
#include "grid/executefinddialog.h"
#include "platform/messagebox.h"

namespace grid {

using detail::SuspendDisplay;

void TDBGridEh::suspendDisplay() {
    if (query_ != nullptr) query_->disableControls();
}

void TDBGridEh::resumeDisplay() {
    if (query_ == nullptr) return;
    const bool before = ownRefresh_;
    ownRefresh_ = true;
    query_->enableControls();
    ownRefresh_ = before;
}

bool TDBGridEh::canEditRecords() const {
    return dataOpen() && query_->canModify();
}

void TDBGridEh::clearSelection() {
    if (selection_.empty()) return;
    selection_.clear();
    viewport()->update();
}

bool TDBGridEh::isCellSelected(int column, int recNo) const {
    if (!dataOpen()) return false;
    switch (selection_.kind()) {
        case TGridSelectionTypeEh::gstRecordBookmarks:
            return recNo > 0 && selection_.rows().contains(query_->bookmarkAt(recNo));
        case TGridSelectionTypeEh::gstRectangle: {
            const auto& r = selection_.rect();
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

// --- moving --------------------------------------------------------------------------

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

void TDBGridEh::extendRectangle(const std::function<void()>& move) {
    if (query_->state() == data::DataSetState::Insert) query_->cancel();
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
    selection_.selectAllRecords(query.recordCount(),
                                [&query](int pos) { return query.bookmarkAt(pos); });
    viewport()->update();
}

void TDBGridEh::deleteRecords() {
    if (!canEditRecords() || query_->recordCount() == 0) return;
    const std::size_t marked = selection_.kind() == TGridSelectionTypeEh::gstRecordBookmarks
                                   ? selection_.rows().count()
                                   : 0;
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    const platform::MessageResult answer = platform::showMessage(
        {"Confirm", marked >= 2 ? "Delete all selected records?" : "Delete record?",
         platform::MessageIcon::Question, platform::MessageButtons::OkCancel,
         platform::MessageResult::Ok});
    if (focusBefore != nullptr) focusBefore->setFocus();
    if (answer != platform::MessageResult::Ok || !canEditRecords()) return;

    std::string failure;
    try {
        if (marked > 0) {
            SuspendDisplay suspend(*this);
            // Every marked record in one pass over the result: one by one,
            // each deletion near the start would shift all the records after it.
            std::vector<data::Bookmark> deleted;
            deleted.reserve(marked);
            query_->deleteRecords([this, &deleted](data::Bookmark bm) {
                if (!selection_.rows().contains(bm)) return false;
                deleted.push_back(bm);
                return true;
            });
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
    layoutChanged();
    ensureCurrentVisible();
    if (!failure.empty()) reportError(failure);
}

// --- Esc --------------------------------------------------------------------------------

void TDBGridEh::pressEscape() {
    if (dataOpen() && query_->state() == data::DataSetState::Insert) query_->cancel();
    selection_.clear();
    closeEditor();
    drag_ = DragMode::None;
    cancelColumnGesture();
    viewport()->update();
}

// --- key table --------------------------------------------------------------------------

void TDBGridEh::keyPressEvent(QKeyEvent* event) {
    // Tab and Shift+Tab are the grid's own even while it has nothing to
    // move between: passed on, they would take the focus out of the grid.
    const bool tab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                     !(event->modifiers() & Qt::AltModifier);
    if (handleKey(event) || tab) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TDBGridEh::handleKey(QKeyEvent* event) {
    if (!dataOpen()) return false;
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    if (mods & Qt::AltModifier) return false;
    const int lastCol = columnCount() - 1;
    // Shift+Tab arrives as Backtab on most platforms, as Tab with Shift on some.
    const int key = event->key() == Qt::Key_Tab && shift ? Qt::Key_Backtab : event->key();
    const int firstShown = layout_.topRow();
    const int lastShown =
        std::min(layout_.topRow() + layout_.fullyVisibleRows() - 1, displayRowCount());

    // A movement with Shift extends the rectangle; without, clears first.
    auto navigate = [&](const std::function<void()>& move) {
        if (shift) {
            extendRectangle(move);
        } else {
            clearSelection();
            move();
        }
    };
    auto toRow = [&](int displayRow) {
        return [this, displayRow] {
            int recNo = recNoOfDisplayRow(displayRow);
            if (recNo == 0) recNo = recNoOfDisplayRow(displayRow + 1);
            if (recNo == 0) recNo = recNoOfDisplayRow(displayRow - 1);
            moveToRecNo(recNo);
        };
    };
    auto toColumn = [this](int column) { return [this, column] { setCurrentColumn(column); }; };

    if (ctrl) {
        switch (key) {
            case Qt::Key_Up:
            case Qt::Key_PageUp:
                navigate(toRow(firstShown));
                return true;
            case Qt::Key_Down:
            case Qt::Key_PageDown:
                navigate(toRow(lastShown));
                return true;
            case Qt::Key_Home:
                navigate([this] { moveToRecNo(1); });
                return true;
            case Qt::Key_End:
                navigate([this] { moveToRecNo(query_->recordCount()); });
                return true;
            case Qt::Key_Left:
                setCurrentColumn(0);
                return true;
            case Qt::Key_Right:
                setCurrentColumn(lastCol);
                return true;
            case Qt::Key_A:
                if (!shift) selectAllRecords();
                return true;
            case Qt::Key_Delete:
                deleteRecords();
                return true;
            case Qt::Key_F:
                if (!shift) ExecuteFindDialog(*this, std::string());
                return true;
            default:
                return true;  // no clipboard or other Ctrl commands
        }
    }

    switch (key) {
        case Qt::Key_Up:
            navigate([this] { moveUp(); });
            return true;
        case Qt::Key_Down:
            navigate([this, shift] {
                if (shift) {
                    moveToRecNo(query_->recNo() + 1);
                } else {
                    moveDown();
                }
            });
            return true;
        case Qt::Key_PageUp:
            navigate([this] { moveBy(-layout_.fullyVisibleRows()); });
            return true;
        case Qt::Key_PageDown:
            navigate([this] { moveBy(layout_.fullyVisibleRows()); });
            return true;
        case Qt::Key_Left:
            navigate(toColumn(currentCol_ - 1));
            return true;
        case Qt::Key_Right:
            navigate(toColumn(currentCol_ + 1));
            return true;
        case Qt::Key_Home:
            if (shift) {
                extendRectangle(toColumn(0));
            } else {
                setCurrentColumn(0);
            }
            return true;
        case Qt::Key_End:
            if (shift) {
                extendRectangle(toColumn(lastCol));
            } else {
                setCurrentColumn(lastCol);
            }
            return true;
        case Qt::Key_Tab:
            clearSelection();
            if (currentCol_ < lastCol) {
                setCurrentColumn(currentCol_ + 1);
            } else {
                moveDown();
                setCurrentColumn(0);
            }
            return true;
        case Qt::Key_Backtab:
            clearSelection();
            if (currentCol_ > 0) {
                setCurrentColumn(currentCol_ - 1);
            } else {
                moveUp();
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            openEditor();
            return true;
        case Qt::Key_Escape:
            pressEscape();
            return true;
        case Qt::Key_Insert:
            if (!shift && canEditRecords()) {
                clearSelection();
                query_->insertBlank();
            }
            return true;
        case Qt::Key_Delete:
            return true;
        default:
            break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) {
        openEditor();
        return true;
    }
    return false;
}

}  // namespace grid
