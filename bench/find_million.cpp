// The find dialog's search through the result grid with a million rows,
// offscreen: a search in all six columns, anywhere in the text, without
// regard to case. In the same run, two bare loops over the same cell texts
// of the result set, record after record, column after column:
//   locale fold: each cell upper-cased by the locale (text::upperInto) and
//                searched with text::find, the plain way to do the same test;
//   same matcher: the grid's own TextMatcher on each cell, so that the ratio
//                shows what walking the grid adds to the comparison itself.
// Prints the times of: no match from the first record (All), no match
// downwards from the middle (wrapping), the only match in the last row (All);
// the last-row match against no match; the grid's paints while searching and
// after. Goals: no match under 0.5 s and within 3x the bare loop; the
// last-row match no dearer than no match; no paint while searching.
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "grid/findtext.h"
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

// Rows as a registration leaves them, with Chinese in the station, the
// outcome and the path, so that folding meets double-byte text too.
data::ResultSet makeRows() {
    data::ResultSet rs(
        {"RowNum", "ComponentNo", "ComponentVer", "Station", "SuccessName", "FilePath", "Success"});
    rs.reserve(kRows, std::size_t{kRows} * 80);
    const std::string station = text::cp("工站");
    const std::string folder = text::cp("D:\\图纸\\导出\\");
    const std::string ok = text::cp("成功");
    const std::string failed = text::cp("失败");
    char no[16], component[32], version[8];
    for (int i = 0; i < kRows; ++i) {
        std::snprintf(no, sizeof no, "%d", i + 1);
        std::snprintf(component, sizeof component, "PART-%07d", i);
        std::snprintf(version, sizeof version, "%c%s", 'A' + i % 26, i % 3 ? "" : "1");
        const std::string where = station + std::to_string(i % 97);
        const std::string path = folder + component + "-" + version + ".dxf";
        const bool good = i % 7 != 0;
        rs.appendRow({std::string_view(no), std::string_view(component), std::string_view(version),
                      std::string_view(where), std::string_view(good ? ok : failed),
                      std::string_view(path), std::string_view(good ? "1" : "0")});
    }
    return rs;
}

class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A bare loop over every cell of the six columns; true when `matches` takes
// any of them.
bool bareLoop(const data::ResultSet& rs, const std::function<bool(std::string_view)>& matches) {
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        for (int f = 0; f < kColumns; ++f) {
            if (matches(rs.text(r, f))) return true;
        }
    }
    return false;
}

bool localeFoldLoop(const data::ResultSet& rs, const std::string& needle) {
    std::string folded;
    const std::string upperNeedle = text::upper(needle);
    return bareLoop(rs, [&](std::string_view cell) {
        text::upperInto(cell, folded);
        return text::find(folded, upperNeedle) != std::string::npos;
    });
}

bool sameMatcherLoop(const data::ResultSet& rs, const std::string& needle) {
    grid::TextMatcher matcher(needle, grid::FindMatching::Anywhere, true);
    return bareLoop(rs, [&](std::string_view cell) { return matcher.matches(cell); });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto source = std::make_shared<const data::ResultSet>(makeRows());
    data::Connection connection([source](const data::ConnectionString&) {
        return std::unique_ptr<data::Engine>(new testing_support::MemoryEngine(source));
    });
    connection.setConnectionString("Data Source=memory");
    data::Query query(connection);
    query.setSql("select * from vwPartPdfs");
    query.open();
    grid::TDBGridEh grid;
    for (int c = 0; c < kColumns; ++c)
        grid.addColumn(kFields[c], kFields[c], grid::TAlignment::taCenter, kWidths[c]);
    grid.setDataSet(&query);
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();
    PaintCounter counter(grid.viewport());

    const grid::FindOptions options =
        grid::CaseInsensitive | grid::AllColumns | grid::UseDisplayText;
    const std::string absent = "no such part";
    const std::string lastRow = "part-0999999-";  // only in the path of the last row
    int paintsDuring = 0;
    int paintsAfter = 0;
    bool wrong = false;
    auto search = [&](const std::string& what, grid::FindDirection direction, int startRecNo) {
        query.setRecNo(startRecNo);
        grid.setCurrentColumn(0);
        QApplication::processEvents();
        const int before = counter.paints;
        const auto start = Clock::now();
        const bool found =
            grid.FindTextInGrid("", what, options, direction, grid::FindMatching::Anywhere);
        const double elapsed = ms(start);
        paintsDuring += counter.paints - before;
        QApplication::processEvents();
        paintsAfter += counter.paints - before;
        wrong |= found != (what == lastRow) || (found && query.recNo() != kRows);
        return elapsed;
    };
    auto reference = [&](bool (*loop)(const data::ResultSet&, const std::string&),
                         const std::string& what) {
        const auto start = Clock::now();
        wrong |= loop(*source, what) != (what == lastRow);
        return ms(start);
    };

    // Interleaved, so that every side meets the same load of the machine.
    constexpr int kTimes = 5;
    std::vector<double> all, down, last, locale, localeLast, same, sameLast;
    for (int i = 0; i < kTimes; ++i) {
        all.push_back(search(absent, grid::FindDirection::All, 1));
        locale.push_back(reference(localeFoldLoop, absent));
        same.push_back(reference(sameMatcherLoop, absent));
        down.push_back(search(absent, grid::FindDirection::Down, kRows / 2));
        last.push_back(search(lastRow, grid::FindDirection::All, 1));
        localeLast.push_back(reference(localeFoldLoop, lastRow));
        sameLast.push_back(reference(sameMatcherLoop, lastRow));
    }
    std::printf("%d rows x %d columns, anywhere, without regard to case; medians of %d, ms\n",
                kRows, kColumns, kTimes);
    std::printf("%-32s %8s %14s %7s %14s %7s\n", "", "grid", "locale fold", "ratio", "same matcher",
                "ratio");
    auto row = [](const char* what, double grid, double locale, double same) {
        std::printf("%-32s %8.1f %14.1f %7.2f %14.1f %7.2f\n", what, grid, locale, grid / locale,
                    same, grid / same);
    };
    row("no match, from the first (All)", median(all), median(locale), median(same));
    row("no match, down from the middle", median(down), median(locale), median(same));
    row("match in the last row (All)", median(last), median(localeLast), median(sameLast));
    std::printf("%-32s %8.2f\n", "last-row match / no match", median(last) / median(all));
    std::printf("%-32s during %d, after %d (%d searches)\n", "paints of the grid", paintsDuring,
                paintsAfter, 3 * kTimes);
    if (wrong) std::printf("a search gave a wrong result\n");
    grid.setDataSet(nullptr);
    return wrong ? 1 : 0;
}
