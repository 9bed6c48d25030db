// The title row: title buttons and sort markers, column sizing, column moving.
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QWheelEvent>
#include <functional>
#include <typeindex>

#include "data/fieldtype.h"
#include "grid/gridcolors.h"
#include "grid/sortingservice.h"
#include "gridfixture.h"

using namespace testing_support;

namespace {

using data::FieldType;
using grid::TDBGridEh;
using grid::TSortMarkerEh;
using Mouse = TDBGridEh::GridMouseState;
constexpr auto kNone = TSortMarkerEh::smNoneEh;
constexpr auto kDown = TSortMarkerEh::smDownEh;
constexpr auto kUp = TSortMarkerEh::smUpEh;
constexpr auto kCtrl = Qt::ControlModifier;

TEST(SortMarkerRules, FirstMarkerAndSortableTypes) {
    const struct {
        std::optional<FieldType> type;
        TSortMarkerEh first;
        bool sortable;
    } cases[] = {
        {std::nullopt, kDown, true},  // a column without a field
        {FieldType::String, kUp, true},      {FieldType::FixedChar, kUp, true},
        {FieldType::WideString, kUp, true},  {FieldType::Guid, kUp, true},
        {FieldType::Memo, kUp, true},        {FieldType::FmtMemo, kUp, true},
        {FieldType::WideMemo, kDown, false}, {FieldType::LargeInt, kDown, true},
        {FieldType::Integer, kDown, true},   {FieldType::Float, kDown, true},
        {FieldType::DateTime, kDown, true},  {FieldType::Variant, kDown, true},
        {FieldType::ADT, kDown, true},       {FieldType::Blob, kDown, false},
        {FieldType::VarBytes, kDown, false}, {FieldType::Graphic, kDown, false},
        {FieldType::Unknown, kDown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type ? static_cast<int>(*c.type) : -1);
        EXPECT_EQ(grid::firstSortMarker(c.type), c.first);
        EXPECT_EQ(grid::sortableField(c.type), c.sortable);
    }
}

TEST(SortMarkerRules, PlainClicksToggleAndCtrlClicksCycleToNone) {
    const struct {
        TSortMarkerEh current, first;
        bool ctrl;
        TSortMarkerEh next;
    } cases[] = {
        {kNone, kUp, false, kUp},    {kNone, kDown, false, kDown}, {kNone, kUp, true, kUp},
        {kNone, kDown, true, kDown}, {kUp, kUp, false, kDown},     {kDown, kUp, false, kUp},
        {kUp, kDown, false, kDown},  {kDown, kDown, false, kUp},   {kUp, kUp, true, kDown},
        {kDown, kUp, true, kNone},   {kDown, kDown, true, kUp},    {kUp, kDown, true, kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.current) << static_cast<int>(c.first) << c.ctrl);
        EXPECT_EQ(grid::advancedSortMarker(c.current, c.first, c.ctrl), c.next);
    }
}

class GridTitles : public GridTest {
  protected:
    // The parts rows as the engines give them: RowNum a number, the rest texts.
    void loadTyped(int count, int blobField = -1) {
        *rows_ = partsRows(count);
        rows_->setFieldType(0, FieldType::LargeInt);
        if (blobField >= 0) rows_->setFieldType(blobField, FieldType::Blob);
        query_.close();
        query_.open();
        focusGrid();
    }
    QRect title(int column) const { return grid_->cellRect(column + 1, 0); }
    // A point in a title's upper half, clear of the column-select strip and
    // of the sizing zones.
    QPoint titlePoint(int column) const {
        const QRect r = title(column);
        return QPoint(r.center().x(), r.top() + 3);
    }
    // x where the next column starts: the boundary a sizing zone surrounds.
    int boundary(int column) const { return title(column).right() + 1; }
    void press(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(grid_->viewport(), Qt::LeftButton, mods, at);
    }
    void moveTo(QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, grid_->viewport()->mapToGlobal(at), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid_->viewport(), &move);
    }
    void release(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseRelease(grid_->viewport(), Qt::LeftButton, mods, at);
    }
    void drag(QPoint from, QPoint to) {
        press(from);
        moveTo(QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        moveTo(to);
        release(to);
    }
    std::vector<std::string> fieldOrder() const {
        std::vector<std::string> names;
        for (int c = 0; c < grid_->columnCount(); ++c) names.push_back(grid_->column(c).fieldName);
        return names;
    }
    std::vector<TSortMarkerEh> markers() const {
        std::vector<TSortMarkerEh> m;
        for (int c = 0; c < grid_->columnCount(); ++c) m.push_back(grid_->column(c).sortMarker);
        return m;
    }
    // The marker a title shows on screen, read from the dark pixels in the
    // 16 pixels at its right end: an up triangle has one pixel (the apex) in
    // its top row and a full base below, a down one the other way round. The
    // box must be 7 x 8 with its left edge 12 pixels left of the title's
    // inner right edge (`shift`: one pixel right and down while pressed).
    TSortMarkerEh shownMarker(const QImage& image, int column, int shift = 0) const {
        const QRect r = title(column);
        QRect box;
        for (int y = r.top() + 2; y <= r.bottom() - 2; ++y) {
            for (int x = r.right() - 17; x <= r.right() - 3; ++x) {
                if (grid::greyValue(QColor(image.pixel(x, y))) < 64) box |= QRect(x, y, 1, 1);
            }
        }
        if (box.isEmpty()) return kNone;
        EXPECT_EQ(box.size(), QSize(7, 8));
        EXPECT_EQ(box.left(), r.right() - 1 - 12 + shift);
        auto dark = [&](int x, int y) { return grid::greyValue(QColor(image.pixel(x, y))) < 64; };
        const bool apexTop = dark(box.left() + 3, box.top()) && !dark(box.left(), box.top());
        const bool apexBottom =
            dark(box.left() + 3, box.bottom()) && !dark(box.left(), box.bottom());
        EXPECT_NE(apexTop, apexBottom);
        return apexTop ? kUp : kDown;
    }
    std::vector<std::string> rowNums() const {
        std::vector<std::string> out;
        for (int pos = 1; pos <= query_.recordCount(); ++pos)
            out.emplace_back(query_.fieldText(pos, 0));
        return out;
    }
};

