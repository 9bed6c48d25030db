// The result grid with a million rows, offscreen, against Qt's QTableView over
// a plain table model (a vector of rows of QStrings) holding the same rows, in
// the same run. Prints each figure with its ratio (grid / table view):
//   load, first paint, one page repainted, Ctrl+End and repaint,
//   Ctrl+A and repaint, heap held after all of it (peak);
// and for the grid alone: Ctrl+Delete of every marked row, and the bytes the
// selection takes per row.
// Goals: every time ratio <= 1, memory ratio <= 0.5; one page and Ctrl+End
// under 5 ms, Ctrl+A under 0.1 s, Ctrl+Delete under 2 s, selection < 1 byte/row.
#include <malloc.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "grid/dbgrideh.h"
#include "platform/data/connection.h"
#include "platform/data/engine.h"
#include "platform/data/query.h"
#include "platform/messagebox.h"
#include "platform/text.h"

namespace {

constexpr int kRows = 1000000;
constexpr int kColumns = 6;
const char* const kFields[] = {"RowNum",  "ComponentNo", "ComponentVer",
                               "Station", "SuccessName", "FilePath"};
const int kWidths[] = {30, 200, 40, 100, 60, 300};

using Clock = std::chrono::steady_clock;

double ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

data::ResultSet makeRows() {
    data::ResultSet rs(
        {"RowNum", "ComponentNo", "ComponentVer", "Station", "SuccessName", "FilePath", "Success"});
    rs.reserve(kRows, std::size_t{kRows} * 80);
    char no[16], component[32], version[8], station[16], file[96];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(no, sizeof no, "%d", i + 1);
        std::snprintf(component, sizeof component, "PART-%07d", i);
        std::snprintf(version, sizeof version, "%c%s", 'A' + i % 26, i % 3 ? "" : "1");
        std::snprintf(station, sizeof station, "ST%04d", i % 97);
        std::snprintf(file, sizeof file, "/srv/export/dxf/%s/%s-%s.dxf", station, component,
                      version);
        const bool ok = i % 7 != 0;
        rs.appendRow({std::string_view(no), std::string_view(component), std::string_view(version),
                      std::string_view(station), std::string_view(ok ? "OK" : "NG"),
                      std::string_view(file), std::string_view(ok ? "1" : "0")});
    }
    return rs;
}

class MemoryEngine : public data::Engine {
  public:
    explicit MemoryEngine(const data::ResultSet& rows) : rows_(rows) {}
    void open() override { open_ = true; }
    void close() noexcept override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool alive() override { return open_; }
    data::ResultSet query(std::string_view) override { return rows_; }
    std::int64_t execute(std::string_view) override { return 0; }
    std::string dbmsName() const override { return "Fake"; }
    void beginTransaction() override {}
    void commit() override {}
    void rollback() noexcept override {}
    void callProcedure(std::string_view, std::vector<data::Parameter>&) override {}

  private:
    const data::ResultSet& rows_;
    bool open_ = false;
};

class Answer : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest&) override {
        return platform::MessageResult::Ok;
    }
};

// The reference: the rows as a vector of QString rows.
class PlainModel : public QAbstractTableModel {
  public:
    void load(const data::ResultSet& rs) {
        beginResetModel();
        rows_.clear();
        rows_.reserve(rs.rowCount());
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::array<QString, kColumns + 1> row;
            for (int c = 0; c <= kColumns; ++c) row[c] = text::toQString(rs.text(r, c));
            rows_.push_back(std::move(row));
        }
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const auto& row = rows_[index.row()];
        if (role == Qt::DisplayRole) return row[index.column()];
        if (role == Qt::ForegroundRole)
            return row[kColumns] == QLatin1String("1") ? QColor(0, 128, 0) : QColor(255, 0, 0);
        if (role == Qt::TextAlignmentRole)
            return int(index.column() == 5 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        return o == Qt::Horizontal ? QVariant(QString::fromLatin1(kFields[section]))
                                   : QVariant(section + 1);
    }

  private:
    std::vector<std::array<QString, kColumns + 1>> rows_;
};

// One side of the comparison: a widget, its viewport, and the heap its
// operations left allocated (and the most it held after any of them).
struct Side {
    QWidget* widget = nullptr;
    QWidget* viewport = nullptr;
    long long held = 0;
    long long peak = 0;
    double track(const std::function<void()>& f) {
        const std::size_t before = heapInUse();
        const auto start = Clock::now();
        f();
        const double elapsed = ms(start);
        held += static_cast<long long>(heapInUse()) - static_cast<long long>(before);
        peak = std::max(peak, held);
        return elapsed;
    }
    double key(Qt::Key k, Qt::KeyboardModifiers mods) {
        return track([&] {
            QTest::keyClick(widget, k, mods);
            viewport->repaint();
        });
    }
};

