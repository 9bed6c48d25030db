// Entry point: the application, the Qt platform services, the main window and
// the message loop. The process ends with code 0.
#include <QtGlobal>

#include "app/mainwindow.h"
#include "app/startupprobe.h"
#include "ui/application.h"
#include "ui/platformservices.h"

int main(int argc, char** argv) {
    ui::Application application(argc, argv);
    ui::PlatformServices services;

    app::TFExportPdf window;
    app::FExportPdf = &window;
    if (qEnvironmentVariableIsSet(app::kExitAfterFirstPaintVariable))
        app::exitAfterFirstPaint(window);
    window.show();
    ui::Application::exec();
    app::FExportPdf = nullptr;
    return 0;
}