TEST_F(GridTitles, ClicksMoveTheMarkerAndNeverTheRows) {
    loadTyped(5);
    goTo(2, 3);
    const std::vector<std::string> before = rowNums();
    int changes = 0;
    grid_->setOnSortMarkingChanged([&](TDBGridEh&) { ++changes; });
    int clicks = 0;
    grid_->setOnTitleBtnClick([&](TDBGridEh&, int col, grid::TColumnEh& column) {
        ++clicks;
        EXPECT_EQ(col, 1);
        EXPECT_EQ(column.fieldName, "ComponentNo");
    });
    // "图号" is text: up first, then the two triangles in turn.
    for (TSortMarkerEh expected : {kUp, kDown, kUp}) {
        click(titlePoint(1));
        EXPECT_EQ(shownMarker(grab(), 1), expected);
        EXPECT_EQ(grid_->column(1).sortIndex, 1);
        EXPECT_EQ(grid_->sortMarkedColumns(), std::vector<int>{1});
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(changes, 3);
    grid_->setOnTitleBtnClick(nullptr);
    // "序号" is a number: down first; "图号" loses its marker.
    click(titlePoint(0));
    const QImage image = grab();
    EXPECT_EQ(shownMarker(image, 0), kDown);
    EXPECT_EQ(shownMarker(image, 1), kNone);
    EXPECT_EQ(grid_->column(1).sortIndex, 0);
    EXPECT_EQ(grid_->sortMarkedColumns(), std::vector<int>{0});
    // A title click changes neither the rows, nor the current cell, nor the selection.
    EXPECT_EQ(rowNums(), before);
    EXPECT_EQ(query_.recNo(), 2);
    EXPECT_EQ(grid_->currentColumn(), 3);
    EXPECT_TRUE(grid_->selection().empty());
}

TEST_F(GridTitles, CtrlClicksCycleAndReportWhenCtrlComesUp) {
    loadTyped(3);
    int changes = 0;
    grid_->setOnSortMarkingChanged([&](TDBGridEh&) { ++changes; });
    for (TSortMarkerEh expected : {kUp, kDown, kNone}) {
        click(titlePoint(1), kCtrl);
        EXPECT_EQ(grid_->column(1).sortMarker, expected);
        EXPECT_EQ(shownMarker(grab(), 1), expected);
        EXPECT_EQ(changes, 0);
        EXPECT_TRUE(grid_->sortNotificationPending());
    }
    QTest::keyRelease(grid_.get(), Qt::Key_Control);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(grid_->sortNotificationPending());
    QTest::keyRelease(grid_.get(), Qt::Key_Control);
    EXPECT_EQ(changes, 1);  // sent once
    // A number column cycles down, up, none; a Ctrl+click leaves the other
    // column's marker to the one-marker rule, which clears it anyway.
    click(titlePoint(1));
    EXPECT_EQ(changes, 2);
    for (TSortMarkerEh expected : {kDown, kUp, kNone}) {
        click(titlePoint(0), kCtrl);
        EXPECT_EQ(markers()[0], expected);
        EXPECT_EQ(markers()[1], kNone);
    }
    // Ctrl released while another control has the focus: the grid hears
    // nothing, and the notification waits for the next key-up in the grid.
    focusElsewhere();
    QTest::keyRelease(other_, Qt::Key_Control);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(grid_->sortNotificationPending());
    focusGrid();
    QTest::keyRelease(grid_.get(), Qt::Key_Control);
    EXPECT_EQ(changes, 3);
}

TEST_F(GridTitles, WithoutAHandlerTheSortingServiceFindsNoAdapter) {
    loadTyped(4);
    const std::vector<std::string> before = rowNums();
    click(titlePoint(1));
    click(titlePoint(5), kCtrl);
    QTest::keyRelease(grid_.get(), Qt::Key_Control);
    EXPECT_EQ(rowNums(), before);
    // An adapter registered for the data set's class is what would sort.
    int applied = 0;
    grid::registerSortAdapter(typeid(data::Query), [&](TDBGridEh&, data::Query&) { ++applied; });
    click(titlePoint(1));
    EXPECT_EQ(applied, 1);
    click(titlePoint(1), kCtrl);
    EXPECT_EQ(applied, 1);
    QTest::keyRelease(grid_.get(), Qt::Key_Control);
    EXPECT_EQ(applied, 2);
    grid::registerSortAdapter(typeid(data::Query), nullptr);
    click(titlePoint(1));
    EXPECT_EQ(applied, 2);
}

TEST_F(GridTitles, AColumnThatCannotBeSortedReportsItAndKeepsTheMarkers) {
    loadTyped(3, 5);  // FilePath held as binary data
    click(titlePoint(1));
    click(titlePoint(5));
    // The default error handler's box: the text, a full stop added.
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{text::cp("该栏位不可以排序") + "."});
    EXPECT_EQ(boxes_.boxes.at(0).icon, platform::MessageIcon::Error);
    EXPECT_EQ(markers(), (std::vector<TSortMarkerEh>{kNone, kUp, kNone, kNone, kNone, kNone}));
    EXPECT_EQ(grid_->pressedTitle(), -1);
}

