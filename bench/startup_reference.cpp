// Reference for the start-up figure: the least a Qt Widgets program does to
// put a window of the main window's size on the screen. It ends right after
// its first paint, as ExportDxf does in its start-up measurement mode.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

class Window : public QWidget {
  protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(800, 559);
    window.show();
    return QApplication::exec();
}
