/*
 * Sends every modal box through one process-wide service pointer, which starts at a headless
 * service that logs each box as one line on standard error and answers with the box's default
 * button. setMessageBoxService swaps the pointer and falls back to the headless service on
 * nullptr. showMessage forwards each request to whichever service is installed.
 */
#include "platform/messagebox.h"

#include <cstdio>

#include "text/text.h"

namespace platform {
namespace {

// The box's default button when it is one of its buttons, else its first.
MessageResult answerOf(const MessageBoxRequest& request) {
    // A default that is not one of the box's buttons is ignored: YesNo with a default of Cancel
    // answers Yes.
    const MessageResult d = request.defaultButton;
    switch (request.buttons) {
        case MessageButtons::Ok:
            return MessageResult::Ok;
        case MessageButtons::OkCancel:
            return d == MessageResult::Cancel ? d : MessageResult::Ok;
        case MessageButtons::YesNo:
            return d == MessageResult::No ? d : MessageResult::Yes;
    }
    // Reached only for a buttons value outside the enum.
    return MessageResult::Ok;
}

// Line breaks become single blanks, so every box is one line of the log.
std::string oneLine(std::string s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' || s[i] == '\n') {
            // A CR LF pair counts as one break, so "a\r\nb" becomes "a b" rather than "a  b".
            if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

HeadlessMessageBoxService& headless() {
    static HeadlessMessageBoxService service;
    return service;
}

MessageBoxService*& installed() {
    // Set on first call, so the pointer is never null.
    static MessageBoxService* service = &headless();
    return service;
}

}  // namespace

MessageResult HeadlessMessageBoxService::show(const MessageBoxRequest& request) {
    const std::string line =
        oneLine(text::toUtf8(request.title)) + ": " + oneLine(text::toUtf8(request.text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return answerOf(request);
}

MessageBoxService* setMessageBoxService(MessageBoxService* service) {
    MessageBoxService* before = installed();
    installed() = service ? service : &headless();
    return before;
}

MessageResult showMessage(const MessageBoxRequest& request) {
    return installed()->show(request);
}

}  // namespace platform
