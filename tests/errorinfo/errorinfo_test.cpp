// Loads libErrorInfo.so the way the program does (by name, at run time) and
// calls its entry without a display: the texts must reach standard error.
#include "errorinfo/errorinfo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The library is built into the same folder as this test.
std::string libraryPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libErrorInfo.so")
        .string();
}

AddErrorMsgDlgFn loadEntry() {
    void* handle = dlopen(libraryPath().c_str(), RTLD_NOW);
    if (handle == nullptr) return nullptr;
    return reinterpret_cast<AddErrorMsgDlgFn>(dlsym(handle, "AddErrorMsgDlg"));
}

std::string callHeadless(const char* title, const char* message) {
    AddErrorMsgDlgFn entry = loadEntry();
    if (entry == nullptr) {
        ADD_FAILURE() << "cannot load AddErrorMsgDlg from " << libraryPath() << ": " << dlerror();
        return {};
    }
    testing::internal::CaptureStderr();
    entry(title, message, 255, 1);
    return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(ErrorInfoLibrary, HeadlessWritesTitleAndMessageAsUtf8) {
    struct Case {
        const char* title;
        const char* message;
        std::string expected;
    };
    const Case cases[] = {
        // "执行过程出现以下错误:" / "连接失败" in code page 936.
        {"\xD6\xB4\xD0\xD0\xB9\xFD\xB3\xCC\xB3\xF6\xCF\xD6\xD2\xD4\xCF\xC2\xB4\xED\xCE\xF3:",
         "\xC1\xAC\xBD\xD3\xCA\xA7\xB0\xDC", "执行过程出现以下错误:: 连接失败\n"},
        // One line per error: every line break becomes a blank.
        {"T", "a\rb\r\nc\nd\r", "T: a b c d \n"},
        // Bytes that are not code page 936 are marked, not dropped.
        {"T", "x\xFFy\x81", "T: x\xEF\xBF\xBDy\xEF\xBF\xBD\n"},
        {"", "", ": \n"},
        {nullptr, nullptr, ": \n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(callHeadless(c.title, c.message), c.expected)
            << (c.message != nullptr ? c.message : "(null)");
    }
}
