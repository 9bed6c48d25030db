// The main window: its members and layout, the start-up timer, and the close
// request with the option file behind it.
#include "app/mainwindow.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <stdexcept>

#include "apptesting.h"
#include "data/connection.h"
#include "data/query.h"
#include "grid/dbgrideh.h"
#include "platform/profile.h"
#include "settings/settings.h"
#include "text/text.h"

namespace {

using app::TFExportPdf;

// Builds the expected caption from a UTF-8 literal through text::cp and then text::toQString, so
// each check compares QStrings made the same way the window's text is compared.
QString caption(const char* utf8) {
    return text::toQString(text::cp(utf8));
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
  public:
    // Only observes: paint events are counted, and the base filter's result is returned so the
    // paint still reaches the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    // Read by the run callback to prove that at least one paint came before the run started.
    int paints = 0;
};

// Each window gets a registration run that does nothing unless the test is
// about the run's start: the run itself is tested with the app core.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::windowTestApplication(); }

    // Waits for exposure so that geometry, focus and the timer tests, which depend on the window
    // being on screen, see a shown window.
    void showAndWait(TFExportPdf& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Found by object name; nullptr when no such child exists, which the caption test asserts
    // before using it.
    QPushButton* saveButton(TFExportPdf& window) {
        return window.findChild<QPushButton*>(QStringLiteral("Bt_Save"));
    }
    // Defaults to false, so a missing option file or a missing key reads as unticked.
    bool storedOption() { return settings::ReadConfigBool("Config.ini", "option", "close", false); }

    // Stands in for the executable's folder, where Config/Config.ini is written and read by the
    // close tests.
    testing_support::ExeDir exeDir;
    // Records each message box instead of showing it; the tests inspect boxes.boxes for count,
    // title, text and icon.
    testing_support::RecordingMessageBoxService boxes;
};

// BitBtn2 keeps its object name as its text; the timer is already active before the window is
// shown.
TEST_F(MainWindowTest, CaptionsHiddenMembersAndTheTimer) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    EXPECT_EQ(w.windowTitle(), caption("导出DXF文件..."));
    EXPECT_EQ(w.Label2->text(), caption("版本"));
    EXPECT_EQ(w.GroupBox2->title(), caption("工艺清单"));
    EXPECT_EQ(w.CheckBox1->text(), caption("全部成功自动退出"));
    EXPECT_EQ(w.Bt_Exit->text(), caption("关闭"));
    ASSERT_NE(saveButton(w), nullptr);
    EXPECT_EQ(saveButton(w)->text(), caption("保存"));
    EXPECT_EQ(w.BitBtn2->text(), QStringLiteral("BitBtn2"));
    EXPECT_FALSE(w.Bt_Exit->icon().isNull());
    EXPECT_FALSE(saveButton(w)->icon().isNull());

    // Each pointer is cast to QWidget* so the braced list has a single element type.
    for (QWidget* hidden : {static_cast<QWidget*>(w.Label2), static_cast<QWidget*>(w.E_Ver),
                            static_cast<QWidget*>(w.cb), static_cast<QWidget*>(w.cb2),
                            static_cast<QWidget*>(w.BitBtn2)})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.Timer1->interval(), 100);
    EXPECT_TRUE(w.Timer1->isActive());  // from creation on
}

