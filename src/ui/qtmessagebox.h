#pragma once
// The message-box service of a Qt Widgets run: real modal boxes where a display
// exists; on the offscreen and minimal platforms the headless service (one line
// on standard error, the default button as the answer).
#include "platform/messagebox.h"

namespace ui {

class QtMessageBoxService : public platform::MessageBoxService {
  public:
    // Call with a QApplication alive. A carriage return in the text breaks a
    // line; the box is modal to the active window so a stay-on-top window
    // cannot hide it.
    platform::MessageResult show(const platform::MessageBoxRequest& request) override;

  private:
    platform::HeadlessMessageBoxService headless_;
};

// Whether the Qt platform shows nothing to a user (offscreen, minimal).
bool headlessPlatform();

}  // namespace ui
