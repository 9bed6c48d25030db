/*
 * Maps the platform wait-cursor hooks onto Qt's stack of application-wide override cursors, so
 * each setWait needs one restoreDefault.
 */
#include "ui/qtcursorhooks.h"

#include <QCursor>
#include <QGuiApplication>

namespace ui {

void QtCursorHooks::setWait() {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void QtCursorHooks::restoreDefault() {
    QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
