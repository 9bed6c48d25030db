/*
 * Sets up a result grid over a query whose rows come from an in-memory engine, so tests can drive
 * it with keys and clicks and check what it paints. The constructor links a connection factory to
 * a shared row set, adds six columns, and installs a cell hook that records each call and colours
 * the text by the Success field. load fills the rows and reopens the query. grab clears the hook
 * records before painting. Helpers turn record and column numbers into viewport points and read
 * back which records are marked.
 */
#pragma once
// A result grid bound to a query that an in-memory engine fills, shown
// offscreen with the six result columns and the green/red cell hook.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/engine.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "platform/messagebox.h"
#include "support/memory_engine.h"
#include "support/recording_boxes.h"
#include "text/text.h"

namespace testing_support {

// The one application is created on the first call and shared by every test; argc and argv are
// static because QApplication keeps referring to them for its whole life.
inline QApplication& gridTestApplication() {
    static int argc = 1;
    static char name[] = "grid_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's thread storage is gone before statics are.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Result rows: RowNum, ComponentNo, ComponentVer, Station, SuccessName,
// FilePath, Success; every third row (3, 6, ...) failed.
inline data::ResultSet partsRows(int count) {
    // Row i gets number i, part "PN-i" and path "/parts/PN-i.dxf"; for i = 3 the result is "NG"
    // with Success "0", and for i = 4 it is "OK" with "1".
    data::ResultSet rs(
        {"RowNum", "ComponentNo", "ComponentVer", "Station", "SuccessName", "FilePath", "Success"});
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        const bool ok = i % 3 != 0;
        const std::string no = "PN-" + n;
        const std::string path = "/parts/" + no + ".dxf";
        const std::string okText = ok ? "OK" : "NG";
        rs.appendRow({n, no, std::string_view("A"), std::string_view("WS1"), okText, path,
                      std::string_view(ok ? "1" : "0")});
    }
    return rs;
}

// These are the expected text colours: the hook paints successful rows in kGreen and failed ones
// in kRed.
const QColor kGreen(0, 128, 0);
const QColor kRed(255, 0, 0);

class GridTest : public ::testing::Test {
  protected:
    // Members start in declaration order, so the comma expression in rows_'s initializer makes the
    // application exist before window_ and the grid are built.
    GridTest()
        : rows_((gridTestApplication(), std::make_shared<data::ResultSet>())),
          connection_([this](const data::ConnectionString&) -> std::unique_ptr<data::Engine> {
              return std::make_unique<MemoryEngine>(rows_, &executes_);
          }),
          query_(connection_) {
        connection_.setConnectionString("Provider=SQLOLEDB.1;Data Source=memory");
        query_.setSql("select * from vwPartPdfs");
        grid_ = std::make_unique<grid::TDBGridEh>(&window_);
        using grid::TAlignment;
        grid_->addColumn("RowNum", text::cp("序号"), TAlignment::taCenter, 30);
        grid_->addColumn("ComponentNo", text::cp("图号"), TAlignment::taCenter, 200);
        grid_->addColumn("ComponentVer", text::cp("版本"), TAlignment::taCenter, 40);
        grid_->addColumn("Station", text::cp("工站"), TAlignment::taCenter, 100);
        grid_->addColumn("SuccessName", text::cp("转出结果"), TAlignment::taCenter, 60);
        grid_->addColumn("FilePath", text::cp("文件"), TAlignment::taRightJustify, 300);
        // Runs for each painted cell: it records the record number and draw state, then picks
        // green when the row's Success text is "1" and red otherwise.
        grid_->setOnGetCellParams([this](grid::TDBGridEh& g, const grid::TColumnEh&, QFont&,
                                         QColor& fontColor, QColor&, grid::TGridDrawState state) {
            ++hookCalls_;
            hookRecNos_.push_back(g.drawingRecNo());
            hookStates_.push_back(state);
            fontColor = g.drawingFieldText("Success") == "1" ? kGreen : kRed;
        });
        grid_->setDataSet(&query_);
        window_.resize(900, 300);
        grid_->setGeometry(0, 0, 800, 300);
        // A focusable widget placed beside the grid (x 820, past the grid's 800 width) gives
        // focusElsewhere somewhere to move focus.
        other_ = new QWidget(&window_);
        other_->setFocusPolicy(Qt::StrongFocus);
        other_->setGeometry(820, 0, 40, 40);
        window_.show();
        window_.activateWindow();
        (void)QTest::qWaitForWindowActive(&window_);
    }
    ~GridTest() override { grid_->setDataSet(nullptr); }

    // rows_ is assigned in place rather than replaced, so engines keep a valid pointer; close then
    // open re-runs the query over the new rows.
    void load(int count) {
        *rows_ = partsRows(count);
        query_.close();
        query_.open();
        focusGrid();
    }
    void focusGrid() {
        grid_->setFocus();
        QApplication::processEvents();
    }
    void focusElsewhere() {
        other_->setFocus();
        QApplication::processEvents();
    }
    // Clearing the hook records first makes them describe only the paint this grab triggers.
    QImage grab() {
        hookCalls_ = 0;
        hookRecNos_.clear();
        hookStates_.clear();
        return grid_->viewport()->grab().toImage();
    }
    // Moves to a record and a column (1-based record, 0-based column).
    void goTo(int recNo, int column) {
        query_.setRecNo(recNo);
        grid_->setCurrentColumn(column);
    }
    QPoint cellCenter(int column, int displayRow) const {
        // Column 0 of cellRect is the indicator column that indicatorPoint uses, so data column n
        // sits at n + 1.
        return grid_->cellRect(column + 1, displayRow).center();
    }
    QPoint indicatorPoint(int displayRow) const { return grid_->cellRect(0, displayRow).center(); }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(grid_.get(), static_cast<Qt::Key>(k), mods);
    }
    void click(QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(grid_->viewport(), button, mods, at);
    }
    std::vector<int> markedRecNos() const {
        std::vector<int> out;
        // Positions are walked upward from 1, so marked records come out in ascending order; an
        // empty query gives an empty list.
        for (int pos = 1; pos <= query_.recordCount(); ++pos) {
            if (grid_->selection().recordMarked(query_.bookmarkAt(pos))) out.push_back(pos);
        }
        return out;
    }

    std::shared_ptr<data::ResultSet> rows_;
    int executes_ = 0;  // statements and procedure calls that reached the engine
    data::Connection connection_;
    data::Query query_;
    QWidget window_;
    QWidget* other_ = nullptr;
    std::unique_ptr<grid::TDBGridEh> grid_;
    RecordingMessageBoxService boxes_;
    int hookCalls_ = 0;
    std::vector<int> hookRecNos_;
    std::vector<grid::TGridDrawState> hookStates_;
    // The draw states the hook saw that were not empty.
    std::vector<grid::TGridDrawState> nonEmptyHookStates() const {
        std::vector<grid::TGridDrawState> out;
        for (grid::TGridDrawState s : hookStates_)
            if (s != 0) out.push_back(s);
        return out;
    }
};

}  // namespace testing_support
