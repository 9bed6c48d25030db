// The mouse: each press starts at most one gesture (mousegesture.h), which the
// moves drive and the release ends. Here the presses, the drags that select
// (records in the indicator column, rectangles in the data cells, columns in
// the strip at the bottom of the titles) and the selection cursors; the title
// row's gestures are in dbgrideh_titles.cpp.
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "grid/dbgrideh.h"

namespace grid {
namespace {

// A small black arrow with a white outline, pointing right or down.
QCursor arrowCursor(bool down) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QPolygon arrow;
    if (down) {
        arrow << QPoint(6, 1) << QPoint(9, 1) << QPoint(9, 8) << QPoint(13, 8) << QPoint(7, 14)
              << QPoint(2, 8) << QPoint(6, 8);
    } else {
        arrow << QPoint(1, 6) << QPoint(8, 6) << QPoint(8, 2) << QPoint(14, 7) << QPoint(8, 12)
              << QPoint(8, 8) << QPoint(1, 8);
    }
    p.setPen(Qt::white);
    p.setBrush(Qt::black);
    p.drawPolygon(arrow);
    p.end();
    return QCursor(QPixmap::fromImage(image), down ? 7 : 14, down ? 14 : 7);
}

}  // namespace

TDBGridEh::GridCursor TDBGridEh::cursorAt(QPoint point) const {
    if (!dataOpen()) return GridCursor::Normal;
    // The sizing zone has its own function: the column-select cursor gives way.
    if (layout_.sizingColumnAt(point) >= 0) return GridCursor::SizeColumn;
    const GridHit hit = hitTest(point);
    if (hit.area == HitArea::Indicator && query_->recordCount() > 0)
        return GridCursor::SelectRecords;
    if (hit.area == HitArea::Title && hit.columnSelectZone) return GridCursor::SelectColumn;
    return GridCursor::Normal;
}

void TDBGridEh::updateCursor(QPoint pos) {
    static const QCursor right = arrowCursor(false);
    static const QCursor down = arrowCursor(true);
    switch (cursorAt(pos)) {
        case GridCursor::SelectRecords:
            viewport()->setCursor(right);
            break;
        case GridCursor::SelectColumn:
            viewport()->setCursor(down);
            break;
        case GridCursor::SizeColumn:
            viewport()->setCursor(Qt::SplitHCursor);
            break;
        case GridCursor::Normal:
            viewport()->unsetCursor();
            break;
    }
}

void TDBGridEh::mousePressEvent(QMouseEvent* event) {
    if (!hasFocus() && !(editor_ != nullptr && editor_->hasFocus())) setFocus(Qt::MouseFocusReason);
    cancelTitleGestures();
    gesture_.end();
    if (!dataOpen()) return;
    const GridHit hit = hitTest(event->position().toPoint());
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (event->button() == Qt::LeftButton) {
        if (titlePress(event->position().toPoint())) return;
        if (hit.area == HitArea::Indicator && recNoOfDisplayRow(hit.displayRow) > 0) {
            closeEditor();
            indicatorPress(hit.displayRow, mods);
            gesture_.start(gesture::RecordSelect{});
        } else if (hit.area == HitArea::Title && hit.columnSelectZone &&
                   cursorAt(event->position().toPoint()) == GridCursor::SelectColumn) {
            closeEditor();
            columnZonePress(hit.column, mods);
            gesture_.start(gesture::ColumnSelect{hit.column});
        } else if (hit.area == HitArea::Data) {
            cellPress(hit, mods, Qt::LeftButton);
        }
    } else if (event->button() == Qt::RightButton && hit.area == HitArea::Data) {
        cellPress(hit, mods, Qt::RightButton);
    }
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent* event) {
    // Everywhere in the grid the second press of a double click is only the
    // grid's double click, which has nothing to do: it presses no title,
    // starts no sizing or move, marks, selects and moves nothing, and a drag
    // begun on it does nothing. A double click therefore acts as its first
    // click (a title's marker advances once, a Ctrl+double click toggles a
    // record or a column once).
    cancelTitleGestures();
    gesture_.end();
    event->accept();
}

void TDBGridEh::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (gesture_.inTitleRow()) {
        if (event->buttons() & Qt::LeftButton) {
            titleMove(pos);
            return;
        }
        cancelTitleGestures();  // the release went elsewhere
    }
    if ((event->buttons() & Qt::LeftButton) == 0 || !gesture_.selecting()) {
        updateCursor(pos);
        return;
    }
    dragTo(pos);
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent* event) {
    if (gesture_.inTitleRow()) {
        // Only the left button's release ends a title gesture.
        if (event->button() != Qt::LeftButton) return;
        try {
            titleRelease(event->position().toPoint(), event->modifiers());
        } catch (const std::exception& error) {
            reportError(error.what());  // a column that cannot be sorted
        }
        return;
    }
    // Any button's release ends a selecting drag.
    const auto* cells = gesture_.get<gesture::CellSelect>();
    const bool clickOnCurrent =
        cells != nullptr && !cells->moved && cells->onCurrent && event->button() == Qt::LeftButton;
    gesture_.end();
    if (clickOnCurrent) openEditor();
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();  // the grid has no context menu
}

