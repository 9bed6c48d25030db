#pragma once
// The result grid: a custom-painted, read-only data grid bound to a query.
//
// Where its code lives:
//   dbgrideh.cpp            construction, binding, columns, the rows' record
//                           positions, layout, scrolling, data-set events, focus
//   dbgrideh_paint.cpp      painting; repainting a cell, a row, a title
//   dbgrideh_navigation.cpp moving the current cell and keeping it in view
//   dbgrideh_selection.cpp  which cells are selected, Shift rectangles, Ctrl+A,
//                           deleting records
//   dbgrideh_keys.cpp       the key table, Esc, Ctrl's key-up
//   dbgrideh_mouse.cpp      presses, drags and releases (one MouseGesture at a
//                           time), cursors, selecting with the mouse
//   dbgrideh_titles.cpp     the title row: sort markers, title clicks, sizing
//                           and moving columns
//   dbgrideh_editor.cpp     the read-only cell editor
//   dbgrideh_find.cpp       searching, for the find dialog
// Beside it, without the widget: gridlayout.h (geometry and hit tests),
// gridselection.h (what is selected), mousegesture.h (the mouse gesture under
// way), sortmarker.h, findtext.h, gridcolors.h; detail/ holds the font
// measures, shaped text, the drop marker and the display suspension.
//
// Grid coordinates: grid column 0 is the fixed indicator column, grid column
// c >= 1 shows data column c - 1 (display order). Grid row 0 is the title row;
// grid row r >= 1 is display row r, counted from the first row of the result
// (the blank record takes a display row of its own, see Query::blankRow()).
// Pixel coordinates are those of the viewport.
//
// Painting never moves the data set: the OnGetCellParams hook reads the record
// of the row being drawn through drawingRecNo() / drawingFieldText(). Moving the
// data set to every painted row would cancel a blank record and make painting
// change state; a position is enough to read any field without moving.
#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/query.h"
#include "grid/findtext.h"
#include "grid/gridlayout.h"
#include "grid/gridselection.h"
#include "grid/mousegesture.h"
#include "grid/sortmarker.h"

class QLineEdit;
class QTimer;

namespace grid {

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TGridDrawStateFlag : unsigned {
    gdSelected = 1u << 0,
    gdFocused = 1u << 1,
    gdCurrent = 1u << 2,
    gdFixed = 1u << 3,
    gdRowSelected = 1u << 4,
    gdHotTrack = 1u << 5,
    gdPressed = 1u << 6,
};
using TGridDrawState = unsigned;  // a set of TGridDrawStateFlag

// One data column (all read-only). Texts are code page 936.
struct TColumnEh {
    std::string fieldName;
    std::string title;
    TAlignment alignment = TAlignment::taLeftJustify;
    int width = 64;
    bool visible = true;
    TSortMarkerEh sortMarker = TSortMarkerEh::smNoneEh;
    int sortIndex = 0;        // 1 while the column carries the sort marker, else 0
    bool titleButton = true;  // the title is a push button
    int field = -1;           // index of the field in the open result; -1 when none
};

class TDBGridEh;

// Called once for every data cell drawn, with the cell's font, font colour and
// background so far; the hook may change them for this cell only.
using TGetCellParamsEvent =
    std::function<void(TDBGridEh& sender, const TColumnEh& column, QFont& font, QColor& fontColor,
                       QColor& background, TGridDrawState state)>;

// Shows an error text (code page 936) the grid cannot handle itself, e.g. a
// deletion that the result set refuses.
using TGridErrorEvent = std::function<void(const std::string& message)>;

// A click on a title button: the data column index and the column.
using TTitleBtnClickEvent = std::function<void(TDBGridEh& sender, int aCol, TColumnEh& column)>;
using TNotifyEvent = std::function<void(TDBGridEh& sender)>;
// A column moved from one data column index to another.
using TColumnMovedEvent = std::function<void(TDBGridEh& sender, int fromIndex, int toIndex)>;

namespace detail {
class DropMarker;
}

class TDBGridEh : public QAbstractScrollArea, private data::DataSetListener {
    Q_OBJECT
  public:
    explicit TDBGridEh(QWidget* parent = nullptr);
    ~TDBGridEh() override;

