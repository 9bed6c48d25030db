// Ctrl+Delete: the confirmation, what is deleted, and that the database is
// never asked.
#include "gridfixture.h"

using namespace testing_support;

namespace {

constexpr auto kCtrl = Qt::ControlModifier;

class GridDelete : public GridTest {
  protected:
    std::vector<std::string> remainingRowNums() const {
        std::vector<std::string> out;
        for (int pos = 1; pos <= query_.recordCount(); ++pos)
            out.emplace_back(query_.fieldText(pos, query_.fieldIndex("RowNum")));
        return out;
    }
};

TEST_F(GridDelete, ConfirmationAndWhatGoes) {
    using R = platform::MessageResult;
    using Strings = std::vector<std::string>;
    struct Case {
        const char* name;
        std::vector<int> markRows;  // indicator Ctrl+clicks; empty: none marked
        int current;
        R answer;
        const char* question;
        Strings remaining;
    } cases[] = {
        {"the current record", {}, 2, R::Ok, "Delete record?", {"1", "3", "4", "5"}},
        {"one marked, another current", {4}, 1, R::Ok, "Delete record?", {"1", "2", "3", "5"}},
        {"several marked", {1, 3, 5}, 2, R::Ok, "Delete all selected records?", {"2", "4"}},
        {"cancelled",
         {1, 3},
         2,
         R::Cancel,
         "Delete all selected records?",
         {"1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(5);
        boxes_.boxes.clear();
        boxes_.answer = c.answer;
        for (int row : c.markRows) click(indicatorPoint(row), kCtrl);
        query_.setRecNo(c.current);
        key(Qt::Key_Delete, kCtrl);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        const platform::MessageBoxRequest& box = boxes_.boxes.front();
        EXPECT_EQ(box.title, "Confirm");
        EXPECT_EQ(box.text, c.question);
        EXPECT_EQ(box.icon, platform::MessageIcon::Question);
        EXPECT_EQ(box.buttons, platform::MessageButtons::OkCancel);
        EXPECT_EQ(remainingRowNums(), c.remaining);
        EXPECT_TRUE(grid_->hasFocus());
    }
    EXPECT_EQ(executes_, 0);  // nothing reached the database
}

// A box that, like a real one, takes the activation from the grid's window
// while it is shown.
class ActivatingBoxes : public testing_support::RecordingMessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        QWidget box;
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        box.activateWindow();
        box.setFocus();
        activated = QTest::qWaitForWindowActive(&box);
        return RecordingMessageBoxService::show(request);
    }
    bool activated = false;
};

TEST_F(GridDelete, TheBoxTakingTheWindowActivationKeepsTheBlankRecord) {
    // Ctrl+Delete on a blank record removes only the blank record: the box
    // that asks first must not cancel it and leave a real record current.
    load(5);
    goTo(3, 1);
    key(Qt::Key_Insert);
    ASSERT_EQ(query_.blankRow(), 3);
    {
        ActivatingBoxes box;
        key(Qt::Key_Delete, kCtrl);
        ASSERT_TRUE(box.activated);
    }
    EXPECT_EQ(query_.blankRow(), 0);
    EXPECT_EQ(remainingRowNums(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(query_.recNo(), 3);
}

TEST_F(GridDelete, SelectAllThenDeleteEmptiesTheGrid) {
    load(20);
    query_.setRecNo(7);
    key(Qt::Key_A, kCtrl);
    EXPECT_EQ(markedRecNos().size(), 20u);
    EXPECT_EQ(query_.recNo(), 7);  // back on the record that was current
    key(Qt::Key_Delete, kCtrl);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes.front().text, "Delete all selected records?");
    EXPECT_EQ(query_.recordCount(), 0);
    EXPECT_TRUE(grid_->selection().empty());
    EXPECT_EQ(grid_->displayRowCount(), 1);
    // An empty result: no question, nothing happens.
    key(Qt::Key_Delete, kCtrl);
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(executes_, 0);
    (void)grab();  // paints the one blank row without a record
    EXPECT_EQ(hookCalls_, 6);
}

}  // namespace
