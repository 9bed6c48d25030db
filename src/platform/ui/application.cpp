/*
 * Wraps QApplication so that an exception thrown while an event is delivered is reported instead
 * of leaving the event loop, and gives the command-line arguments as strings.
 */
#include "platform/ui/application.h"

#include "platform/text.h"
#include "platform/ui/errorhandler.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        return false;
    }
}

std::vector<std::string> commandLineArguments() {
    std::vector<std::string> args;
    if (!QCoreApplication::instance()) return args;
    const QStringList all = QCoreApplication::arguments();
    // Starting at 1 skips the program's own name.
    for (qsizetype i = 1; i < all.size(); ++i) args.push_back(text::fromQString(all[i]));
    return args;
}

}  // namespace ui
