// The grid itself: construction, binding to a query, columns, the rows' record
// positions, layout and scrolling, the data set's notifications, the focus.
#include "grid/dbgrideh.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "data/catalogue.h"
#include "data/dberror.h"
#include "grid/detail/dropmarker.h"
#include "grid/detail/fontmeasures.h"
#include "ui/appfont.h"
#include "ui/errorhandler.h"

namespace grid {
namespace {

// The font one point smaller; a pixel-sized font is taken at 96 pixels per inch
// (11 pixels = 8 points -> 7 points = 9 pixels).
QFont onePointSmaller(QFont font) {
    // A font set by pixels reports a point size of -1, which sends it to the pixel branch.
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(1.0, font.pointSizeF() - 1));
    } else {
        const int points = static_cast<int>(std::lround(font.pixelSize() * 72.0 / 96.0));
        // Integer division truncates, and both lower bounds keep the font at least 1 pixel: pixel
        // size 0 gives points 0, then max(1, -1) = 1 point, which is 96/72 = 1 pixel.
        font.setPixelSize(std::max(1, (std::max(1, points - 1) * 96) / 72));
    }
    return font;
}

}  // namespace

QFont TDBGridEh::defaultGridFont() {
    QFont font = ui::applicationFont();
    font.setStyleStrategy(QFont::NoSubpixelAntialias);  // text keeps the colour it is given
    return font;
}

TDBGridEh::TDBGridEh(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(defaultGridFont());
    // The small font is derived from the grid's font, so changeEvent derives it again whenever the
    // font changes.
    smallFont_ = onePointSmaller(font());
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // This default handler is replaced by setOnError.
    onError_ = [](const std::string& message) { ui::showDefaultError(message); };
    // Builds the first layout with no query: one display row and no columns.
    layoutChanged();
}

TDBGridEh::~TDBGridEh() {
    // Unregisters so that the query sends no further notifications to this destroyed grid.
    if (query_ != nullptr) query_->removeListener(this);
    // The QPointer reads null once the window has deleted the marker, and deleting null does
    // nothing.
    delete dropMarker_;
}

void TDBGridEh::setDataSet(data::Query* query) {
    // Rebinding the same query keeps the selection and scroll position.
    if (query_ == query) return;
    if (query_ != nullptr) query_->removeListener(this);
    // The editor closes before query_ changes, while it still refers to the old data.
    closeEditor();
    query_ = query;
    if (query_ != nullptr) query_->addListener(this);
    selection_.clear();
    layout_.setTopRow(1);
    layoutChanged();
}

void TDBGridEh::addColumn(std::string fieldName, std::string title, TAlignment alignment,
                          int width) {
    TColumnEh column;
    column.fieldName = std::move(fieldName);
    column.title = std::move(title);
    column.alignment = alignment;
    column.width = width;
    columns_.push_back(std::move(column));
    layoutChanged();
}

std::string_view TDBGridEh::drawingFieldText(std::string_view fieldName) const {
    if (!dataOpen()) return {};
    const int field = query_->fieldIndex(fieldName);
    // A misspelt name must not read as an empty text on every row.
    if (field < 0) throw data::DbError(data::catalogue::fieldNotFound(fieldName));
    return drawingRecNo_ > 0 ? query_->fieldText(drawingRecNo_, field) : std::string_view{};
}

// --- rows ------------------------------------------------------------------------

int TDBGridEh::displayRowCount() const {
    if (!dataOpen()) return 1;
    // The blank record adds one row; for example 5 records with a blank row give 6. At least one
    // row is counted even for an empty result.
    return std::max(1, query_->recordCount() + (query_->blankRow() > 0 ? 1 : 0));
}

int TDBGridEh::recNoOfDisplayRow(int displayRow) const {
    if (!dataOpen() || displayRow <= 0) return 0;
    const int blank = query_->blankRow();
    if (blank > 0) {
        // Example with blank row 3 and 5 records: display rows 1 and 2 give records 1 and 2, row 3
        // gives 0, rows 4 to 6 give records 3 to 5, and row 7 gives 0.
        if (displayRow == blank) return 0;
        if (displayRow > blank) --displayRow;
    }
    return displayRow <= query_->recordCount() ? displayRow : 0;
}

int TDBGridEh::displayRowOfRecNo(int recNo) const {
    if (!dataOpen() || recNo <= 0) return 0;
    const int blank = query_->blankRow();
    // This inverts recNoOfDisplayRow: with blank row 3, record 3 maps to display row 4.
    return blank > 0 && recNo >= blank ? recNo + 1 : recNo;
}

int TDBGridEh::currentDisplayRow() const {
    if (!dataOpen()) return 0;
    // While inserting, the current row is the blank row itself, which has no record position.
    if (query_->state() == data::DataSetState::Insert) return query_->blankRow();
    return displayRowOfRecNo(query_->recNo());
}

// --- layout and scrolling ------------------------------------------------------

void TDBGridEh::layoutChanged() {
    relayout();
    viewport()->update();
}