// Collects the region of every paint a widget receives.
struct PaintSpy : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

TEST_F(GridTitles, AMarkerChangeRepaintsTheTitleRowOnly) {
    loadTyped(20);
    grab();
    PaintSpy spy;
    grid_->viewport()->installEventFilter(&spy);
    QApplication::processEvents();
    spy.painted = QRegion();
    click(titlePoint(2));
    QApplication::processEvents();
    grid_->viewport()->removeEventFilter(&spy);
    const QRect titleRow(0, 0, grid_->viewport()->width(), grid_->layout().titleHeight());
    EXPECT_FALSE(spy.painted.isEmpty());
    EXPECT_TRUE(spy.painted.subtracted(QRegion(titleRow)).isEmpty());
}

// A click, a move and a resize repaint what they changed and little more:
// every pixel that differs afterwards lies in the repainted region, and the
// region keeps off the titles and columns that stayed as they were.
TEST_F(GridTitles, RepaintsCoverWhatChangedAndNoMore) {
    loadTyped(20);
    PaintSpy spy;
    const int height = grid_->viewport()->height();
    auto strip = [&](int first, int last) {  // data columns first..last, full height
        const int left = title(first).left();
        return QRect(left, 0, title(last).right() - left + 1, height);
    };
    const struct {
        const char* why;
        std::function<void()> act;
        std::function<QRegion()> within;  // after the act
        std::function<QRegion()> outside;
    } cases[] = {
        {"first marker", [&] { click(titlePoint(2)); }, [&] { return QRegion(title(2)); },
         [&] { return QRegion(title(1)) + title(3); }},
        {"marker moves on", [&] { click(titlePoint(4)); },
         [&] { return QRegion(title(2)) + title(4); },
         [&] { return QRegion(title(3)) + title(5) + title(1); }},
        // The drop marker, 7 pixels wide on the destination's edge, leaves
        // its own strip to repaint when it goes.
        {"move right", [&] { drag(titlePoint(1), titlePoint(3)); },
         [&] { return QRegion(strip(1, 3).adjusted(-4, 0, 4, 0)); },
         [&] { return QRegion(title(0).adjusted(0, 0, -4, 0)) + title(4).adjusted(4, 0, 0, 0); }},
        {"move left, first column", [&] { drag(titlePoint(4), titlePoint(0)); },
         [&] { return QRegion(strip(0, 4).adjusted(-4, 0, 4, 0)); },
         [&] { return QRegion(title(5).adjusted(4, 0, 0, 0)); }},
        {"resize",
         [&] {
             drag(QPoint(boundary(3) - 1, titlePoint(3).y()),
                  QPoint(boundary(3) + 30, titlePoint(3).y()));
         },
         [&] { return QRegion(QRect(title(3).left(), 0, grid_->viewport()->width(), height)); },
         [&] { return QRegion(title(2)) + title(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QImage before = grab();
        grid_->viewport()->installEventFilter(&spy);
        QApplication::processEvents();
        spy.painted = QRegion();
        c.act();
        QApplication::processEvents();
        grid_->viewport()->removeEventFilter(&spy);
        const QImage after = grab();
        EXPECT_FALSE(spy.painted.isEmpty());
        EXPECT_TRUE(spy.painted.subtracted(c.within()).isEmpty());
        EXPECT_FALSE(spy.painted.intersects(c.outside()));
        int missed = 0;
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) != after.pixel(x, y) && !spy.painted.contains(QPoint(x, y)))
                    ++missed;
            }
        }
        EXPECT_EQ(missed, 0) << "changed pixels left unpainted";
    }
}

