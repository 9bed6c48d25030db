// The default error handler: the box text rule, and notify() keeping every
// exception of an event handler away from Qt while the loop goes on.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

#include "text/text.h"
#include "ui/errorhandler.h"
#include "uitesting.h"

namespace {

using platform::MessageIcon;

TEST(DefaultErrorText, AppendsAFullStopOnlyAfterALastByteThatSortsAfterIt) {
    struct Case {
        std::string message;
        std::string shown;
    };
    const Case cases[] = {
        {"I/O error 183", "I/O error 183."},  // '3' > '.'
        {"File not found", "File not found."},
        {"Ends with a stop.", "Ends with a stop."},
        {"abc/", "abc/."},  // '/' is the first byte after '.'
        {"abc-", "abc-"},   // '-' sorts before '.'
        {"Bang!", "Bang!"},
        {"trailing blank ", "trailing blank "},
        {"", ""},
        {text::cp("没有找到数据文件"), text::cp("没有找到数据文件") + "."},  // trail byte > '.'
        {text::cp("数据库连接错误!"), text::cp("数据库连接错误!")},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::defaultErrorText(c.message), c.shown) << c.message;
}

// Throws from its event handler for every event of type kThrowing.
class ThrowingObject : public QObject {
  public:
    static constexpr QEvent::Type kThrowing = QEvent::User;
    static constexpr QEvent::Type kPlain = static_cast<QEvent::Type>(QEvent::User + 1);
    bool event(QEvent* e) override {
        if (e->type() == kThrowing) {
            if (throwUnknown) throw 42;
            throw std::runtime_error(text::cp("导入失败"));
        }
        if (e->type() == kPlain) {
            ++plainEvents;
            return true;
        }
        return QObject::event(e);
    }
    bool throwUnknown = false;
    int plainEvents = 0;
};

class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override { testing_support::uiTestApplication(); }
    testing_support::RecordingMessageBoxService boxes;
};

TEST_F(ApplicationTest, ShowsAnEscapingErrorWithTheApplicationsTitleAndGoesOn) {
    ThrowingObject target;
    QCoreApplication::postEvent(&target, new QEvent(ThrowingObject::kThrowing));
    QCoreApplication::postEvent(&target, new QEvent(ThrowingObject::kPlain));
    QCoreApplication::processEvents();

    ASSERT_EQ(boxes.boxes.size(), 1u);
    const platform::MessageBoxRequest& box = boxes.boxes[0];
    // The running executable's title (the title rule itself is tested with the files).
    EXPECT_EQ(box.title, "ui_tests");
    EXPECT_EQ(box.text, text::cp("导入失败") + ".");
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(target.plainEvents, 1);  // the event after the failing one was delivered
}

TEST_F(ApplicationTest, AnErrorThatIsNoStandardExceptionIsShownToo) {
    ThrowingObject target;
    target.throwUnknown = true;
    QEvent event(ThrowingObject::kThrowing);  // a sent event stays the sender's
    QCoreApplication::sendEvent(&target, &event);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Unknown exception.");
}

TEST_F(ApplicationTest, AnErrorInATimerSlotLeavesTheRunningLoopGoingOn) {
    QEventLoop loop;
    int ticks = 0;
    QTimer failing;
    failing.setInterval(5);
    QObject::connect(&failing, &QTimer::timeout, [&] {
        if (++ticks == 3) loop.quit();
        throw std::runtime_error("tick " + std::to_string(ticks));
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] { loop.exit(1); });
    failing.start();
    watchdog.start(5000);

    EXPECT_EQ(loop.exec(), 0);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_EQ(boxes.boxes[0].text, "tick 1.");
    EXPECT_EQ(boxes.boxes[2].text, "tick 3.");
}

TEST_F(ApplicationTest, RunGuardedStopsTheErrorAtTheHandler) {
    bool after = false;
    ui::runGuarded([] { throw std::runtime_error("I/O error 183"); });
    after = true;
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "I/O error 183.");
}

TEST_F(ApplicationTest, CommandLineArgumentsAsTypedInCodePage936) {
    // Qt has taken its own option out of argv, but the first argument the
    // user typed is still "-platform".
    const std::vector<std::string> expected = {"-platform", "offscreen", "auto", text::cp("图号")};
    EXPECT_EQ(ui::commandLineArguments(), expected);
}

}  // namespace