void TDBGridEh::relayout() {
    const FontMeasures& m = measures();
    const int textHeight = m.text.height();
    layout_.setRowHeights(titleRowHeightFor(textHeight), dataRowHeightFor(textHeight));
    const long long records = dataOpen() ? query_->recordCount() : 0;
    // The indicator column is wide enough for the record count's digits, so it grows as records
    // arrive.
    layout_.setIndicatorWidth(indicatorWidthFor(m.zeroesWidth(recordNumberDigits(records))));
    std::vector<int> widths;
    widths.reserve(columns_.size());
    for (TColumnEh& column : columns_) {
        widths.push_back(column.visible ? column.width : 0);
        // Field indexes are looked up again on each layout, since a new result may order its
        // fields differently.
        column.field = dataOpen() ? query_->fieldIndex(column.fieldName) : -1;
    }
    layout_.setViewportSize(viewport()->size());
    layout_.setColumnWidths(std::move(widths));
    layout_.setDisplayRowCount(displayRowCount());
    // Keeps the current column in range after columns change; with no columns currentCol_ is left
    // as it was.
    if (!columns_.empty()) currentCol_ = std::clamp(currentCol_, 0, columnCount() - 1);
    updateScrollBars();
}

const TDBGridEh::FontMeasures& TDBGridEh::measures() {
    // Measured lazily; changeEvent drops the cached measures so the next use measures the new
    // font.
    if (!measures_) measures_ = std::make_shared<const FontMeasures>(font(), smallFont_);
    return *measures_;
}

void TDBGridEh::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        smallFont_ = onePointSmaller(font());
        measures_.reset();
        layoutChanged();
    }
}

void TDBGridEh::updateScrollBars() {
    // Signals stay connected: the scroll area shows or hides a bar when it
    // hears the range change. Only our own scrolling reaction is held back.
    const QScopedValueRollback<bool> syncing(syncingScrollBars_, true);
    // The scroll bar is 0-based while display rows start at 1, so bar value v shows top row v + 1.
    verticalScrollBar()->setRange(0, layout_.maxTopRow() - 1);
    verticalScrollBar()->setPageStep(layout_.fullyVisibleRows());
    verticalScrollBar()->setValue(layout_.topRow() - 1);
    horizontalScrollBar()->setRange(0, layout_.maxLeftColumn());
    horizontalScrollBar()->setPageStep(1);
    horizontalScrollBar()->setValue(layout_.leftColumn());
    followMouseWhileMoving();
}

void TDBGridEh::scrollContentsBy(int, int) {
    // While updateScrollBars sets values from the layout, the scroll is not fed back into it.
    if (syncingScrollBars_) return;
    layout_.setTopRow(verticalScrollBar()->value() + 1);
    layout_.setLeftColumn(horizontalScrollBar()->value());
    closeEditor();
    followMouseWhileMoving();
    viewport()->update();
}

void TDBGridEh::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    layoutChanged();
}

// --- data-set events -------------------------------------------------------------

void TDBGridEh::suspendDisplay() {
    if (query_ != nullptr) query_->disableControls();
}

void TDBGridEh::resumeDisplay() {
    if (query_ == nullptr) return;
    // Saving and restoring the flag lets calls nest; the Opened event that enableControls sends
    // arrives while the flag is true, so it keeps the selection.
    const bool before = ownRefresh_;
    ownRefresh_ = true;
    query_->enableControls();
    ownRefresh_ = before;
}

bool TDBGridEh::canEditRecords() const {
    return dataOpen() && query_->canModify();
}

void TDBGridEh::dataSetChanged(data::DataSetEvent event) {
    switch (event) {
        case data::DataSetEvent::Opened:
            // A refresh after our own suspension keeps selection and scroll;
            // a new result starts afresh.
            if (!ownRefresh_) {
                selection_.clear();
                closeEditor();
                layout_.setTopRow(1);
            }
            break;
        case data::DataSetEvent::Closed:
            selection_.clear();
            closeEditor();
            break;
        case data::DataSetEvent::RecordMoved:
        case data::DataSetEvent::RecordDeleted:
        case data::DataSetEvent::StateChanged:
            closeEditor();
            break;
    }
    // Every event, including one that changes the record count, rebuilds the layout and then
    // brings the current row into view.
    layoutChanged();
    ensureCurrentVisible();
}

// --- focus ---------------------------------------------------------------------------

void TDBGridEh::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

bool TDBGridEh::leavesGrid(const QFocusEvent& event) const {
    // The window losing activation (a message box, another program) or a
    // popup opening moves no focus between controls.
    if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason)
        return false;
    const QWidget* next = QApplication::focusWidget();
    // Focus that goes to no widget also counts as leaving; focus that moves into the grid's own
    // editor does not.
    return next != this && (next == nullptr || next != editor_);
}

void TDBGridEh::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // The popup has taken the mouse, so a title press or column drag could never see its release.
    if (event->reason() == Qt::PopupFocusReason) cancelTitleGestures();  // the popup has the mouse
    // Leaving the grid cancels an unmodified blank record.
    if (leavesGrid(*event) && dataOpen() && query_->state() == data::DataSetState::Insert)
        query_->cancel();
    viewport()->update();
}

bool TDBGridEh::focusNextPrevChild(bool) {
    // Returning false keeps Tab inside the grid, where keyPressEvent handles it.
    return false;  // Tab and Shift+Tab move between cells
}

void TDBGridEh::reportError(const std::string& message) {
    // The check covers a handler set to an empty function, which makes errors silent.
    if (onError_) onError_(message);
}

}  // namespace grid
