#include "ui/errorhandler.h"

#include <cstdio>
#include <exception>

#include "platform/files.h"
#include "platform/messagebox.h"

namespace ui {

std::string defaultErrorText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

void showDefaultError(std::string_view message) noexcept {
    try {
        platform::MessageBoxRequest box;
        box.title = platform::applicationTitle();
        box.text = defaultErrorText(message);
        box.icon = platform::MessageIcon::Error;
        platform::showMessage(box);
    } catch (...) {
        // The box itself failed (out of memory, a broken service): the error
        // must still not cross the event loop, so it goes to the log only.
        std::fputs("default error handler: the error box could not be shown\n", stderr);
    }
}

void reportCurrentException() noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        showDefaultError(e.what());
    } catch (...) {
        showDefaultError("Unknown exception");
    }
}

}  // namespace ui
