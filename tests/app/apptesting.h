#pragma once
// Shared pieces of the main window tests: one application object for the
// whole test program, a message-box service that records every box, a
// temporary folder standing in for the executable's, and a run of the real
// message loop that tells whether the window ended it.
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/messagebox.h"
#include "platform/ui/application.h"

namespace apptesting {

inline ui::Application& application() {
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char* argv[] = {arg0, nullptr};
    static ui::Application* app = new ui::Application(argc, argv);
    return *app;
}

class RecordingMessageBoxService : public platform::MessageBoxService {
  public:
    RecordingMessageBoxService() { previous_ = platform::setMessageBoxService(this); }
    ~RecordingMessageBoxService() override { platform::setMessageBoxService(previous_); }
    platform::MessageResult show(const platform::MessageBoxRequest& request) override {
        boxes.push_back(request);
        return platform::MessageResult::Ok;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes) t.push_back(b.text);
        return t;
    }
    std::vector<platform::MessageBoxRequest> boxes;

  private:
    platform::MessageBoxService* previous_ = nullptr;
};

// A fresh folder that the program takes for the folder of its executable.
class ExecutableDir {
  public:
    ExecutableDir() { platform::setExecutableDirForTesting(path()); }
    ~ExecutableDir() { platform::setExecutableDirForTesting(""); }
    std::string path() const { return dir_.path().toStdString() + "/"; }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path() + name, std::ios::binary) << bytes;
    }
    // "" when the file is missing.
    std::string read(const std::string& name) const {
        std::ifstream in(path() + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

  private:
    QTemporaryDir dir_;
};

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

}  // namespace apptesting
