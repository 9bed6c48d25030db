// The title row of the result grid with a million rows, offscreen, against
// QTableView with its QHeaderView over a table model serving the same rows,
// in the same run. Each gesture is made with mouse events placed from the
// widgets' geometry and ends when the event loop has repainted what it
// changed. Prints the median of each, with the ratio grid / table view:
//   a title click (the grid's sort marker, the header's sort indicator),
//   a column resize by dragging its right boundary,
//   a column move by dragging its title, and a whole page repainted;
// and for the grid alone: Ctrl+Delete of 20,000 marked records at the start.
// Goals: each gesture under 5 ms and no slower than the table view; the
// deletion under 50 ms.
#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "gridbench.h"
#include "text/text.h"

namespace {

using bench::Clock;
using bench::kColumns;
using bench::kFields;
using bench::kRows;
using bench::kWidths;
using bench::median;
using bench::ms;

constexpr int kRuns = 31;
constexpr int kMarked = 20000;

// Median time of `gesture`, each run followed by the repaint it caused.
double timed(const std::function<void(int run)>& gesture) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        gesture(run);
        QApplication::processEvents();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return median(times);
}

data::ResultSet partsRows() {
    data::ResultSet rs(std::vector<std::string>(std::begin(kFields), std::end(kFields)));
    rs.setFieldType(0, data::FieldType::LargeInt);
    rs.reserve(kRows, static_cast<std::size_t>(kRows) * 40);
    const std::string ok = text::cp("成功");
    for (int i = 1; i <= kRows; ++i) {
        const std::string n = std::to_string(i);
        rs.appendText(n);
        rs.appendText("PN-" + n);
        rs.appendText("A");
        rs.appendText("WS1");
        rs.appendText(ok);
        rs.appendText("/parts/PN-" + n + ".dxf");
    }
    return rs;
}

