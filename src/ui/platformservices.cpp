/*
 * Installs the Qt message boxes, cursor hooks and font on construction; the destructor removes the
 * hooks and restores the previous message-box service.
 */
#include "ui/platformservices.h"

#include "ui/appfont.h"

namespace ui {

PlatformServices::PlatformServices() {
    previousMessageBoxes_ = platform::setMessageBoxService(&messageBoxes_);
    platform::setCursorHooks(&cursorHooks_);
    setUpApplicationFont();
}

PlatformServices::~PlatformServices() {
    platform::setCursorHooks(nullptr);
    platform::setMessageBoxService(previousMessageBoxes_);
}

}  // namespace ui
