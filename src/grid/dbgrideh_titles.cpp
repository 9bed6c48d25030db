// The title row: title buttons that move the sort marker, sizing a column by
// its right boundary, and moving a column by dragging its title.
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "grid/dbgrideh.h"
#include "grid/detail/dropmarker.h"
#include "grid/sortingservice.h"

namespace grid {
namespace {

constexpr int kMoveThreshold = 3;  // pixels a pressed title may travel and stay a click
constexpr int kAutoScrollMs = 60;  // column moving: scrolling beyond the edges
constexpr int kDropMarkerOverhang = 4;

}  // namespace

// --- sort markers -----------------------------------------------------------------

std::optional<data::FieldType> TDBGridEh::columnFieldType(int column) const {
    if (!dataOpen() || column < 0 || column >= columnCount()) return std::nullopt;
    const int field = columns_[column].field;
    if (field < 0 || field >= query_->fieldCount()) return std::nullopt;
    return query_->fieldType(field);
}

void TDBGridEh::setSortMarker(int column, TSortMarkerEh marker) {
    TColumnEh& target = columns_.at(column);
    if (target.sortMarker == marker) return;
    if (marker != TSortMarkerEh::smNoneEh) {
        // One marked column at most: a triangle takes the marker from the others.
        for (int c = 0; c < columnCount(); ++c) {
            TColumnEh& other = columns_[c];
            if (c != column && other.sortMarker != TSortMarkerEh::smNoneEh) invalidateTitleOf(c);
            other.sortMarker = TSortMarkerEh::smNoneEh;
            other.sortIndex = 0;
        }
        target.sortIndex = 1;
    } else {
        target.sortIndex = 0;
    }
    target.sortMarker = marker;
    invalidateTitleOf(column);  // only the titles whose marker changed
}

std::vector<int> TDBGridEh::sortMarkedColumns() const {
    std::vector<int> marked;
    for (int c = 0; c < columnCount(); ++c) {
        if (columns_[c].sortMarker != TSortMarkerEh::smNoneEh) marked.push_back(c);
    }
    return marked;
}

void TDBGridEh::titleBtnClick(int column, bool, bool ctrl) {
    if (onTitleBtnClick_) onTitleBtnClick_(*this, column, columns_.at(column));
    sortPending_ = ctrl;
    if (!columnSortable(column)) throw ColumnNotSortable();
    const TSortMarkerEh current = columns_.at(column).sortMarker;
    if (!ctrl) {
        for (int c = 0; c < columnCount(); ++c) {
            if (c != column) setSortMarker(c, TSortMarkerEh::smNoneEh);
        }
    }
    setSortMarker(column, advancedSortMarker(current, columnFirstSortMarker(column), ctrl));
    if (!ctrl) sortMarkingChanged();
}

void TDBGridEh::sortMarkingChanged() {
    if (onSortMarkingChanged_) {
        onSortMarkingChanged_(*this);
    } else {
        applySorting(*this);
    }
}

// --- the mouse in the title row ---------------------------------------------------

bool TDBGridEh::titlePress(QPoint pos) {
    // The sizing zone comes first: a press there never presses the title.
    const int sizing = layout_.sizingColumnAt(pos);
    if (sizing >= 0) {
        closeEditor();
        mouseState_ = GridMouseState::ColumnSizing;
        sizingColumn_ = sizing;
        const int boundary = layout_.columnLeft(sizing) + columns_[sizing].width;
        sizingOffset_ = boundary - pos.x();
        sizingLine_ = boundary;
        viewport()->update(QRect(sizingLine_ - 1, 0, 1, viewport()->height()));
        return true;
    }
    const GridHit hit = hitTest(pos);
    if (hit.area != HitArea::Title || hit.columnSelectZone || !columns_[hit.column].titleButton)
        return false;
    // Nothing else happens on a press: the current cell stays, nothing is selected.
    pressedTitle_ = hit.column;
    pressedShown_ = true;
    pressPoint_ = pos;
    invalidateTitleOf(pressedTitle_);
    return true;
}

void TDBGridEh::titleMove(QPoint pos) {
    switch (mouseState_) {
        case GridMouseState::ColumnSizing: {
            const int before = sizingLine_;
            sizingLine_ = pos.x() + sizingOffset_;
            if (sizingLine_ != before) {
                viewport()->update(QRect(before - 1, 0, 1, viewport()->height()));
                viewport()->update(QRect(sizingLine_ - 1, 0, 1, viewport()->height()));
            }
            return;
        }
        case GridMouseState::ColumnMoving:
            lastMouse_ = pos;
            updateMoveDestination(pos);
            return;
        case GridMouseState::Normal:
            break;
    }
    if (pressedTitle_ < 0) return;
    if (std::abs(pos.x() - pressPoint_.x()) > kMoveThreshold ||
        std::abs(pos.y() - pressPoint_.y()) > kMoveThreshold) {
        startColumnMove(pressPoint_, pos);
        return;
    }
    const GridHit hit = hitTest(pos);
    const bool over = hit.area == HitArea::Title && hit.column == pressedTitle_;
    if (over != pressedShown_) {
        pressedShown_ = over;
        invalidateTitleOf(pressedTitle_);
    }
}

void TDBGridEh::titleRelease(QPoint pos, Qt::KeyboardModifiers mods) {
    switch (mouseState_) {
        case GridMouseState::ColumnSizing: {
            const int column = sizingColumn_;
            const int left = layout_.columnLeft(column);
            const int width = sizingLine_ - left;
            cancelColumnGesture();
            // A width of a pixel or less would lose the column: it stays as it was.
            if (left >= 0 && width > 1) setColumnWidth(column, width);
            return;
        }
        case GridMouseState::ColumnMoving: {
            const int from = moveFrom_;
            const int to = moveTo_;
            cancelColumnGesture();
            if (from >= 0 && to >= 0 && from != to) moveColumn(from, to);
            return;
        }
        case GridMouseState::Normal:
            break;
    }
    if (pressedTitle_ < 0) return;
    const int column = pressedTitle_;
    const GridHit hit = hitTest(pos);
    pressedTitle_ = -1;
    pressedShown_ = false;
    invalidateTitleOf(column);
    // Released away from the pressed title it is no click.
    if (hit.area == HitArea::Title && hit.column == column)
        titleBtnClick(column, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TDBGridEh::startColumnMove(QPoint pressPoint, QPoint mouse) {
    if (pressedTitle_ >= 0) invalidateTitleOf(pressedTitle_);
    pressedTitle_ = -1;
    pressedShown_ = false;
    // As if the button had just gone down at the press point on a plain title.
    const GridHit hit = hitTest(pressPoint);
    if (hit.area != HitArea::Title || hit.column < 0) return;
    mouseState_ = GridMouseState::ColumnMoving;
    moveFrom_ = hit.column;
    moveTo_ = hit.column;
    lastMouse_ = mouse;
    if (autoScroll_ == nullptr) {
        autoScroll_ = new QTimer(this);
        autoScroll_->setInterval(kAutoScrollMs);
        connect(autoScroll_, &QTimer::timeout, this, [this] { autoScrollTick(); });
    }
    autoScroll_->start();
    updateMoveDestination(mouse);
    showDropMarker();
}

void TDBGridEh::updateMoveDestination(QPoint pos) {
    int to = pos.x() < layout_.indicatorWidth() ? layout_.columnAtX(layout_.indicatorWidth())
                                                : layout_.columnAtX(pos.x());
    if (to < 0) to = layout_.lastShownColumn();  // right of the last column
    if (to < 0 || to == moveTo_) return;
    moveTo_ = to;
    showDropMarker();
}

void TDBGridEh::autoScrollTick() {
    if (mouseState_ != GridMouseState::ColumnMoving) {
        autoScroll_->stop();
        return;
    }
    // Beyond the left or right edge the grid scrolls one column per tick.
    const int left = layout_.leftColumn();
    if (lastMouse_.x() < layout_.indicatorWidth()) {
        layout_.setLeftColumn(left - 1);
    } else if (lastMouse_.x() >= viewport()->width()) {
        layout_.setLeftColumn(left + 1);
    }
    if (layout_.leftColumn() == left) return;
    updateScrollBars();  // the destination follows the mouse onto the new columns
    viewport()->update();
}

void TDBGridEh::followMouseWhileMoving() {
    if (mouseState_ != GridMouseState::ColumnMoving) return;
    moveTo_ = -1;  // the columns under the mouse may have changed
    updateMoveDestination(lastMouse_);
}

QWidget* TDBGridEh::dropMarker() const {
    return dropMarker_;
}

void TDBGridEh::showDropMarker() {
    const int left = layout_.columnLeft(moveTo_);
    if (left < 0) {
        if (dropMarker_) dropMarker_->hide();
        return;
    }
    // On the destination's right line when it lies right of the origin, else
    // on the line just left of it.
    const int lineX = moveTo_ > moveFrom_ ? left + columns_[moveTo_].width - 1 : left - 1;
    const QPoint top = viewport()->mapToGlobal(QPoint(lineX, -kDropMarkerOverhang));
    const QPoint bottom =
        viewport()->mapToGlobal(QPoint(lineX, viewport()->height() - 1 + kDropMarkerOverhang));
    if (dropMarker_ == nullptr || dropMarker_->parentWidget() != window()) {
        delete dropMarker_;
        dropMarker_ = new detail::DropMarker(window());
    }
    dropMarker_->showAt(top.x(), top.y(), bottom.y());
}

void TDBGridEh::cancelColumnGesture() {
    if (mouseState_ == GridMouseState::ColumnSizing)
        viewport()->update(QRect(sizingLine_ - 1, 0, 1, viewport()->height()));
    if (autoScroll_ != nullptr) autoScroll_->stop();
    if (dropMarker_) dropMarker_->hide();
    mouseState_ = GridMouseState::Normal;
    sizingColumn_ = -1;
    sizingLine_ = -1;
    moveFrom_ = -1;
    moveTo_ = -1;
}

void TDBGridEh::cancelTitleGestures() {
    cancelColumnGesture();
    if (pressedTitle_ < 0) return;
    invalidateTitleOf(pressedTitle_);
    pressedTitle_ = -1;
    pressedShown_ = false;
}

// --- widths and order ---------------------------------------------------------------

void TDBGridEh::setColumnWidth(int column, int width) {
    columns_.at(column).width = width;
    const int leftBefore = layout_.leftColumn();
    relayout();
    // The columns left of it stay as they were: the repaint starts at its
    // left edge, unless the grid scrolled meanwhile.
    const int left = layout_.columnLeft(column);
    if (layout_.leftColumn() != leftBefore || left < 0) {
        viewport()->update();
    } else {
        viewport()->update(QRect(left, 0, viewport()->width() - left, viewport()->height()));
    }
    placeEditor();
}

void TDBGridEh::moveColumn(int from, int to) {
    const int count = columnCount();
    if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
    const auto at = [this](int i) { return columns_.begin() + i; };
    if (from < to) {
        std::rotate(at(from), at(from + 1), at(to + 1));
    } else {
        std::rotate(at(to), at(from), at(from + 1));
    }
    // The current cell and the selection stay on their columns.
    currentCol_ = columnAfterMove(currentCol_, from, to);
    selection_.columnMoved(from, to);
    const int leftBefore = layout_.leftColumn();
    relayout();
    // Only the columns from `from` to `to` changed place; together they keep
    // their width, so the strip they cover is all that needs repainting,
    // unless the grid scrolled meanwhile.
    if (layout_.leftColumn() != leftBefore) {
        viewport()->update();
    } else {
        QRect strip;
        for (int c = std::min(from, to); c <= std::max(from, to); ++c) strip |= cellRect(c + 1, 0);
        if (!strip.isEmpty())
            viewport()->update(QRect(strip.left(), 0, strip.width(), viewport()->height()));
    }
    placeEditor();
    if (onColumnMoved_) onColumnMoved_(*this, from, to);
}

}  // namespace grid
