/*
 * Tests the message-box service indirection and the wait-cursor guard. A headless service answers
 * each request by writing one line to stderr. showMessage goes through an installed service
 * pointer, and installing null falls back to the headless one. Cursor hooks installed globally
 * receive the guard's wait and restore calls.
 */
#include "platform/messagebox.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/waitcursor.h"
#include "text/text.h"

namespace {

using namespace platform;

TEST(MessageBox, HeadlessServiceWritesOneUtf8LineAndAnswersTheDefault) {
    HeadlessMessageBoxService headless;
    // The text holds a lone CR and a CR LF. The expected line shows each line break turned into
    // one space, with title and text joined by ": ".
    MessageBoxRequest box{text::cp("错误"), text::cp("第一行\r第二行\r\n第三"), MessageIcon::Error,
                          MessageButtons::OkCancel, MessageResult::Cancel};
    testing::internal::CaptureStderr();
    EXPECT_EQ(headless.show(box), MessageResult::Cancel);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "错误: 第一行 第二行 第三\n");

    // A default that is not one of the box's buttons answers with its first button.
    box.buttons = MessageButtons::YesNo;
    testing::internal::CaptureStderr();
    EXPECT_EQ(headless.show(box), MessageResult::Yes);
    // The output is captured only to keep it out of the test log.
    testing::internal::GetCapturedStderr();
}

class Recorder : public MessageBoxService {
  public:
    MessageResult show(const MessageBoxRequest& request) override {
        shown.push_back(request.text);
        return MessageResult::No;
    }
    std::vector<std::string> shown;
};

TEST(MessageBox, ShowMessageGoesThroughTheInstalledService) {
    Recorder recorder;
    // The previous service must not be null, so some service is already installed before this test
    // runs.
    MessageBoxService* before = setMessageBoxService(&recorder);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(showMessage({"t", "hello"}), MessageResult::No);
    EXPECT_EQ(recorder.shown, std::vector<std::string>{"hello"});
    EXPECT_EQ(setMessageBoxService(nullptr), &recorder);

    testing::internal::CaptureStderr();
    // With null installed, a request giving only title and text answers Ok, and the headless line
    // on stderr shows the fallback took over.
    EXPECT_EQ(showMessage({"t", "back to headless"}), MessageResult::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "t: back to headless\n");
}

class CountingHooks : public CursorHooks {
  public:
    void setWait() override { ++waits; }
    void restoreDefault() override { ++restores; }
    int waits = 0;
    int restores = 0;
};

TEST(WaitCursor, EveryPathOutRestoresTheCursorOnce) {
    CountingHooks hooks;
    setCursorHooks(&hooks);
    { WaitCursor wait; }
    try {
        WaitCursor wait;
        throw 1;
    } catch (int) {
    }
    {
        WaitCursor wait;
        wait.release();
        // Three restores so far: the plain scope, the unwinding after the throw, and the explicit
        // release. The second release and the destructor add none.
        EXPECT_EQ(hooks.restores, 3);
        wait.release();
    }
    setCursorHooks(nullptr);
    { WaitCursor wait; }  // no hooks: nothing happens
    // With no hooks installed, the fourth guard's wait is not counted either.
    EXPECT_EQ(hooks.waits, 3);
    EXPECT_EQ(hooks.restores, 3);
}

}  // namespace
