#pragma once
// The application object: a QApplication whose notify() is the default error
// handler, so no exception ever crosses Qt's event loop.
#include <QApplication>
#include <string>
#include <vector>

namespace ui {

class Application : public QApplication {
    Q_OBJECT
  public:
    // Keeps the arguments as typed (see commandLineArguments) before Qt takes
    // its own options out of argc/argv.
    Application(int& argc, char** argv);
    ~Application() override;

    // Delivers the event; an exception escaping the receiver's handler is shown
    // by the default error handler (errorhandler.h) and the loop goes on, with
    // the event reported as not handled. Never throws.
    bool notify(QObject* receiver, QEvent* event) override;
};

// The command-line arguments after the program's name as the user typed them,
// Qt's own options included, in code page 936 (empty while no Application
// exists).
std::vector<std::string> commandLineArguments();

}  // namespace ui
