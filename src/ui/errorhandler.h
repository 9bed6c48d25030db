#pragma once
// The default error handler: what the user sees of an error that nothing in
// the program caught. Texts are code page 936.
#include <string>
#include <string_view>

namespace ui {

// The box text for an error message: the message with "." appended when its
// last byte sorts after "." (code page 936 byte order); "" stays "".
std::string defaultErrorText(std::string_view message);

// Shows the default error handler's box: error icon, the application's title
// as caption, defaultErrorText(message) as text. Goes through the installed
// message-box service. Never throws.
void showDefaultError(std::string_view message) noexcept;

// Shows the exception being handled; call only inside a catch block. A
// std::exception shows its what(); anything else shows "Unknown exception".
// Never throws.
void reportCurrentException() noexcept;

// Runs `handler`; an exception escaping it is shown by the default error
// handler and goes no further. For handlers called straight from Qt.
template <class Handler>
void runGuarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        reportCurrentException();
    }
}

}  // namespace ui