    // Binds the grid to `query` (not owned; nullptr unbinds). A query destroyed
    // while the grid lives must be unbound first.
    void setDataSet(data::Query* query);
    data::Query* dataSet() const { return query_; }

    // --- columns and hooks -------------------------------------------------
    // Appends a data column (texts code page 936).
    void addColumn(std::string fieldName, std::string title, TAlignment alignment, int width);
    int columnCount() const { return static_cast<int>(columns_.size()); }
    const TColumnEh& column(int index) const { return columns_.at(index); }
    // Changing a column's width or visibility takes effect at layoutChanged().
    TColumnEh& column(int index) { return columns_.at(index); }

    void setOnGetCellParams(TGetCellParamsEvent hook) { onGetCellParams_ = std::move(hook); }
    // Default: a message box with an error icon, captioned with the
    // application's title.
    void setOnError(TGridErrorEvent handler) { onError_ = std::move(handler); }
    // While OnGetCellParams runs: the 1-based position of the record of the row
    // being drawn (0 for a row without a record: the blank record, an empty
    // result), and a field of that record by name ("" for a row without a
    // record). Throws data::DbError("Field 'NAME' not found") for a name the
    // result does not have.
    int drawingRecNo() const { return drawingRecNo_; }
    std::string_view drawingFieldText(std::string_view fieldName) const;

    // --- appearance ----------------------------------------------------------
    static constexpr QRgb kOddRowColor = 0xFFECECFF;  // RGB (236, 236, 255)
    // The application font (Tahoma, 11 pixels, with a fallback for Chinese
    // glyphs; see ui::applicationFont) without subpixel antialiasing.
    static QFont defaultGridFont();

    // --- geometry (viewport pixels) -----------------------------------------
    const GridLayout& layout() const { return layout_; }
    // Rectangle of a grid cell (lines included); empty when it is not shown.
    QRect cellRect(int gridCol, int gridRow) const { return layout_.cellRect(gridCol, gridRow); }
    GridHit hitTest(QPoint point) const { return layout_.hitTest(point); }
    // The mouse cursor the grid shows over a point.
    enum class GridCursor { Normal, SelectRecords, SelectColumn, SizeColumn };
    GridCursor cursorAt(QPoint point) const;
    int displayRowCount() const;
    // Record position of a display row (0 for the blank record or no record).
    int recNoOfDisplayRow(int displayRow) const;
    int displayRowOfRecNo(int recNo) const;
    int currentDisplayRow() const;                     // 0 when there is no row at all
    int currentColumn() const { return currentCol_; }  // data column index
    void setCurrentColumn(int column);
    int topRow() const { return layout_.topRow(); }  // first display row shown
    int visibleRowCount() const { return layout_.fullyVisibleRows(); }

    // --- selection (dbgrideh_selection.cpp) ----------------------------------------
    const TDBGridEhSelection& selection() const { return selection_; }
    void clearSelection();
    bool isCellSelected(int column, int recNo) const;
    // Marks every record (Ctrl+A).
    void selectAllRecords();
    // Deletes the marked records, or the current one (Ctrl+Delete), after asking.
    void deleteRecords();

    // --- cell editor (dbgrideh_editor.cpp) ----------------------------------------
    bool editorOpen() const;
    QWidget* editorWidget() const;  // the read-only editor, nullptr when never opened
    // Opens the editor on the current cell; false (nothing opens) while a
    // selection exists, the grid lacks the focus, the data set cannot be
    // modified or the column has no field.
    bool openEditor();
    // Closes it; the grid takes the focus back when the editor had it.
    void closeEditor();

    // --- searching (dbgrideh_find.cpp) ---------------------------------------------
    // Looks for `text` (code page 936) in the column bound to the field
    // `fieldName` (the first visible one), or with AllColumns and no field name
    // in every visible column of a comparable type, else in the current column.
    // Steps from the current cell (All: starts at the first record) and wraps
    // once, so every cell is examined. Returns true on a match: its record is
    // current and its column the current column. Returns false when nothing
    // matches, the data set is closed or empty, or no column is visible: the
    // record, the column and the record's row in the visible page are those
    // of before (unless that record was the blank one, which the search
    // cancels). The display is not updated while records are visited.
    bool FindTextInGrid(const std::string& fieldName, const std::string& text, FindOptions options,
                        FindDirection direction, FindMatching matching);