TEST_F(GridTitles, APressedTitleIsSunkenWhileTheMouseIsOverIt) {
    loadTyped(3);
    click(titlePoint(1));  // a marker, to see it shift with the caption
    const QPoint at(titlePoint(1).x(), title(1).top() + 2);
    press(at);
    EXPECT_EQ(grid_->pressedTitle(), 1);
    EXPECT_TRUE(grid_->titleShownPressed());
    QImage image = grab();
    const QRect inner = title(1).adjusted(0, 0, -1, -1);
    const QRgb dark = grid_->palette().color(QPalette::Dark).rgb();
    EXPECT_EQ(image.pixel(inner.topLeft()), dark);  // sunken: dark top-left edge
    EXPECT_EQ(shownMarker(image, 1, 1), kUp);
    // Up and out of the grid: raised; back: pressed again. Within 3 pixels
    // of the press it stays a click.
    moveTo(QPoint(at.x(), -1));
    EXPECT_FALSE(grid_->titleShownPressed());
    image = grab();
    EXPECT_NE(image.pixel(inner.topLeft()), dark);
    EXPECT_EQ(shownMarker(image, 1), kUp);
    moveTo(at + QPoint(3, 3));
    EXPECT_TRUE(grid_->titleShownPressed());
    release(at + QPoint(3, 3));
    EXPECT_EQ(grid_->column(1).sortMarker, kDown);
    EXPECT_EQ(grid_->pressedTitle(), -1);
    EXPECT_NE(grab().pixel(inner.topLeft()), dark);
    // Released outside the pressed title: no click.
    press(at);
    moveTo(QPoint(at.x(), -1));
    release(QPoint(at.x(), -1));
    EXPECT_EQ(grid_->column(1).sortMarker, kDown);
    EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
}

TEST_F(GridTitles, FourPixelsOfTravelTurnAPressIntoAMove) {
    loadTyped(3);
    const QPoint at = titlePoint(2);
    const struct {
        QPoint by;
        bool moves;
    } cases[] = {
        {{3, 0}, false}, {{-3, 3}, false}, {{0, 3}, false}, {{4, 0}, true},
        {{-4, 0}, true}, {{0, 4}, true},   {{2, -4}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.by.x() << "," << c.by.y());
        press(at);
        moveTo(at + c.by);
        EXPECT_EQ(grid_->mouseState(), c.moves ? Mouse::ColumnMoving : Mouse::Normal);
        EXPECT_EQ(grid_->pressedTitle(), c.moves ? -1 : 2);
        release(at + c.by);
        EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
        // A short move is a click (the marker advances); a drag within the
        // same column moves nothing.
        EXPECT_EQ(grid_->column(2).sortMarker != kNone, !c.moves);
        grid_->setSortMarker(2, kNone);
    }
    EXPECT_EQ(fieldOrder()[2], "ComponentVer");
}

TEST_F(GridTitles, SizingZoneEdges) {
    loadTyped(3);
    const int titleY = title(1).top() + 3;
    const struct {
        int column, dx;
        bool sizing;
    } cases[] = {{1, -4, false}, {1, -3, true},  {1, 0, true},  {1, 4, true},
                 {1, 5, false},  {0, -4, false}, {0, -3, true}, {0, 4, true},
                 {5, -4, false}, {5, -3, true},  {5, 4, true},  {5, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " dx " << c.dx);
        const QPoint at(boundary(c.column) + c.dx, titleY);
        EXPECT_EQ(grid_->cursorAt(at) == TDBGridEh::GridCursor::SizeColumn, c.sizing);
        // Right of the last column there is no title to press.
        const bool overTitle = grid_->hitTest(at).area == grid::HitArea::Title;
        press(at);
        EXPECT_EQ(grid_->mouseState() == Mouse::ColumnSizing, c.sizing);
        EXPECT_EQ(grid_->pressedTitle() >= 0, !c.sizing && overTitle);  // the zone comes first
        QTest::keyClick(grid_.get(), Qt::Key_Escape);
        release(at);
        EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
    }
    // The column-select strip gives way to the zone; data rows and the
    // indicator column's boundary have none.
    const QRect t = title(1);
    EXPECT_EQ(grid_->cursorAt(QPoint(boundary(1), t.bottom() - 1)),
              TDBGridEh::GridCursor::SizeColumn);
    EXPECT_EQ(grid_->cursorAt(QPoint(boundary(1) - 5, t.bottom() - 1)),
              TDBGridEh::GridCursor::SelectColumn);
    EXPECT_NE(grid_->cursorAt(QPoint(boundary(1), cellCenter(1, 1).y())),
              TDBGridEh::GridCursor::SizeColumn);
    EXPECT_NE(grid_->cursorAt(QPoint(grid_->layout().indicatorWidth() + 1, titleY)),
              TDBGridEh::GridCursor::SizeColumn);
    // The last column's boundary is a zone too.
    EXPECT_EQ(grid_->cursorAt(QPoint(boundary(5) + 2, titleY)), TDBGridEh::GridCursor::SizeColumn);
}

