// The keyboard: the key table (movement keys, Tab, Enter, Insert, Ctrl+A,
// Ctrl+Delete, Ctrl+F), Esc, and Ctrl's key-up reporting a Ctrl+click's
// sort marking.
#include <QKeyEvent>

#include "data/dberror.h"
#include "grid/dbgrideh.h"
#include "grid/executefinddialog.h"

namespace grid {

// --- Esc --------------------------------------------------------------------------------

void TDBGridEh::pressEscape() {
    if (dataOpen() && query_->state() == data::DataSetState::Insert) query_->cancel();
    selection_.clear();
    closeEditor();
    // A selecting drag, a sizing or a move ends; a title held down stays down.
    if (gesture_.selecting()) gesture_.end();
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

// --- Ctrl's key-up -------------------------------------------------------------------

void TDBGridEh::keyReleaseEvent(QKeyEvent* event) {
    // A Ctrl+click reports its marker change when Ctrl comes up, so that
    // several Ctrl+clicks could be applied as one.
    if (event->key() == Qt::Key_Control && !event->isAutoRepeat() && sortPending_) {
        sortPending_ = false;
        sortMarkingChanged();
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

}  // namespace grid
