#pragma once
// The entry of the error-dialog library (libErrorInfo.so). The program loads
// the library at run time and looks the entry up by name, so this header only
// documents the call; nothing links against the library.
#include <cstdint>

extern "C" {

// Presents `title` and `message` (zero-terminated, code page 936; a carriage
// return in the message breaks a line) to the user and returns when done.
// With a visible display (a QApplication on a platform other than offscreen or
// minimal) that is a modal dialog, each carriage return a line break.
// Otherwise both go to standard error as one UTF-8 line, "title: message",
// each line break of the message (CR, LF or CR LF) turned into one blank, the
// same form the program's own boxes take there, so an unattended run logs one
// line per error. `level` and `flag` are accepted and not used. Null texts
// count as empty. Never throws.
void AddErrorMsgDlg(const char* title, const char* message, std::int32_t level, std::int32_t flag);

// The type the program looks the entry up as.
using AddErrorMsgDlgFn = void (*)(const char*, const char*, std::int32_t, std::int32_t);
}
