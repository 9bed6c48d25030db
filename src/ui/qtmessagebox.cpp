/*
 * Shows a platform message-box request as a modal QMessageBox, or hands it to the headless service
 * on the offscreen and minimal platforms. The request's code page 936 title and text become
 * QStrings, line breaks are normalised, and the platform enums are mapped to Qt's icon and button
 * values. The clicked button is mapped back, and any other answer takes the meaning of Esc for
 * that button set.
 */
#include "ui/qtmessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "text/text.h"

namespace ui {
namespace {

QMessageBox::Icon iconOf(platform::MessageIcon icon) {
    switch (icon) {
        case platform::MessageIcon::Error:
            return QMessageBox::Critical;
        case platform::MessageIcon::Warning:
            return QMessageBox::Warning;
        case platform::MessageIcon::Information:
            return QMessageBox::Information;
        case platform::MessageIcon::Question:
            return QMessageBox::Question;
        case platform::MessageIcon::None:
            break;
    }
    // Reached for None and for any value the switch does not name.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton buttonOf(platform::MessageResult result) {
    switch (result) {
        case platform::MessageResult::Ok:
            return QMessageBox::Ok;
        case platform::MessageResult::Cancel:
            return QMessageBox::Cancel;
        case platform::MessageResult::Yes:
            return QMessageBox::Yes;
        case platform::MessageResult::No:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButtons buttonsOf(platform::MessageButtons buttons) {
    switch (buttons) {
        case platform::MessageButtons::Ok:
            return QMessageBox::Ok;
        case platform::MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case platform::MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// What closing the box without a button (Esc, close box) answers.
platform::MessageResult escapeAnswer(platform::MessageButtons buttons) {
    switch (buttons) {
        case platform::MessageButtons::Ok:
            return platform::MessageResult::Ok;
        case platform::MessageButtons::OkCancel:
            return platform::MessageResult::Cancel;
        case platform::MessageButtons::YesNo:
            return platform::MessageResult::No;
    }
    return platform::MessageResult::Ok;
}

platform::MessageResult resultOf(int button, platform::MessageButtons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return platform::MessageResult::Ok;
        case QMessageBox::Cancel:
            return platform::MessageResult::Cancel;
        case QMessageBox::Yes:
            return platform::MessageResult::Yes;
        case QMessageBox::No:
            return platform::MessageResult::No;
        default:
            // Any value other than the four buttons, such as a box closed without one, takes the
            // button set's escape answer: OkCancel gives Cancel, YesNo gives No.
            return escapeAnswer(buttons);
    }
}

// The window a box belongs to, so that it stays above it (the main window is
// kept above all ordinary windows): the open modal box, else the active
// window, else the first visible top-level window.
QWidget* ownerWindow() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow()) return active;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow()) return top;
    return nullptr;
}

}  // namespace

bool headlessPlatform() {
    // Compared against Qt's platform plugin names; any other platform counts as having a display.
    const QString name = QGuiApplication::platformName();
    return name == QLatin1String("offscreen") || name == QLatin1String("minimal");
}

platform::MessageResult QtMessageBoxService::show(const platform::MessageBoxRequest& request) {
    // Checked first, so no QMessageBox is created where nothing would display it.
    if (headlessPlatform()) return headless_.show(request);

    QString message = text::toQString(request.text);
    // Replaces CRLF first and then lone CR, so that a CRLF becomes one line break rather than two.
    message.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    message.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    // The QPointer becomes null if the owner window, which is the box's parent, is destroyed while
    // exec() runs.
    QPointer<QMessageBox> box =
        new QMessageBox(iconOf(request.icon), text::toQString(request.title), message,
                        buttonsOf(request.buttons), ownerWindow());
    box->setDefaultButton(buttonOf(request.defaultButton));
    // exec() runs a nested event loop until the box closes, and other events, including ones that
    // destroy windows, are delivered meanwhile.
    const int button = box->exec();
    delete box.data();  // gone already when its parent died meanwhile
    return resultOf(button, request.buttons);
}

}  // namespace ui
