#include "errors/errorgateway.h"

#include <dlfcn.h>

#include <utility>

#include "errors/errorgatewaytesting.h"
#include "platform/files.h"
#include "platform/messagebox.h"
#include "text/text.h"

namespace errors {
namespace {

constexpr const char* kLibraryName = "libErrorInfo.so";
constexpr const char* kEntryName = "AddErrorMsgDlg";

using EntryFunction = void (*)(const char*, const char*, std::int32_t, std::int32_t);

struct GatewayState {
    std::string library = kLibraryName;
    // The library once found; it is never unloaded, so the handle stays valid.
    void* handle = nullptr;
    int loads = 0;
    ErrorEntry entryOverride;
};

GatewayState& state() {
    static GatewayState s;
    return s;
}

// The library's handle: the one found before, one already in the process, or
// a fresh load (the executable's RPATH=$ORIGIN puts its own folder first).
// nullptr when it cannot be loaded.
void* libraryHandle() {
    GatewayState& s = state();
    if (s.handle == nullptr) s.handle = dlopen(s.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (s.handle == nullptr) {
        s.handle = dlopen(s.library.c_str(), RTLD_NOW);
        if (s.handle != nullptr) ++s.loads;
    }
    return s.handle;
}

void showPlainBox(const char* utf8Text) {
    platform::MessageBoxRequest request;
    request.title = platform::applicationTitle();
    request.text = text::cp(utf8Text);
    request.icon = platform::MessageIcon::None;
    request.buttons = platform::MessageButtons::Ok;
    platform::showMessage(request);
}

}  // namespace

void ShowErrMsg(const std::string& text) {
    if (text.empty()) return;
    ShowErrorInfo(text::cp("执行过程出现以下错误:"), text, 255, true);
}

void ShowErrorInfo(const std::string& title, const std::string& message, std::int32_t level,
                   bool flag) {
    // The flag travels as a 32-bit value with the boolean in its low byte.
    const std::int32_t flagValue = flag ? 1 : 0;
    if (state().entryOverride) {
        state().entryOverride(title.c_str(), message.c_str(), level, flagValue);
        return;
    }
    void* handle = libraryHandle();
    if (handle == nullptr) {
        showPlainBox("加载DLL:ErrorInfo.dll失败！");
        return;
    }
    // Only the library is kept between calls; its entry is looked up each time.
    auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, kEntryName));
    if (entry == nullptr) {
        showPlainBox("加载函数:AddErrorMsgDlg失败！");
        return;
    }
    entry(title.c_str(), message.c_str(), level, flagValue);
}

void setErrorLibraryForTesting(std::string library) {
    GatewayState& s = state();
    s.library = library.empty() ? kLibraryName : std::move(library);
    s.handle = nullptr;
    s.loads = 0;
}

int errorLibraryLoadsForTesting() {
    return state().loads;
}

void setErrorEntryForTesting(ErrorEntry entry) {
    state().entryOverride = std::move(entry);
}

}  // namespace errors