// All three queries share the window's one connection and keep the same unopened statement.
TEST_F(MainWindowTest, QueriesAreClosedOnTheOneConnectionAndTheGridShowsListAQInSixColumns) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    for (data::Query* q : {w.TempAQ.get(), w.Temp2AQ.get(), w.ListAQ.get()}) {
        EXPECT_EQ(q->sql(), "select * from TbPartLibrary");
        EXPECT_FALSE(q->active());
        EXPECT_EQ(&q->connection(), w.ADOConnection1.get());
    }
    struct Column {
        const char* field;
        const char* title;
        grid::TAlignment alignment;
        int width;
    };
    const Column columns[] = {
        {"RowNum", "序号", grid::TAlignment::taCenter, 30},
        {"ComponentNo", "图号", grid::TAlignment::taCenter, 200},
        {"ComponentVer", "版本", grid::TAlignment::taCenter, 40},
        {"Station", "工站", grid::TAlignment::taCenter, 100},
        {"SuccessName", "转出结果", grid::TAlignment::taCenter, 60},
        {"FilePath", "文件", grid::TAlignment::taRightJustify, 300},
    };
    // Asserted first so that column(i) below never reads past the expected table.
    ASSERT_EQ(w.DBGrid_Proc->columnCount(), static_cast<int>(std::size(columns)));
    for (int i = 0; i < w.DBGrid_Proc->columnCount(); ++i) {
        const grid::TColumnEh& c = w.DBGrid_Proc->column(i);
        EXPECT_EQ(c.fieldName, columns[i].field);
        EXPECT_EQ(c.title, text::cp(columns[i].title));
        EXPECT_EQ(c.alignment, columns[i].alignment) << c.fieldName;
        EXPECT_EQ(c.width, columns[i].width) << c.fieldName;
    }
    EXPECT_EQ(w.ListDS.DataSet, w.ListAQ.get());
    EXPECT_EQ(w.DBGrid_Proc->dataSet(), w.ListAQ.get());
    // FormCreate put the connection string on without opening it.
    EXPECT_FALSE(w.ADOConnection1->connectionString().empty());
    EXPECT_FALSE(w.ADOConnection1->connected());
}

// At 800x559 the heights add up: Panel1 491 + Panel2 49 + SB 19 = 559.
TEST_F(MainWindowTest, LayoutAt96DpiFollowsTheWindowsSize) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    showAndWait(w);
    auto* save = saveButton(w);
    struct Case {
        QWidget* widget;
        QRect geometry;
    };
    const Case initial[] = {
        {w.Panel1, {0, 0, 800, 491}},     {w.Panel2, {0, 491, 800, 49}},
        {w.SB, {0, 540, 800, 19}},        {w.DBGrid_Proc, {2, 15, 794, 472}},
        {w.cb, {488, 264, 145, 21}},      {w.cb2, {488, 304, 145, 21}},
        {w.CheckBox1, {72, 16, 161, 17}}, {save, {285, 6, 100, 35}},
        {w.Bt_Exit, {402, 6, 100, 35}},   {w.BitBtn2, {576, 16, 75, 25}},
        {w.Label2, {168, 356, 33, 13}},   {w.E_Ver, {200, 352, 97, 21}},
    };
    EXPECT_EQ(w.size(), QSize(800, 559));
    for (const Case& c : initial)
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();

    // Resized to 700 high: only Panel1 and the grid grow, 491 to 632 and 472 to 613 (both by 141),
    // while Panel2 and SB keep their heights and Bt_Exit keeps its place.
    w.resize(1000, 700);
    const Case resized[] = {
        {w.Panel1, {0, 0, 1000, 632}},  {w.Panel2, {0, 632, 1000, 49}},
        {w.SB, {0, 681, 1000, 19}},     {w.DBGrid_Proc, {2, 15, 994, 613}},
        {w.Bt_Exit, {402, 6, 100, 35}},
    };
    for (const Case& c : resized)
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.widget->objectName().toStdString();
    // The group box fills Panel1 with a one-pixel margin on every side.
    EXPECT_EQ(w.GroupBox2->geometry(), w.Panel1->rect().adjusted(1, 1, -1, -1));
}

TEST_F(MainWindowTest, FirstShownInTheCentreOfTheScreenThenLeftWhereTheUserPutsIt) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    w.resize(400, 300);  // smaller than the screen, so that centring shows
    showAndWait(w);
    ASSERT_NE(w.screen(), nullptr);
    // Frame centre against screen centre; a Manhattan length of at most 1 allows one pixel of
    // rounding when a size is odd.
    const QPoint offset = w.frameGeometry().center() - w.screen()->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 1) << offset.x() << "," << offset.y();

    // After a hide and a second show, the user's position is kept rather than centred again.
    w.move(10, 20);
    w.hide();
    showAndWait(w);
    EXPECT_EQ(w.pos(), QPoint(10, 20));
}

