#pragma once
// The Qt side of the platform for a whole run: installs the Qt message-box
// service and cursor hooks and the application font for its lifetime.
#include "ui/qtcursorhooks.h"
#include "ui/qtmessagebox.h"

namespace ui {

class PlatformServices {
  public:
    // Call with a QApplication alive.
    PlatformServices();
    // Restores the services that were installed before.
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

  private:
    QtMessageBoxService messageBoxes_;
    QtCursorHooks cursorHooks_;
    platform::MessageBoxService* previousMessageBoxes_ = nullptr;
};

}  // namespace ui