bool TDBGridEh::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Leave) viewport()->unsetCursor();
    // Another window taking over (a box, another program) takes the mouse
    // with it: a pressed title, a sizing or a move ends unapplied.
    if (event->type() == QEvent::WindowDeactivate) cancelTitleGestures();
    return QAbstractScrollArea::viewportEvent(event);
}

void TDBGridEh::hideEvent(QHideEvent* event) {
    cancelTitleGestures();  // a hidden grid holds no mouse
    QAbstractScrollArea::hideEvent(event);
}

// --- records ----------------------------------------------------------------------------

void TDBGridEh::indicatorPress(int displayRow, Qt::KeyboardModifiers mods) {
    const int recNo = recNoOfDisplayRow(displayRow);
    if (mods & Qt::ShiftModifier) {
        extendRecordsTo(recNo);
        return;
    }
    moveToRecNo(recNo);
    selection_.clickRecord(query_->bookmarkAt(recNo), !(mods & Qt::ControlModifier));
    viewport()->update();
}

void TDBGridEh::extendRecordsTo(int recNo) {
    if (query_->state() == data::DataSetState::Insert) query_->cancel();
    const data::Query& query = *query_;
    if (!query.bookmarkValid(selection_.recordAnchor())) {
        moveToRecNo(recNo);
        selection_.clickRecord(query.bookmarkAt(recNo), true);
    } else {
        // The current record steps towards the clicked one.
        selection_.extendRecords(
            query.recNo(), recNo, [&query](data::Bookmark bm) { return query.positionOf(bm); },
            [&query](int pos) { return query.bookmarkAt(pos); });
        moveToRecNo(recNo);
    }
    viewport()->update();
}

// --- columns ------------------------------------------------------------------------------

void TDBGridEh::columnZonePress(int column, Qt::KeyboardModifiers mods) {
    if (mods & Qt::ShiftModifier) {
        selection_.extendColumns(column);
    } else {
        selection_.clickColumn(column, !(mods & Qt::ControlModifier));
    }
    viewport()->update();
}

// --- cells --------------------------------------------------------------------------------

void TDBGridEh::cellPress(const GridHit& hit, Qt::KeyboardModifiers mods, Qt::MouseButton button) {
    const int recNo = recNoOfDisplayRow(hit.displayRow);
    const bool onBlank = recNo == 0;
    auto makeCurrent = [&] {
        if (!onBlank) moveToRecNo(recNo);
        setCurrentColumn(hit.column);
    };
    if (button == Qt::RightButton) {
        if (!isCellSelected(hit.column, recNo)) clearSelection();
        makeCurrent();
        return;
    }
    if ((mods & Qt::ShiftModifier) && !onBlank) {
        extendRectangle(makeCurrent);
        return;
    }
    const bool onCurrent = hit.displayRow == currentDisplayRow() && hit.column == currentCol_ &&
                           selection_.empty() && hasFocus();
    clearSelection();
    closeEditor();
    makeCurrent();
    gesture_.start(gesture::CellSelect{
        {hit.column, onBlank ? data::kNoBookmark : query_->bookmarkAt(recNo)}, false, onCurrent});
}

void TDBGridEh::dragTo(QPoint pos) {
    if (!dataOpen()) return;
    const auto [column, displayRow] = layout_.nearestDataCell(pos);
    const int recNo = recNoOfDisplayRow(displayRow);
    if (gesture_.get<gesture::RecordSelect>() != nullptr) {
        if (recNo > 0 && recNo != query_->recNo()) extendRecordsTo(recNo);
    } else if (auto* columns = gesture_.get<gesture::ColumnSelect>()) {
        if (column >= 0 && column != columns->column) {
            columns->column = column;
            selection_.extendColumns(column);
            viewport()->update();
        }
    } else if (auto* cells = gesture_.get<gesture::CellSelect>()) {
        if (column < 0 || recNo == 0 || cells->anchor.record == data::kNoBookmark) return;
        const TGridCellEh under{column, query_->bookmarkAt(recNo)};
        const TGridCellEh current{currentCol_, query_->bookmark()};
        if (under == current) return;
        cells->moved = true;
        const TGridCellEh anchor = cells->anchor;  // the pointer is not kept across the moves
        moveToRecNo(recNo);
        setCurrentColumn(column);
        selection_.setRect(anchor, under);
        viewport()->update();
    }
}

}  // namespace grid