// Runs `f` on both sides in turn, `times` times, so that both meet the same
// load of the machine; returns the two medians.
std::pair<double, double> interleaved(Side& a, Side& b, int times,
                                      const std::function<double(Side&)>& f) {
    std::vector<double> ta, tb;
    for (int i = 0; i < times; ++i) {
        ta.push_back(f(a));
        tb.push_back(f(b));
    }
    return {median(ta), median(tb)};
}

void print(const char* what, std::pair<double, double> t, const char* unit) {
    std::printf("%-28s grid %10.2f %s   table view %10.2f %s   ratio %.3f\n", what, t.first, unit,
                t.second, unit, t.second > 0 ? t.first / t.second : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Answer answer;
    platform::setMessageBoxService(&answer);
    const data::ResultSet source = makeRows();
    const QFont font = grid::TDBGridEh::defaultGridFont();
    const QSize size(900, 600);

    Side ours, theirs;
    data::Connection connection([&source](const data::ConnectionString&) {
        return std::unique_ptr<data::Engine>(new MemoryEngine(source));
    });
    connection.setConnectionString("Data Source=memory");
    std::unique_ptr<data::Query> query;
    std::unique_ptr<grid::TDBGridEh> grid;
    ours.track([&] {
        query = std::make_unique<data::Query>(connection);
        query->setSql("select * from vwPartPdfs");
        grid = std::make_unique<grid::TDBGridEh>();
        for (int c = 0; c < kColumns; ++c) {
            grid->addColumn(kFields[c], kFields[c],
                            c == 5 ? grid::TAlignment::taRightJustify : grid::TAlignment::taCenter,
                            kWidths[c]);
        }
        grid->setOnGetCellParams([](grid::TDBGridEh& g, const grid::TColumnEh&, QFont&,
                                    QColor& color, QColor&, grid::TGridDrawState) {
            color = g.drawingFieldText("Success") == "1" ? QColor(0, 128, 0) : QColor(255, 0, 0);
        });
        grid->resize(size);
        grid->show();
    });
    ours.widget = grid.get();
    ours.viewport = grid->viewport();

    auto model = std::make_unique<PlainModel>();
    std::unique_ptr<QTableView> view;
    theirs.track([&] {
        view = std::make_unique<QTableView>();
        view->setFont(font);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->verticalHeader()->setDefaultSectionSize(17);
        view->resize(size);
        view->show();
    });
    theirs.widget = view.get();
    theirs.viewport = view->viewport();
    QApplication::processEvents();

    const double loadOurs = ours.track([&] {
        query->open();
        grid->setDataSet(query.get());
    });
    const double loadTheirs = theirs.track([&] {
        model->load(source);
        view->setModel(model.get());
        for (int c = 0; c < kColumns; ++c) view->setColumnWidth(c, kWidths[c]);
    });
    const double paintOurs = ours.track([&] { ours.viewport->repaint(); });
    const double paintTheirs = theirs.track([&] { theirs.viewport->repaint(); });

    auto focus = [](Side& s) {
        s.widget->activateWindow();
        s.widget->setFocus();
        QApplication::processEvents();
    };
    auto page = interleaved(ours, theirs, 30,
                            [](Side& s) { return s.track([&] { s.viewport->repaint(); }); });
    auto end = interleaved(ours, theirs, 5, [&](Side& s) {
        focus(s);
        s.key(Qt::Key_Home, Qt::ControlModifier);
        return s.key(Qt::Key_End, Qt::ControlModifier);
    });
    focus(ours);
    const double selectOurs = ours.key(Qt::Key_A, Qt::ControlModifier);
    focus(theirs);
    const double selectTheirs = theirs.key(Qt::Key_A, Qt::ControlModifier);
    if (view->selectionModel()->selectedRows().size() != kRows)
        std::printf("table view selected %lld rows\n",
                    static_cast<long long>(view->selectionModel()->selectedRows().size()));
    const double selectionPerRow = double(grid->selection().memoryBytes()) / kRows;
    if (grid->selection().rows().count() != std::size_t{kRows})
        std::printf("grid marked too few\n");

    std::printf("%d rows, %dx%d offscreen; times in ms, medians where repeated\n", kRows,
                size.width(), size.height());
    print("load", {loadOurs, loadTheirs}, "ms");
    print("first paint", {paintOurs, paintTheirs}, "ms");
    print("repaint one page (x30)", page, "ms");
    print("Ctrl+End and repaint (x5)", end, "ms");
    print("Ctrl+A and repaint", {selectOurs, selectTheirs}, "ms");
    print("heap held (peak)", {ours.peak / 1048576.0, theirs.peak / 1048576.0}, "MB");
    focus(ours);
    const double deleteAll = ours.key(Qt::Key_Delete, Qt::ControlModifier);
    std::printf("%-28s grid %10.2f ms (%d rows left)\n", "Ctrl+Delete of all marked", deleteAll,
                query->recordCount());
    std::printf("%-28s grid %10.3f bytes\n", "selection per row", selectionPerRow);
    grid->setDataSet(nullptr);
    return 0;
}