// The column-select strip is the lowest 7 pixels of a title: its top pixel
// selects the column, the pixel above it presses the title; the same for the
// first and the last data column.
TEST_F(GridTitles, TheColumnSelectStripEndsAtItsTopPixel) {
    loadTyped(3);
    for (int column : {0, 5}) {
        SCOPED_TRACE(column);
        const QRect t = title(column);
        const int x = t.left() + t.width() / 3;
        const int stripTop = t.bottom() + 1 - 7;
        click(QPoint(x, stripTop - 1));
        EXPECT_TRUE(grid_->selection().empty());
        EXPECT_NE(grid_->column(column).sortMarker, kNone);
        click(QPoint(x, stripTop));
        EXPECT_EQ(grid_->selection().columns().columns(), std::vector<int>{column});
        key(Qt::Key_Escape);
        grid_->setSortMarker(column, kNone);
    }
}

TEST_F(GridTitles, DraggingABoundarySizesTheColumn) {
    loadTyped(3);
    const int titleY = title(1).top() + 3;
    const int left = title(1).left();
    QImage plain = grab();
    // While dragging, an inverting line runs across the grid at the new edge.
    press(QPoint(boundary(1) - 2, titleY));
    moveTo(QPoint(boundary(1) + 23, titleY));
    EXPECT_EQ(grid_->sizingLineX(), boundary(1) + 25);
    const QImage sizing = grab();
    const QPoint lineDot(boundary(1) + 24, grid_->viewport()->height() - 3);
    const QColor under(plain.pixel(lineDot));
    EXPECT_EQ(QColor(sizing.pixel(lineDot)),
              QColor(255 - under.red(), 255 - under.green(), 255 - under.blue()));
    release(QPoint(boundary(1) + 23, titleY));
    EXPECT_EQ(grid_->column(1).width, 225);
    EXPECT_EQ(title(1).width(), 225);
    EXPECT_EQ(grid_->mouseState(), Mouse::Normal);

    // A pixel or less is ignored; two are taken; beyond the window is fine.
    const struct {
        int lineAt;  // from the column's left edge
        int width;
    } cases[] = {{0, 225}, {1, 225}, {-30, 225}, {2, 2}, {900, 900}, {40, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineAt);
        drag(QPoint(boundary(1), titleY), QPoint(left + c.lineAt, titleY));
        EXPECT_EQ(grid_->column(1).width, c.width);
    }
    // Esc abandons a sizing.
    press(QPoint(boundary(1), titleY));
    moveTo(QPoint(boundary(1) + 50, titleY));
    QTest::keyClick(grid_.get(), Qt::Key_Escape);
    release(QPoint(boundary(1) + 50, titleY));
    EXPECT_EQ(grid_->column(1).width, 40);
}

