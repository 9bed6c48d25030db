#pragma once
// The wait cursor of a Qt run: the application-wide override cursor.
#include "platform/waitcursor.h"

namespace ui {

class QtCursorHooks : public platform::CursorHooks {
  public:
    void setWait() override;         // QGuiApplication::setOverrideCursor(Qt::WaitCursor)
    void restoreDefault() override;  // QGuiApplication::restoreOverrideCursor()
};

}  // namespace ui
