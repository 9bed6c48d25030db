#pragma once
// Shared pieces of the Qt platform tests: one application object for the
// whole test program, and a message-box service that records every box.
#include "support/recording_boxes.h"
#include "ui/application.h"

namespace testing_support {

// The process's application object, made on first use with Qt's option
// "-platform offscreen" and the arguments "auto" and "图号" (UTF-8, as a shell
// passes them), and kept to the end.
inline ui::Application& uiTestApplication() {
    static int argc = 5;
    static char arg0[] = "ui_tests";
    static char arg1[] = "-platform";
    static char arg2[] = "offscreen";
    static char arg3[] = "auto";
    static char arg4[] = "\xe5\x9b\xbe\xe5\x8f\xb7";
    static char* argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
    static ui::Application* app = new ui::Application(argc, argv);
    return *app;
}

}  // namespace testing_support
