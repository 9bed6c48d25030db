/*
 * Keeps the typed arguments in a function-local static, filled before QApplication strips its own
 * options and emptied on destruction, and sends any exception from event delivery to the default
 * error handler.
 */
#include "ui/application.h"

#include "text/text.h"
#include "ui/errorhandler.h"

namespace ui {

namespace {

// The arguments as typed, kept before QApplication takes its own options
// (-platform, -reverse, ...) out of argv.
std::vector<std::string>& typedArguments() {
    static std::vector<std::string> args;
    return args;
}

// Returning argc lets this run inside the base initializer, before QApplication's constructor
// edits argv.
int& keepTypedArguments(int& argc, char** argv) {
    std::vector<std::string>& args = typedArguments();
    args.clear();
    for (int i = 1; i < argc; ++i)
        args.push_back(text::fromQString(QString::fromLocal8Bit(argv[i])));
    return argc;
}

}  // namespace

Application::Application(int& argc, char** argv)
    : QApplication(keepTypedArguments(argc, argv), argv) {}

Application::~Application() {
    typedArguments().clear();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

std::vector<std::string> commandLineArguments() {
    return typedArguments();
}

}  // namespace ui
