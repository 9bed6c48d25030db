/*
 * Implements the library's C entry, which either shows a modal error dialog or writes one line to
 * standard error. Both paths convert the code page 936 texts to UTF-8 first. The dialog keeps the
 * message's line breaks as '\n', while standard error joins the lines with blanks. The entry
 * catches everything, so no exception crosses into its C caller.
 */
#include "errorinfo.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <memory>
#include <string>

#include "cp936.h"
#include "errordialog.h"

namespace {

// A dialog needs a widgets application on a platform that shows windows.
bool visibleDisplay() {
    // A QMessageBox needs a widgets application; a bare core or GUI application counts as having
    // no display.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void writeToStandardError(const std::string& title, const std::string& message) {
    const std::string line = errorinfo::cp936ToUtf8(title) + ": " +
                             errorinfo::replaceLineBreaks(errorinfo::cp936ToUtf8(message), ' ') +
                             "\n";
    // The size is passed explicitly, so a NUL byte in the converted text cannot cut the line
    // short.
    std::fwrite(line.data(), 1, line.size(), stderr);
    // Flushes so that the line is written before the process ends, even with a buffered stream.
    std::fflush(stderr);
}

void showDialog(const std::string& title, const std::string& message) {
    const std::unique_ptr<QMessageBox> box = errorinfo::makeErrorDialog(
        QString::fromStdString(errorinfo::cp936ToUtf8(title)),
        QString::fromStdString(errorinfo::replaceLineBreaks(errorinfo::cp936ToUtf8(message), '\n')),
        QApplication::activeWindow());
    // exec blocks until the user closes the box; the unique_ptr deletes it on return.
    box->exec();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void AddErrorMsgDlg(const char* title,
                                                                      const char* message,
                                                                      std::int32_t /*level*/,
                                                                      std::int32_t /*flag*/) {
    // Nothing may escape into the caller, which knows only a C entry.
    try {
        // A null pointer counts as an empty text rather than being read.
        const std::string titleText = title != nullptr ? title : "";
        const std::string messageText = message != nullptr ? message : "";
        if (visibleDisplay()) {
            showDialog(titleText, messageText);
        } else {
            writeToStandardError(titleText, messageText);
        }
    } catch (...) {
    }
}
