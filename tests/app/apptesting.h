#pragma once
// Shared pieces of the main window tests: one application object for the
// whole test program, a message-box service that records every box, a
// temporary folder standing in for the executable's, and a run of the real
// message loop that tells whether the window ended it.
#include <QCoreApplication>
#include <QTimer>

#include "support/exe_dir.h"
#include "support/recording_boxes.h"
#include "ui/application.h"

namespace testing_support {

inline ui::Application& windowTestApplication() {
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char* argv[] = {arg0, nullptr};
    static ui::Application* app = new ui::Application(argc, argv);
    return *app;
}

// What a run of the message loop ended with when nothing ended it in time.
constexpr int kLoopStillRunning = -99;

// Runs the application's message loop for at most `ms` milliseconds and
// returns its exit code (kLoopStillRunning when the time ran out).
inline int runMessageLoop(int ms) {
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(kLoopStillRunning); });
    timeout.start(ms);
    return QCoreApplication::exec();
}

}  // namespace testing_support