// The same rows for the table view, converted when asked for, as the grid does.
class RowsModel : public QAbstractTableModel {
  public:
    explicit RowsModel(const data::Query& query) : query_(query) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : query_.recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : query_.fieldCount();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return text::toQString(query_.fieldText(index.row() + 1, index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
        return QString::fromLatin1(kFields[section]);
    }

  private:
    const data::Query& query_;
};

void sendMove(QWidget* w, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, from);
    sendMove(w, QPoint((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
    sendMove(w, to);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, to);
}

// Counts the paints a widget receives, to show that each gesture was repainted.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

void report(const char* what, double grid, double table) {
    std::printf("%-34s grid %7.3f ms   table view %7.3f ms   ratio %.2f\n", what, grid, table,
                grid / table);
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    auto rows = std::make_shared<const data::ResultSet>(partsRows());
    data::Connection connection([rows](const data::ConnectionString&) {
        return std::make_unique<testing_support::MemoryEngine>(rows);
    });
    connection.setConnectionString("Data Source=memory");
    data::Query query(connection);
    query.setSql("select * from vwPartPdfs");
    query.open();
    data::Query tableQuery(connection);  // the table view's own copy of the rows
    tableQuery.setSql("select * from vwPartPdfs");
    tableQuery.open();

    QWidget host;  // the grid inside a window, as in the program
    grid::TDBGridEh grid(&host);
    for (int c = 0; c < 6; ++c)
        grid.addColumn(kFields[c], kFields[c], grid::TAlignment::taCenter, kWidths[c]);
    grid.setDataSet(&query);
    host.resize(800, 600);
    grid.setGeometry(0, 0, 800, 600);
    host.show();

    RowsModel model(tableQuery);
    QTableView table;
    table.setModel(&model);
    for (int c = 0; c < 6; ++c) table.setColumnWidth(c, kWidths[c]);
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(17);
    // No selection: a click on a section would otherwise select a million cells.
    table.setSelectionMode(QAbstractItemView::NoSelection);
    QHeaderView* header = table.horizontalHeader();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    table.resize(800, 600);
    table.show();
    (void)QTest::qWaitForWindowExposed(&host);
    (void)QTest::qWaitForWindowExposed(&table);
    QApplication::processEvents();

    QWidget* gv = grid.viewport();
    QWidget* hv = header->viewport();
    PaintCounter gridPaints, headerPaints;
    gv->installEventFilter(&gridPaints);
    hv->installEventFilter(&headerPaints);
    auto titleOf = [&](int column) {
        const QRect r = grid.cellRect(column + 1, 0);
        return QPoint(r.center().x(), r.top() + 3);
    };
    auto sectionOf = [&](int logical) {
        return QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                      header->height() / 2);
    };

    // A title click: the marker moves (and the indicator does on the header).
    const double gridClick =
        timed([&](int) { QTest::mouseClick(gv, Qt::LeftButton, Qt::NoModifier, titleOf(1)); });
    const double tableClick =
        timed([&](int) { QTest::mouseClick(hv, Qt::LeftButton, Qt::NoModifier, sectionOf(1)); });
    report("title click + repaint", gridClick, tableClick);
    std::printf("paints: grid %d, header %d over %d runs each\n", gridPaints.paints,
                headerPaints.paints, kRuns);

    // A resize: the boundary dragged 20 pixels right, then back.
    const double gridResize = timed([&](int run) {
        const QRect r = grid.cellRect(2, 0);
        const int edge = r.right() + 1;
        drag(gv, QPoint(edge, r.top() + 3), QPoint(edge + (run % 2 ? -20 : 20), r.top() + 3));
    });
    const double tableResize = timed([&](int run) {
        const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
        drag(hv, QPoint(edge, header->height() / 2),
             QPoint(edge + (run % 2 ? -20 : 20), header->height() / 2));
    });
    report("column resize + relayout + repaint", gridResize, tableResize);

    // A move: the second column dragged onto the fourth, back on the next run.
    const double gridMove =
        timed([&](int run) { drag(gv, titleOf(run % 2 ? 3 : 1), titleOf(run % 2 ? 1 : 3)); });
    const double tableMove = timed([&](int run) {
        const int from = header->logicalIndex(run % 2 ? 3 : 1);
        const int to = header->logicalIndex(run % 2 ? 1 : 3);
        // The header drops a section before or after the one under the mouse
        // by the half it is in: the far half of the destination.
        const int quarter = header->sectionSize(to) / 4;
        drag(hv, sectionOf(from), sectionOf(to) + QPoint(run % 2 ? -quarter : quarter, 0));
    });
    report("column move + repaint", gridMove, tableMove);
    // What a move costs beyond the drag: the grid repaints its whole page.
    report("whole page repaint", timed([&](int) { gv->update(); }),
           timed([&](int) { table.viewport()->update(); }));
    std::printf("after %d moves there and back: grid column 1 %s, header section 1 at %d\n", kRuns,
                grid.column(1).fieldName.c_str(), header->visualIndex(1));

    // Ctrl+Delete of the first 20,000 records, marked by a click on the first
    // record's indicator and a Shift+click on the 20,000th, scrolled to.
    grid.setFocus();
    QTest::mouseClick(gv, Qt::LeftButton, Qt::NoModifier, grid.cellRect(0, 1).center());
    grid.verticalScrollBar()->setValue(kMarked - 5);
    QApplication::processEvents();
    QTest::mouseClick(gv, Qt::LeftButton, Qt::ShiftModifier,
                      grid.cellRect(0, grid.displayRowOfRecNo(kMarked)).center());
    const std::size_t marked = grid.selection().rows().count();
    const auto start = Clock::now();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);  // the box answers OK offscreen
    QApplication::processEvents();
    const double deletion = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("Ctrl+Delete of %zu marked records at the start of %d: %.1f ms (%d left)\n", marked,
                kRows, deletion, query.recordCount());
    return 0;
}
