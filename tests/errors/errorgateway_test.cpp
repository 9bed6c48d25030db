/*
 * Checks the gateway that hands error texts to an entry point in a library loaded at run time.
 * Each test runs with a recording message box service installed in SetUp and the previous one
 * restored in TearDown. Test hooks replace the entry, set the library path and count loads, and
 * TearDown resets them so nothing carries into the next test. Standard error is captured where the
 * real library runs, because it writes there without a display.
 */
#include "errors/errorgateway.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "text/text.h"

namespace {

// The library is expected next to the test binary, whose path is read from /proc/self/exe.
std::string builtLibraryPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libErrorInfo.so")
        .string();
}

// Keeps every request and answers Ok at once, so no box appears and a test can inspect what would
// have been shown.
class RecordingBoxes : public platform::MessageBoxService {
  public:
    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        shown.push_back(request);
        return platform::MessageResult::Ok;
    }
    std::vector<platform::MessageBoxRequest> shown;
};

class ErrorGateway : public testing::Test {
  protected:
    void SetUp() override { previous_ = platform::setMessageBoxService(&boxes); }
    // Restoring the service first, then clearing the replaced entry and the library path, leaves
    // the next test with the defaults.
    void TearDown() override {
        platform::setMessageBoxService(previous_);
        errors::setErrorEntryForTesting({});
        errors::setErrorLibraryForTesting("");
    }
    RecordingBoxes boxes;

  private:
    platform::MessageBoxService* previous_ = nullptr;
};

}  // namespace

// Empty text returns before anything else: nothing is printed, no box is shown, no load is
// counted, and even a replaced entry is not called.
TEST_F(ErrorGateway, EmptyTextShowsNothingAndLoadsNothing) {
    errors::setErrorLibraryForTesting(builtLibraryPath());
    testing::internal::CaptureStderr();
    errors::ShowErrMsg("");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(errors::errorLibraryLoadsForTesting(), 0);

    int calls = 0;
    errors::setErrorEntryForTesting(
        [&](const char*, const char*, std::int32_t, std::int32_t) { ++calls; });
    errors::ShowErrMsg("");
    EXPECT_EQ(calls, 0);
}

TEST_F(ErrorGateway, TwoErrorsInARowLoadTheLibraryOnceAndReachIt) {
    const std::string path = builtLibraryPath();
    // RTLD_NOLOAD only asks whether the library is already in the process; if an earlier test
    // loaded it, the gateway finds it and counts zero loads rather than one.
    const bool loadedBefore = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD) != nullptr;
    errors::setErrorLibraryForTesting(path);
    testing::internal::CaptureStderr();
    errors::ShowErrMsg(text::cp("第一个"));
    // The line break appears as a blank in the expected output, because the library's headless
    // path prints one line per error.
    errors::ShowErrMsg(text::cp("第二个\r错误代码：3"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "执行过程出现以下错误:: 第一个\n执行过程出现以下错误:: 第二个 错误代码：3\n");
    EXPECT_EQ(errors::errorLibraryLoadsForTesting(), loadedBefore ? 0 : 1);
    EXPECT_NE(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);  // and never unloaded
    EXPECT_TRUE(boxes.shown.empty());
}

// ShowErrMsg adds the fixed title, level 255 and flag 1; ShowErrorInfo passes its own values, with
// false arriving as 0.
TEST_F(ErrorGateway, PassesTheValuesUnchanged) {
    struct Call {
        std::string title, message;
        std::int32_t level, flag;
    };
    std::vector<Call> calls;
    errors::setErrorEntryForTesting(
        [&](const char* title, const char* message, std::int32_t level, std::int32_t flag) {
            calls.push_back({title, message, level, flag});
        });
    errors::ShowErrMsg(text::cp("连接失败"));
    errors::ShowErrorInfo("T", "M", -7, false);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].title, text::cp("执行过程出现以下错误:"));
    EXPECT_EQ(calls[0].message, text::cp("连接失败"));
    EXPECT_EQ(calls[0].level, 255);
    EXPECT_EQ(calls[0].flag, 1);
    EXPECT_EQ(calls[1].title, "T");
    EXPECT_EQ(calls[1].level, -7);
    EXPECT_EQ(calls[1].flag, 0);
}

// Each of the two calls must show its own box, so a failed load or lookup is never remembered and
// passed over silently.
TEST_F(ErrorGateway, MissingLibraryOrEntryIsReportedInAPlainBoxOnEveryCall) {
    struct Case {
        const char* library;
        const char* expectedText;
    };
    const Case cases[] = {
        {"libNoSuchErrorInfo.so", "加载DLL:ErrorInfo.dll失败！"},
        // In the process already (found, not loaded again), but without the entry.
        {"libc.so.6", "加载函数:AddErrorMsgDlg失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        boxes.shown.clear();
        errors::setErrorLibraryForTesting(c.library);
        testing::internal::CaptureStderr();
        errors::ShowErrMsg(text::cp("不会显示"));
        errors::ShowErrMsg(text::cp("不会显示"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(errors::errorLibraryLoadsForTesting(), 0);
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const platform::MessageBoxRequest& box : boxes.shown) {
            EXPECT_EQ(box.text, text::cp(c.expectedText));
            EXPECT_EQ(box.title, platform::applicationTitle());
            EXPECT_EQ(box.icon, platform::MessageIcon::None);
            EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
        }
    }
}