TEST_F(GridTitles, DraggingATitleMovesTheColumn) {
    loadTyped(3);
    std::vector<std::pair<int, int>> moved;
    grid_->setOnColumnMoved([&](TDBGridEh&, int from, int to) { moved.emplace_back(from, to); });
    // Right of the origin: the marker stands on the destination's right line.
    press(titlePoint(1));
    moveTo(titlePoint(1) + QPoint(10, 0));
    moveTo(titlePoint(3));
    EXPECT_EQ(grid_->mouseState(), Mouse::ColumnMoving);
    EXPECT_EQ(grid_->moveFrom(), 1);
    EXPECT_EQ(grid_->moveTo(), 3);
    QWidget* marker = grid_->dropMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->isVisible());
    const QPoint lineTop = grid_->viewport()->mapToGlobal(QPoint(title(3).right(), -4));
    const QPoint lineBottom =
        grid_->viewport()->mapToGlobal(QPoint(0, grid_->viewport()->height() - 1 + 4));
    EXPECT_EQ(QRect(marker->mapToGlobal(QPoint(0, 0)), marker->size()),
              QRect(lineTop.x() - 3, lineTop.y(), 7, lineBottom.y() - lineTop.y() + 1));
    const QImage drawn = marker->grab().toImage();
    const QColor red(255, 0, 0);
    EXPECT_EQ(QColor(drawn.pixel(3, drawn.height() / 2)), red);  // the line
    EXPECT_EQ(QColor(drawn.pixel(0, 0)), red);                   // the arrowheads' bases
    EXPECT_EQ(QColor(drawn.pixel(6, drawn.height() - 1)), red);
    release(titlePoint(3));
    EXPECT_FALSE(marker->isVisible());
    EXPECT_EQ(fieldOrder(), (std::vector<std::string>{"RowNum", "ComponentVer", "Station",
                                                      "ComponentNo", "SuccessName", "FilePath"}));
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1, 3}}));

    // Left of the origin: one pixel left of the destination's left edge.
    press(titlePoint(4));
    moveTo(titlePoint(2));
    EXPECT_EQ(marker->mapToGlobal(QPoint(3, 0)).x(),
              grid_->viewport()->mapToGlobal(QPoint(title(2).left() - 1, 0)).x());
    // Onto the indicator column: the first data position.
    moveTo(QPoint(grid_->layout().indicatorWidth() / 2, titlePoint(0).y()));
    EXPECT_EQ(grid_->moveTo(), 0);
    release(QPoint(grid_->layout().indicatorWidth() / 2, titlePoint(0).y()));
    EXPECT_EQ(fieldOrder()[0], "SuccessName");
    EXPECT_EQ(moved.back(), (std::pair<int, int>{4, 0}));
    // Right of the last column: the last position.
    drag(titlePoint(0), QPoint(grid_->viewport()->width() - 2, titlePoint(0).y()));
    EXPECT_EQ(fieldOrder().back(), "SuccessName");
    // Esc abandons a move and takes the marker away.
    press(titlePoint(0));
    moveTo(titlePoint(3));
    QTest::keyClick(grid_.get(), Qt::Key_Escape);
    EXPECT_FALSE(marker->isVisible());
    release(titlePoint(3));
    EXPECT_EQ(fieldOrder().back(), "SuccessName");
    EXPECT_EQ(moved.size(), 3u);
}

TEST_F(GridTitles, AMoveKeepsTheCurrentCellSelectionAndEditorOnTheirColumns) {
    loadTyped(5);
    goTo(2, 2);  // ComponentVer
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier, cellCenter(2, 2));
    ASSERT_TRUE(grid_->editorOpen());
    grid_->moveColumn(2, 5);
    EXPECT_EQ(grid_->currentColumn(), 5);
    EXPECT_TRUE(grid_->editorOpen());
    EXPECT_EQ(grid_->editorWidget()->geometry(), grid_->cellRect(6, 2).adjusted(0, 0, -1, -1));
    key(Qt::Key_Escape);
    // A rectangle over columns 1..2 (ComponentNo, Station) follows them.
    goTo(1, 1);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    grid_->moveColumn(0, 4);  // RowNum to the right of both
    EXPECT_TRUE(grid_->isCellSelected(0, 1));
    EXPECT_TRUE(grid_->isCellSelected(1, 2));
    EXPECT_FALSE(grid_->isCellSelected(2, 1));
    EXPECT_EQ(grid_->column(0).fieldName, "ComponentNo");
    // A column selection follows its columns.
    const QRect strip = title(3);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(strip.center().x(), strip.bottom() - 2));
    const std::string selected = grid_->column(3).fieldName;
    grid_->moveColumn(3, 0);
    EXPECT_EQ(grid_->selection().columns().columns(), std::vector<int>{0});
    EXPECT_EQ(grid_->column(0).fieldName, selected);
}

TEST_F(GridTitles, MovingBeyondTheEdgeScrollsAColumnEveryTick) {
    loadTyped(3);
    grid_->setGeometry(0, 0, 360, 300);
    QApplication::processEvents();
    ASSERT_GT(grid_->layout().maxLeftColumn(), 0);
    press(titlePoint(0));
    const QPoint outside(grid_->viewport()->width() + 20, titlePoint(0).y());
    moveTo(outside);
    QTest::qWait(400);
    EXPECT_EQ(grid_->layout().leftColumn(), grid_->layout().maxLeftColumn());
    EXPECT_EQ(grid_->moveTo(), grid_->columnCount() - 1);
    release(outside);
    EXPECT_EQ(fieldOrder().back(), "RowNum");
    EXPECT_FALSE(grid_->dropMarker()->isVisible());
}