    // Suspends the data set's notifications while the grid itself walks the
    // records (a bulk deletion, a search); the one refresh sent on resuming
    // keeps the selection and the scroll position. Calls nest.
    void suspendDisplay();
    void resumeDisplay();

    // Recomputes indicator width, row heights and scroll ranges.
    void layoutChanged();

    // --- redrawing (dbgrideh_paint.cpp) ------------------------------------------------
    // Repaint one grid cell, one grid row (0: the title row) across the grid.
    void invalidateCell(int gridCol, int gridRow);
    void invalidateRow(int gridRow);
    void invalidateTitle() { invalidateRow(0); }
    // Repaint one data column's title cell (nothing when it is not shown).
    void invalidateTitleOf(int column);

    // --- title buttons, sort markers, column sizing and moving (dbgrideh_titles.cpp)
    void setOnTitleBtnClick(TTitleBtnClickEvent handler) { onTitleBtnClick_ = std::move(handler); }
    // When unassigned, a change of the sort marking goes to the sorting
    // service (sortingservice.h).
    void setOnSortMarkingChanged(TNotifyEvent handler) {
        onSortMarkingChanged_ = std::move(handler);
    }
    void setOnColumnMoved(TColumnMovedEvent handler) { onColumnMoved_ = std::move(handler); }
    // The column's field type while the data set is open and has its field;
    // nullopt for a column without a field.
    std::optional<data::FieldType> columnFieldType(int column) const;
    bool columnSortable(int column) const { return sortableField(columnFieldType(column)); }
    TSortMarkerEh columnFirstSortMarker(int column) const {
        return firstSortMarker(columnFieldType(column));
    }
    // Sets a column's marker: a triangle takes it from every other column
    // (one marked column at most) and gives the column SortIndex 1; smNoneEh
    // leaves no column marked. Repaints the title row when anything changed.
    void setSortMarker(int column, TSortMarkerEh marker);
    // Columns carrying a marker, in display order (none or one).
    std::vector<int> sortMarkedColumns() const;
    // A click on a column's title button: raises OnTitleBtnClick, then
    // advances the column's marker (the Ctrl variant with `ctrl`) and reports
    // the change at once, or with `ctrl` when Ctrl is released while the grid
    // has the focus. Throws ColumnNotSortable, markers unchanged, for a column
    // that cannot be sorted.
    void titleBtnClick(int column, bool shift, bool ctrl);
    // Raises OnSortMarkingChanged, or asks the sorting service when unassigned.
    void sortMarkingChanged();
    bool sortNotificationPending() const { return sortPending_; }
    // Sets a column's width and rebuilds the layout.
    void setColumnWidth(int column, int width);
    // Moves a column to another display position, the columns between
    // shifting one place towards `from`; the current cell, the selection and
    // an open editor stay on their columns. Raises OnColumnMoved.
    void moveColumn(int from, int to);

    // The column gesture under way in the title row (for tests and the
    // window): Normal also while a title is only held down or while the mouse
    // selects.
    enum class GridMouseState { Normal, ColumnSizing, ColumnMoving };
    GridMouseState mouseState() const;
    int pressedTitle() const;        // data column held down; -1 for none
    bool titleShownPressed() const;  // held down with the mouse over it
    int sizingLineX() const;         // viewport x while sizing, else -1
    int moveFrom() const;            // while moving: the data column moved, else -1
    int moveTo() const;              // its destination; -1 also while none is under the mouse
    // The drop marker window; nullptr before the first column move.
    QWidget* dropMarker() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct PaintContext;

    void dataSetChanged(data::DataSetEvent event) override;
    bool dataOpen() const { return query_ != nullptr && query_->active(); }
    bool canEditRecords() const;
    // Whether a focus-out takes the focus to another control, away from the
    // grid and its editor.
    bool leavesGrid(const QFocusEvent& event) const;
    void updateScrollBars();
    // layoutChanged() without the repaint, for callers that know what changed.
    void relayout();
    void reportError(const std::string& message);

