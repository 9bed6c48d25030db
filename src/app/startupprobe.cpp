/*
 * Installs a filter on the window that queues the application's exit (code 0) on the first paint
 * event it sees. Every event is passed on unchanged, so the window still paints normally.
 */
#include "app/startupprobe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace app {
namespace {

class FirstPaintExit : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted_) {
            posted_ = true;
            // Queued, so the paint under way completes first.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool posted_ = false;
};

}  // namespace

void exitAfterFirstPaint(QWidget& window) {
    // The filter is parented to the window, so Qt deletes it together with the window.
    window.installEventFilter(new FirstPaintExit(&window));
}

}  // namespace app