TEST_F(MainWindowTest, FocusGoesGridExitSaveCheckBoxAndStartsOnTheGrid) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    showAndWait(w);
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(QApplication::focusWidget(), w.DBGrid_Proc);

    // Walks the focus chain once around from the grid, keeping only widgets that take Tab focus
    // and are visible and enabled, so the hidden cb, cb2 and BitBtn2 drop out.
    std::vector<QWidget*> chain;
    QWidget* next = w.DBGrid_Proc;
    do {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(&w) && next->isEnabled())
            chain.push_back(next);
        next = next->nextInFocusChain();
    } while (next != w.DBGrid_Proc);
    const std::vector<QWidget*> expected = {w.DBGrid_Proc, w.Bt_Exit, saveButton(w), w.CheckBox1};
    EXPECT_EQ(chain, expected);
}

TEST_F(MainWindowTest, TimerClicksBitBtn2OnceAfterTheFirstPaint) {
    TFExportPdf w;
    PaintCounter painted;
    w.installEventFilter(&painted);
    int runs = 0;
    int paintsBeforeRun = -1;
    w.setRegistrationRun([&] {
        ++runs;
        paintsBeforeRun = painted.paints;
    });

    QTest::qWait(250);  // ticks while the window is not on the screen start nothing
    EXPECT_EQ(runs, 0);

    showAndWait(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 2000));
    // Leaves room for several more 100 ms ticks, so a second run would be counted if the timer had
    // not stopped.
    QTest::qWait(350);
    EXPECT_EQ(runs, 1);
    EXPECT_GT(paintsBeforeRun, 0);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(w.SB->currentMessage().isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
}

// A window manager may map the window iconic, and then nothing paints it: the
// run must start all the same, once.
TEST_F(MainWindowTest, AWindowShownMinimisedAndNeverPaintedStartsTheRunOnce) {
    // Returning true for every paint swallows it, so the window is never painted.
    class EatsPaints : public QObject {
      public:
        bool eventFilter(QObject*, QEvent* event) override {
            return event->type() == QEvent::Paint;
        }
    } eatsPaints;
    TFExportPdf w;
    w.installEventFilter(&eatsPaints);
    int runs = 0;
    w.setRegistrationRun([&] { ++runs; });

    w.showMinimized();
    // The run must still start although paintsBeforeRun-style proof is impossible here.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 2000));
    QTest::qWait(350);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(w.Timer1->isActive());
}