    // painting (dbgrideh_paint.cpp)
    void paintDataCell(QPainter& p, PaintContext& ctx, int col, int displayRow, QRect cell);
    void paintTitleCell(QPainter& p, PaintContext& ctx, int col, QRect cell);
    void paintIndicatorCell(QPainter& p, PaintContext& ctx, int displayRow, QRect cell);
    void paintEmptyArea(QPainter& p, PaintContext& ctx, int bottomOfRows);
    void paintSortMarker(QPainter& p, const PaintContext& ctx, int col, QRect textArea,
                         bool pressed);
    void paintSizingLine(QPainter& p);

    // navigation (dbgrideh_navigation.cpp)
    void ensureCurrentVisible();
    void moveToRecNo(int recNo);
    void moveBy(int rows);
    void moveDown();
    void moveUp();

    // selection (dbgrideh_selection.cpp)
    // Shift with a movement key or a click in a data cell: runs `move`, then
    // spans the rectangle from its anchor (the cell current before, when there
    // is no rectangle yet) to the new current cell.
    void extendRectangle(const std::function<void()>& move);

    // keys (dbgrideh_keys.cpp)
    bool handleKey(QKeyEvent* event);
    void pressEscape();

    // mouse (dbgrideh_mouse.cpp)
    void updateCursor(QPoint pos);
    void indicatorPress(int displayRow, Qt::KeyboardModifiers mods);
    void extendRecordsTo(int recNo);
    void columnZonePress(int column, Qt::KeyboardModifiers mods);
    void cellPress(const GridHit& hit, Qt::KeyboardModifiers mods, Qt::MouseButton button);
    void dragTo(QPoint pos);

    // title row (dbgrideh_titles.cpp)
    bool titlePress(QPoint pos);  // true when the press started a title gesture
    void titleMove(QPoint pos);
    void titleRelease(QPoint pos, Qt::KeyboardModifiers mods);
    void startColumnMove(QPoint pressPoint, QPoint mouse);
    void updateMoveDestination(QPoint pos);
    void autoScrollTick();
    // After anything scrolled or re-laid the columns during a move (keys, the
    // wheel, the auto-scroll timer, a resize): the destination and the drop
    // marker go to the column now under the mouse.
    void followMouseWhileMoving();
    void showDropMarker();
    // End a column sizing or move without applying it (Esc), and with it a
    // pressed title (the mouse capture lost).
    void cancelColumnGesture();
    void cancelTitleGestures();

    // cell editor (dbgrideh_editor.cpp)
    // Keeps an open editor over the current cell after the columns changed.
    void placeEditor();

    data::Query* query_ = nullptr;
    std::vector<TColumnEh> columns_;
    GridLayout layout_;
    TDBGridEhSelection selection_;
    int currentCol_ = 0;
    QFont smallFont_;
    // Measured once per font: text metrics of the grid font and the small one.
    struct FontMeasures;
    std::shared_ptr<const FontMeasures> measures_;
    const FontMeasures& measures();
    TGetCellParamsEvent onGetCellParams_;
    TGridErrorEvent onError_;
    int drawingRecNo_ = 0;
    bool ownRefresh_ = false;         // a refresh we caused by suspending display updates
    bool syncingScrollBars_ = false;  // scroll bars being set from the layout
    // What the held mouse button is doing: a pressed title, a column sizing
    // or move, a selection being dragged; one at a time.
    MouseGesture gesture_;
    bool sortPending_ = false;      // a Ctrl+click waits for Ctrl's key-up
    QTimer* autoScroll_ = nullptr;  // scrolls during a column move
    // In the grid's window, which would delete it with itself: a guarded pointer.
    QPointer<detail::DropMarker> dropMarker_;
    TTitleBtnClickEvent onTitleBtnClick_;
    TNotifyEvent onSortMarkingChanged_;
    TColumnMovedEvent onColumnMoved_;
    // The first error a paint met in the cell hook, shown after the paint;
    // the same error is shown again only after a paint without it.
    std::string paintError_;
    std::string shownPaintError_;
    QLineEdit* editor_ = nullptr;  // owned by the viewport
};

}  // namespace grid
