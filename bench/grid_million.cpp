// The result grid with a million rows, offscreen, against Qt's QTableView over
// a plain table model (a vector of rows of QStrings) holding the same rows, in
// the same run. Prints each figure with its ratio (grid / table view):
//   load, first paint, one page repainted, Ctrl+End and repaint,
//   Ctrl+A and repaint, heap held after all of it and the most heap held at
//   any moment (the allocator's high-water mark, counted in malloc itself);
// and for the grid alone: Ctrl+Delete of every marked row, and the bytes the
// selection takes per row.
// The table view's model converts the code page 936 texts (all ASCII here)
// with the project's own converter. At the end its load is measured again,
// three times with that converter and three times with Qt's own decoder
// (QStringDecoder for GBK, which Qt takes from ICU), as a plain Qt program
// would convert them.
// Goals: every time ratio <= 1, memory ratio <= 0.5; one page and Ctrl+End
// under 5 ms, Ctrl+A under 0.1 s, Ctrl+Delete under 2 s, selection < 1 byte/row.
#include <malloc.h>
#include <unistd.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QStringDecoder>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "gridbench.h"
#include "platform/messagebox.h"
#include "text/text.h"

namespace {

using bench::Clock;
using bench::kColumns;
using bench::kFields;
using bench::kRows;
using bench::kWidths;
using bench::median;
using bench::ms;

}  // namespace

// Heap in use and its high-water mark, counted by replacing the C library's
// allocation functions for this program: every allocation of the process (Qt's
// texts, the result's buffers, operator new) passes here on its way to the C
// library's own allocator.
extern "C" {
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace heap {
std::atomic<long long> inUse{0};
std::atomic<long long> highWater{0};

void added(void* p) {
    if (p == nullptr) return;
    const long long now = inUse += static_cast<long long>(malloc_usable_size(p));
    long long mark = highWater.load(std::memory_order_relaxed);
    while (now > mark && !highWater.compare_exchange_weak(mark, now)) {
    }
}
void removed(void* p) {
    if (p != nullptr) inUse -= static_cast<long long>(malloc_usable_size(p));
}
}  // namespace heap

extern "C" {
void* malloc(size_t n) noexcept {
    void* p = __libc_malloc(n);
    heap::added(p);
    return p;
}
void free(void* p) noexcept {
    heap::removed(p);
    __libc_free(p);
}
void* calloc(size_t count, size_t n) noexcept {
    void* p = __libc_calloc(count, n);
    heap::added(p);
    return p;
}
void* realloc(void* old, size_t n) noexcept {
    const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
    void* p = __libc_realloc(old, n);
    if (p != nullptr || n == 0) heap::inUse -= before;  // moved, resized or freed
    heap::added(p);
    return p;
}
void* memalign(size_t alignment, size_t n) noexcept {
    void* p = __libc_memalign(alignment, n);
    heap::added(p);
    return p;
}
void* aligned_alloc(size_t alignment, size_t n) noexcept {
    return memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
    void* p = memalign(alignment, n);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) noexcept {
    return memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), n);
}
}

namespace {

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

class Answer : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest&) override {
        return platform::MessageResult::Ok;
    }
};

// The reference: the rows as a vector of QString rows, each text converted
// by `convert`.
class PlainModel : public QAbstractTableModel {
  public:
    template <class Convert>
    void load(const data::ResultSet& rs, Convert&& convert) {
        beginResetModel();
        rows_.clear();
        rows_.reserve(rs.rowCount());
        for (std::size_t r = 0; r < rs.rowCount(); ++r) {
            std::array<QString, kColumns + 1> row;
            for (int c = 0; c <= kColumns; ++c) row[c] = convert(rs.text(r, c));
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

// One side of the comparison: a widget, its viewport, the heap its operations
// left allocated, and the most it held at any moment during them.
struct Side {
    QWidget* widget = nullptr;
    QWidget* viewport = nullptr;
    long long held = 0;
    long long peak = 0;
    double track(const std::function<void()>& f) {
        const long long before = heap::inUse;
        heap::highWater = before;
        const auto start = Clock::now();
        f();
        const double elapsed = ms(start);
        peak = std::max(peak, held + (heap::highWater - before));
        held += heap::inUse - before;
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
    const auto source = std::make_shared<const data::ResultSet>(makeRows());
    const QFont font = grid::TDBGridEh::defaultGridFont();
    const QSize size(900, 600);

    Side ours, theirs;
    data::Connection connection([source](const data::ConnectionString&) {
        return std::unique_ptr<data::Engine>(new testing_support::MemoryEngine(source));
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
    const auto projectConverter = [](std::string_view s) { return text::toQString(s); };
    const double loadTheirs = theirs.track([&] {
        model->load(*source, projectConverter);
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
    print("load (view: our converter)", {loadOurs, loadTheirs}, "ms");
    print("first paint", {paintOurs, paintTheirs}, "ms");
    print("repaint one page (x30)", page, "ms");
    print("Ctrl+End and repaint (x5)", end, "ms");
    print("Ctrl+A and repaint", {selectOurs, selectTheirs}, "ms");
    print("heap held at the end", {ours.held / 1048576.0, theirs.held / 1048576.0}, "MB");
    print("heap peak (high-water)", {ours.peak / 1048576.0, theirs.peak / 1048576.0}, "MB");
    focus(ours);
    const double deleteAll = ours.key(Qt::Key_Delete, Qt::ControlModifier);
    std::printf("%-28s grid %10.2f ms (%d rows left)\n", "Ctrl+Delete of all marked", deleteAll,
                query->recordCount());
    std::printf("%-28s grid %10.3f bytes\n", "selection per row", selectionPerRow);

    // The table view's load again with each conversion in turn, three times,
    // each on a model and view of their own that are dropped afterwards (the
    // first ones are gone by then), against the grid's load above.
    view.reset();
    model.reset();
    QStringDecoder gbk("GBK");
    const auto qtDecoder = [&gbk](std::string_view s) {
        return QString(gbk.decode(QByteArrayView(s.data(), qsizetype(s.size()))));
    };
    auto reload = [&](const auto& convert) {
        auto again = std::make_unique<PlainModel>();
        auto againView = std::make_unique<QTableView>();
        againView->setFont(font);
        againView->verticalHeader()->setDefaultSectionSize(17);
        againView->resize(size);
        againView->show();
        QApplication::processEvents();
        const auto start = Clock::now();
        again->load(*source, convert);
        againView->setModel(again.get());
        for (int c = 0; c < kColumns; ++c) againView->setColumnWidth(c, kWidths[c]);
        return ms(start);
    };
    std::vector<double> withOurs, withQt;
    for (int i = 0; i < 3; ++i) {
        withOurs.push_back(reload(projectConverter));
        if (gbk.isValid()) withQt.push_back(reload(qtDecoder));
    }
    print("load again, our converter", {loadOurs, median(withOurs)}, "ms");
    if (gbk.isValid()) {
        print("load again, QStringDecoder", {loadOurs, median(withQt)}, "ms");
    } else {
        std::printf("Qt has no GBK decoder here\n");
    }
    grid->setDataSet(nullptr);
    return 0;
}
