#pragma once
// The error dialog gateway: error texts of the program's own logic are handed
// to the error-dialog library (libErrorInfo.so, entry AddErrorMsgDlg), which
// presents them. All texts are code page 936.
#include <cstdint>
#include <string>

namespace errors {

// Shows `text` under the title "执行过程出现以下错误:" with the values 255 and
// true. An empty text does nothing at all (the library is not even loaded).
// Throws only what the library's entry throws.
void ShowErrMsg(const std::string& text);

// Loads the error-dialog library unless it is loaded already (it then stays
// for the life of the process), looks up its entry and calls it with the four
// values unchanged. A library that cannot be loaded, or that lacks the entry,
// is reported in a plain box ("加载DLL:ErrorInfo.dll失败！" or
// "加载函数:AddErrorMsgDlg失败！", captioned with the application's title) on
// every call, in place of the message. Throws only what the entry or the
// message-box service throws.
void ShowErrorInfo(const std::string& title, const std::string& message, std::int32_t level,
                   bool flag);

}  // namespace errors