// An exception thrown by the run becomes one error box whose text gains a final period; the window
// stays and the run is not repeated.
TEST_F(MainWindowTest, AnErrorOfTheRunIsShownAndTheWindowStaysWithoutARerun) {
    TFExportPdf w;
    int runs = 0;
    w.setRegistrationRun([&] {
        ++runs;
        throw std::runtime_error(text::cp("无法打开文件"));
    });
    showAndWait(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 2000));
    QTest::qWait(300);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].title, "app_tests");
    EXPECT_EQ(boxes.boxes[0].text, text::cp("无法打开文件") + ".");
    EXPECT_EQ(boxes.boxes[0].icon, platform::MessageIcon::Error);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(MainWindowTest, CheckBoxStartsFromTheOptionFile) {
    struct Case {
        const char* file;  // nullptr: no option file
        bool ticked;
    };
    // No file, close=0 and a key in another section all read as unticked; only close=1 under
    // [option] ticks the box.
    const Case cases[] = {
        {nullptr, false},
        {"[option]\r\nclose=1\r\n", true},
        {"[option]\r\nclose=0\r\n", false},
        {"[other]\r\nclose=1\r\n", false},
    };
    for (const Case& c : cases) {
        // Cleared before each case so one case's file does not decide the next.
        std::filesystem::remove_all(exeDir.path() + "Config");
        if (c.file) {
            std::filesystem::create_directory(exeDir.path() + "Config");
            exeDir.write("Config/Config.ini", c.file);
        }
        TFExportPdf w;
        w.setRegistrationRun([] {});
        EXPECT_EQ(w.CheckBox1->isChecked(), c.ticked) << (c.file ? c.file : "no file");
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, ButtonAndCloseBoxStoreTheOptionAndEndTheLoopWithCode0) {
    struct Case {
        bool viaButton;
        bool ticked;
    };
    // Four cases: each way of closing, with the box ticked and unticked.
    for (const Case c :
         {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        std::filesystem::remove_all(exeDir.path() + "Config");
        TFExportPdf w;
        w.setRegistrationRun([] {});
        showAndWait(w);
        w.CheckBox1->setChecked(c.ticked);
        if (c.viaButton)
            QTest::mouseClick(w.Bt_Exit, Qt::LeftButton);
        else
            w.close();
        // The close request stores the option and ends the message loop with code 0, but does not
        // hide the window itself.
        EXPECT_TRUE(w.isVisible()) << "the window stays until the loop ends";
        EXPECT_EQ(storedOption(), c.ticked);
        EXPECT_NE(exeDir.read("Config/Config.ini").find(c.ticked ? "close=1" : "close=0"),
                  std::string::npos);
        EXPECT_EQ(testing_support::runMessageLoop(2000), 0);
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(MainWindowTest, EveryCloseRequestStoresTheOptionAgain) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    showAndWait(w);
    // The second request comes after the Config folder is removed, so the file must be written
    // again; "missing" as default tells an absent key from a stored 0.
    w.Close();
    std::filesystem::remove_all(exeDir.path() + "Config");
    w.Close();
    EXPECT_EQ(
        platform::readProfileString(exeDir.file("Config/Config.ini"), "option", "close", "missing"),
        "0");
    EXPECT_EQ(testing_support::runMessageLoop(2000), 0);
}

TEST_F(MainWindowTest, WhileTheOptionCannotBeStoredTheWindowCannotClose) {
    // A plain file named Config is where the folder must go, so storing the option fails.
    exeDir.write("Config", "a plain file where the folder belongs");
    TFExportPdf w;
    w.setRegistrationRun([] {});
    showAndWait(w);

    // The close box and the button each show the error in a box; the direct Close() call throws
    // instead, so exactly two boxes are recorded.
    w.close();
    QTest::mouseClick(w.Bt_Exit, Qt::LeftButton);
    EXPECT_THROW(w.Close(), std::exception);  // the close request itself lets the error out
    ASSERT_EQ(boxes.boxes.size(), 2u);
    for (const auto& box : boxes.boxes) {
        EXPECT_EQ(box.text, "I/O error 183.");
        EXPECT_EQ(box.title, "app_tests");
        EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    }
    // No close request succeeded, so the loop is still running after 300 ms.
    EXPECT_EQ(testing_support::runMessageLoop(300), testing_support::kLoopStillRunning);
    EXPECT_TRUE(w.isVisible());

    // Once the folder can be made, the next request closes.
    std::filesystem::remove(exeDir.path() + "Config");
    // With the file gone, storing works, the loop ends with 0 and no further box appears.
    w.close();
    EXPECT_EQ(testing_support::runMessageLoop(2000), 0);
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// Save sets the modal result to Ok and nothing else: the loop keeps running, the window stays and
// no option file is written.
TEST_F(MainWindowTest, SaveButtonOnlySetsTheModalResult) {
    TFExportPdf w;
    w.setRegistrationRun([] {});
    showAndWait(w);
    ASSERT_EQ(w.modalResult(), TFExportPdf::ModalResult::None);
    QTest::mouseClick(saveButton(w), Qt::LeftButton);
    EXPECT_EQ(w.modalResult(), TFExportPdf::ModalResult::Ok);
    EXPECT_EQ(testing_support::runMessageLoop(200), testing_support::kLoopStillRunning);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(std::filesystem::exists(exeDir.path() + "Config"));
    EXPECT_TRUE(boxes.boxes.empty());
}

}  // namespace
