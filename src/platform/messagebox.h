#pragma once
// Every modal box of the program goes through one replaceable service, so an
// unattended (offscreen) run never waits on a box nobody can see, and tests
// can read what was shown and answer it.
#include <string>

namespace platform {

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageBoxRequest {
    std::string title;  // code page 936
    std::string text;   // code page 936; a carriage return breaks a line
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    MessageResult defaultButton = MessageResult::Ok;
};

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    // Shows the box modally and returns the button chosen.
    virtual MessageResult show(const MessageBoxRequest& request) = 0;
};

// Writes "title: text" (UTF-8, one line) to standard error and answers with the
// box's default button. Used wherever no display can show a box.
class HeadlessMessageBoxService : public MessageBoxService {
  public:
    MessageResult show(const MessageBoxRequest& request) override;
};

// Installs `service` (not owned) for the whole process; nullptr restores the
// headless service. Returns the service that was installed before.
MessageBoxService* setMessageBoxService(MessageBoxService* service);

// Shows a box through the installed service.
MessageResult showMessage(const MessageBoxRequest& request);

}  // namespace platform
