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
        const int boundary = layout_.columnLeft(sizing) + columns_[sizing].width;
        gesture_.start(gesture::ColumnSizing{sizing, boundary, boundary - pos.x()});
        viewport()->update(QRect(boundary - 1, 0, 1, viewport()->height()));
        return true;
    }
    const GridHit hit = hitTest(pos);
    if (hit.area != HitArea::Title || hit.columnSelectZone || !columns_[hit.column].titleButton)
        return false;
    // Nothing else happens on a press: the current cell stays, nothing is selected.
    gesture_.start(gesture::TitlePress{hit.column, true, pos});
    invalidateTitleOf(hit.column);
    return true;
}

void TDBGridEh::titleMove(QPoint pos) {
    if (auto* sizing = gesture_.get<gesture::ColumnSizing>()) {
        const int before = sizing->line;
        const int line = pos.x() + sizing->offset;
        sizing->line = line;
        if (line != before) {
            viewport()->update(QRect(before - 1, 0, 1, viewport()->height()));
            viewport()->update(QRect(line - 1, 0, 1, viewport()->height()));
        }
    } else if (auto* move = gesture_.get<gesture::ColumnMove>()) {
        move->mouse = pos;
        updateMoveDestination(pos);
    } else if (auto* press = gesture_.get<gesture::TitlePress>()) {
        if (std::abs(pos.x() - press->pressPoint.x()) > kMoveThreshold ||
            std::abs(pos.y() - press->pressPoint.y()) > kMoveThreshold) {
            startColumnMove(press->pressPoint, pos);
            return;
        }
        const GridHit hit = hitTest(pos);
        const bool over = hit.area == HitArea::Title && hit.column == press->column;
        if (over != press->shownPressed) {
            press->shownPressed = over;
            invalidateTitleOf(press->column);
        }
    }
}

void TDBGridEh::titleRelease(QPoint pos, Qt::KeyboardModifiers mods) {
    if (const auto* sizing = gesture_.get<gesture::ColumnSizing>()) {
        const int column = sizing->column;
        const int left = layout_.columnLeft(column);
        const int width = sizing->line - left;
        cancelColumnGesture();
        // A width of a pixel or less would lose the column: it stays as it was.
        if (left >= 0 && width > 1) setColumnWidth(column, width);
        return;
    }
    if (const auto* move = gesture_.get<gesture::ColumnMove>()) {
        const int from = move->from;
        const int to = move->to;
        cancelColumnGesture();
        if (from >= 0 && to >= 0 && from != to) moveColumn(from, to);
        return;
    }
    const auto* press = gesture_.get<gesture::TitlePress>();
    if (press == nullptr) return;
    const int column = press->column;
    gesture_.end();
    invalidateTitleOf(column);
    // Released away from the pressed title it is no click.
    const GridHit hit = hitTest(pos);
    if (hit.area == HitArea::Title && hit.column == column)
        titleBtnClick(column, mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
}

void TDBGridEh::startColumnMove(QPoint pressPoint, QPoint mouse) {
    if (const auto* press = gesture_.get<gesture::TitlePress>()) invalidateTitleOf(press->column);
    gesture_.end();
    // As if the button had just gone down at the press point on a plain title.
    const GridHit hit = hitTest(pressPoint);
    if (hit.area != HitArea::Title || hit.column < 0) return;
    gesture_.start(gesture::ColumnMove{hit.column, hit.column, mouse});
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
    auto* move = gesture_.get<gesture::ColumnMove>();
    if (move == nullptr) return;
    int to = pos.x() < layout_.indicatorWidth() ? layout_.columnAtX(layout_.indicatorWidth())
                                                : layout_.columnAtX(pos.x());
    if (to < 0) to = layout_.lastShownColumn();  // right of the last column
    if (to < 0 || to == move->to) return;
    move->to = to;
    showDropMarker();
}

void TDBGridEh::autoScrollTick() {
    const auto* move = gesture_.get<gesture::ColumnMove>();
    if (move == nullptr) {
        autoScroll_->stop();
        return;
    }
    // Beyond the left or right edge the grid scrolls one column per tick.
    const int left = layout_.leftColumn();
    if (move->mouse.x() < layout_.indicatorWidth()) {
        layout_.setLeftColumn(left - 1);
    } else if (move->mouse.x() >= viewport()->width()) {
        layout_.setLeftColumn(left + 1);
    }
    if (layout_.leftColumn() == left) return;
    updateScrollBars();  // the destination follows the mouse onto the new columns
    viewport()->update();
}

void TDBGridEh::followMouseWhileMoving() {
    auto* move = gesture_.get<gesture::ColumnMove>();
    if (move == nullptr) return;
    move->to = -1;  // the columns under the mouse may have changed
    updateMoveDestination(move->mouse);
}

QWidget* TDBGridEh::dropMarker() const {
    return dropMarker_;
}

void TDBGridEh::showDropMarker() {
    const auto* move = gesture_.get<gesture::ColumnMove>();
    const int left = move != nullptr ? layout_.columnLeft(move->to) : -1;
    if (left < 0) {
        if (dropMarker_) dropMarker_->hide();
        return;
    }
    // On the destination's right line when it lies right of the origin, else
    // on the line just left of it.
    const int lineX = move->to > move->from ? left + columns_[move->to].width - 1 : left - 1;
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
    if (const auto* sizing = gesture_.get<gesture::ColumnSizing>())
        viewport()->update(QRect(sizing->line - 1, 0, 1, viewport()->height()));
    const MouseGesture::Kind kind = gesture_.kind();
    if (kind == MouseGesture::Kind::ColumnSizing || kind == MouseGesture::Kind::ColumnMove)
        gesture_.end();
    if (autoScroll_ != nullptr) autoScroll_->stop();
    if (dropMarker_) dropMarker_->hide();
}

void TDBGridEh::cancelTitleGestures() {
    cancelColumnGesture();
    const auto* press = gesture_.get<gesture::TitlePress>();
    if (press == nullptr) return;
    const int column = press->column;
    gesture_.end();
    invalidateTitleOf(column);
}

// --- what the title row's gesture shows ----------------------------------------------

TDBGridEh::GridMouseState TDBGridEh::mouseState() const {
    switch (gesture_.kind()) {
        case MouseGesture::Kind::ColumnSizing:
            return GridMouseState::ColumnSizing;
        case MouseGesture::Kind::ColumnMove:
            return GridMouseState::ColumnMoving;
        default:
            return GridMouseState::Normal;
    }
}

int TDBGridEh::pressedTitle() const {
    const auto* press = gesture_.get<gesture::TitlePress>();
    return press != nullptr ? press->column : -1;
}

bool TDBGridEh::titleShownPressed() const {
    const auto* press = gesture_.get<gesture::TitlePress>();
    return press != nullptr && press->shownPressed;
}

int TDBGridEh::sizingLineX() const {
    const auto* sizing = gesture_.get<gesture::ColumnSizing>();
    return sizing != nullptr ? sizing->line : -1;
}

int TDBGridEh::moveFrom() const {
    const auto* move = gesture_.get<gesture::ColumnMove>();
    return move != nullptr ? move->from : -1;
}

int TDBGridEh::moveTo() const {
    const auto* move = gesture_.get<gesture::ColumnMove>();
    return move != nullptr ? move->to : -1;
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