// The destination follows the mouse whatever scrolls the columns under it:
// the keys that move the current column sideways, and a sideways wheel.
TEST_F(GridTitles, DuringAMoveTheDestinationFollowsTheMouseAfterAnyScroll) {
    grid_->setGeometry(0, 0, 360, 300);
    const std::vector<std::string> start = {"RowNum",  "ComponentNo", "ComponentVer",
                                            "Station", "SuccessName", "FilePath"};
    const struct {
        const char* why;
        int currentColumn;
        std::function<void(TDBGridEh&)> scroll;
    } cases[] = {
        {"End", 0, [](TDBGridEh& g) { QTest::keyClick(&g, Qt::Key_End); }},
        {"Tab", 2, [](TDBGridEh& g) { QTest::keyClick(&g, Qt::Key_Tab); }},
        {"Right", 2, [](TDBGridEh& g) { QTest::keyClick(&g, Qt::Key_Right); }},
        {"Ctrl+Right", 0, [](TDBGridEh& g) { QTest::keyClick(&g, Qt::Key_Right, kCtrl); }},
        {"wheel", 0,
         [](TDBGridEh& g) {
             const QPoint at(100, 10);
             QWheelEvent wheel(at, g.viewport()->mapToGlobal(at), QPoint(), QPoint(-120, 0),
                               Qt::LeftButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(g.viewport(), &wheel);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        loadTyped(3);
        ASSERT_EQ(fieldOrder(), start);
        goTo(1, c.currentColumn);
        grid_->horizontalScrollBar()->setValue(0);
        ASSERT_EQ(grid_->layout().leftColumn(), 0);
        // Column 1 dragged onto column 2, which stays under the mouse.
        press(titlePoint(1));
        const QPoint mouse = titlePoint(2);
        moveTo(mouse);
        ASSERT_EQ(grid_->moveTo(), 2);
        c.scroll(*grid_);
        ASSERT_GT(grid_->layout().leftColumn(), 0);
        const int under = grid_->hitTest(mouse).column;
        ASSERT_GE(under, 0);
        EXPECT_EQ(grid_->moveTo(), under);
        // The marker stands on the edge of the column now under the mouse.
        const QRect t = title(under);
        const int lineX = under > 1 ? t.right() : t.left() - 1;
        EXPECT_EQ(grid_->dropMarker()->mapToGlobal(QPoint(3, 0)).x(),
                  grid_->viewport()->mapToGlobal(QPoint(lineX, 0)).x());
        release(mouse);
        std::vector<std::string> expected = start;
        const std::string moved = expected[1];
        expected.erase(expected.begin() + 1);
        expected.insert(expected.begin() + under, moved);
        EXPECT_EQ(fieldOrder(), expected);
        grid_->moveColumn(under, 1);  // back to the starting order
    }
}

// Every column between origin and destination shifts one place towards the
// origin, both ways, between the first and the last position included.
TEST_F(GridTitles, AMoveShiftsTheColumnsBetweenByOnePlace) {
    loadTyped(3);
    const std::vector<std::string> start = fieldOrder();
    const struct {
        int from, to;
        std::vector<int> order;  // indexes into the starting order
    } cases[] = {
        {5, 0, {5, 0, 1, 2, 3, 4}},  {0, 5, {1, 2, 3, 4, 5, 0}}, {4, 1, {0, 4, 1, 2, 3, 5}},
        {1, 4, {0, 2, 3, 4, 1, 5}},  {1, 0, {1, 0, 2, 3, 4, 5}}, {4, 5, {0, 1, 2, 3, 5, 4}},
        {3, 3, {0, 1, 2, 3, 4, 5}},  {6, 0, {0, 1, 2, 3, 4, 5}}, {0, 6, {0, 1, 2, 3, 4, 5}},
        {-1, 0, {0, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        grid_->moveColumn(c.from, c.to);
        std::vector<std::string> expected;
        for (int i : c.order) expected.push_back(start[i]);
        EXPECT_EQ(fieldOrder(), expected);
        // Back to the starting order for the next case.
        if (c.from != c.to && c.from >= 0 && c.from < 6 && c.to >= 0 && c.to < 6)
            grid_->moveColumn(c.to, c.from);
        ASSERT_EQ(fieldOrder(), start);
    }
    // Through the mouse, leftwards onto the first data column.
    drag(titlePoint(4), titlePoint(0));
    EXPECT_EQ(fieldOrder(), (std::vector<std::string>{start[4], start[0], start[1], start[2],
                                                      start[3], start[5]}));
}

TEST_F(GridTitles, OneDataColumnMovesNowhere) {
    loadTyped(3);
    TDBGridEh one(&window_);
    one.addColumn("RowNum", text::cp("序号"), grid::TAlignment::taCenter, 30);
    one.setDataSet(&query_);
    one.setGeometry(0, 0, 300, 200);
    one.show();
    const QPoint at = one.cellRect(1, 0).center() - QPoint(0, 4);
    QTest::mousePress(one.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    for (QPoint p : {at + QPoint(10, 0), QPoint(200, at.y()), QPoint(-30, at.y())}) {
        QMouseEvent move(QEvent::MouseMove, p, one.viewport()->mapToGlobal(p), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(one.viewport(), &move);
        EXPECT_EQ(one.moveTo(), 0);
    }
    QTest::mouseRelease(one.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, at.y()));
    EXPECT_EQ(one.columnCount(), 1);
    EXPECT_FALSE(one.dropMarker()->isVisible());
    one.setDataSet(nullptr);
}

TEST_F(GridTitles, LosingTheMouseEndsEveryGesture) {
    loadTyped(3);
    QWidget box;
    box.setGeometry(950, 0, 50, 50);
    press(titlePoint(1));
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(grid_->pressedTitle(), -1);
    release(titlePoint(1));
    EXPECT_EQ(grid_->column(1).sortMarker, kNone);  // no click after the cancel

    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    press(titlePoint(1));
    moveTo(titlePoint(3));
    ASSERT_TRUE(grid_->dropMarker()->isVisible());
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
    EXPECT_FALSE(grid_->dropMarker()->isVisible());
    release(titlePoint(3));
    EXPECT_EQ(fieldOrder()[1], "ComponentNo");
}

TEST_F(GridTitles, ARightButtonsReleaseEndsNoTitleGesture) {
    loadTyped(3);
    // The right button goes down first (any press ends the gesture under
    // way) and comes up while the left one is held: the gesture goes on and
    // the left button's release applies it.
    const int titleY = title(1).top() + 3;
    const struct {
        const char* name;
        QPoint from, to;
        Mouse state;
        int pressed;
    } cases[] = {
        {"click", titlePoint(2), titlePoint(2), Mouse::Normal, 2},
        {"sizing", {boundary(1), titleY}, {boundary(1) + 30, titleY}, Mouse::ColumnSizing, -1},
        {"move", titlePoint(1), titlePoint(3), Mouse::ColumnMoving, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mousePress(grid_->viewport(), Qt::RightButton, Qt::NoModifier, cellCenter(0, 1));
        press(c.from);
        moveTo(c.to);
        QTest::mouseRelease(grid_->viewport(), Qt::RightButton, Qt::NoModifier, c.to);
        EXPECT_EQ(grid_->mouseState(), c.state);
        EXPECT_EQ(grid_->pressedTitle(), c.pressed);
        release(c.to);
        EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
    }
    // The move took ComponentNo (the column sized) behind ComponentVer (the
    // column clicked) and Station.
    EXPECT_EQ(fieldOrder(), (std::vector<std::string>{"RowNum", "ComponentVer", "Station",
                                                      "ComponentNo", "SuccessName", "FilePath"}));
    EXPECT_EQ(grid_->column(1).sortMarker, kUp);
    EXPECT_EQ(grid_->column(3).width, 230);
}

TEST_F(GridTitles, ADoubleClickOnATitleAdvancesTheMarkerOnce) {
    loadTyped(3);
    // Through the window, as the window system delivers it: press, release,
    // then the second press followed by the double click, and a release.
    auto doubleClick = [&](QPoint at) {
        QTest::mouseDClick(window_.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                           grid_->viewport()->mapTo(&window_, at));
    };
    doubleClick(titlePoint(1));
    EXPECT_EQ(grid_->column(1).sortMarker, kUp);
    EXPECT_EQ(grid_->pressedTitle(), -1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    doubleClick(titlePoint(1));
    EXPECT_EQ(grid_->column(1).sortMarker, kDown);
    // On a sizing zone it neither sizes nor clicks.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    doubleClick(QPoint(boundary(1), titlePoint(1).y()));
    EXPECT_EQ(grid_->mouseState(), Mouse::Normal);
    EXPECT_EQ(grid_->column(1).width, 200);
}

TEST_F(GridTitles, AMarkerInASelectedColumnIsDrawnInTheSelectionTextColour) {
    loadTyped(3);
    click(titlePoint(1));
    const QRect t = title(1);
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(t.center().x(), t.bottom() - 2));  // the column-select strip
    ASSERT_EQ(grid_->selection().columns().columns(), std::vector<int>{1});
    const QImage image = grab();
    const QRgb selectionText = grid_->palette().color(QPalette::HighlightedText).rgb();
    const QRgb face = grid_->palette().color(QPalette::Button).rgb();
    ASSERT_NE(selectionText, face);
    int marker = 0;
    for (int y = t.top() + 2; y <= t.bottom() - 2; ++y) {
        for (int x = t.right() - 13; x <= t.right() - 7; ++x)
            marker += image.pixel(x, y) == selectionText;
    }
    EXPECT_GE(marker, 15);                    // the outline of the triangle
    EXPECT_EQ(shownMarker(image, 1), kNone);  // nothing in the usual dark pen
}

TEST_F(GridTitles, ATitleTooNarrowShowsNoMarker) {
    loadTyped(3);
    click(titlePoint(2));
    EXPECT_EQ(shownMarker(grab(), 2), kUp);
    // 18 pixels leave 15 inside the lines and the bevel: too few for the
    // 16-pixel marker area, so the title looks as it does without a marker.
    grid_->setColumnWidth(2, 18);
    EXPECT_EQ(grid_->column(2).sortMarker, kUp);
    const QImage marked = grab().copy(title(2));
    grid_->setSortMarker(2, kNone);
    EXPECT_EQ(grab().copy(title(2)), marked);
    grid_->setSortMarker(2, kUp);
    grid_->setColumnWidth(2, 19);
    EXPECT_EQ(shownMarker(grab(), 2), kUp);
}

}  // namespace
