#pragma once
// The error dialog the library shows: a modal box with an error icon, the
// title in its title bar, the message (plain, selectable) and an OK button.
#include <QString>
#include <memory>

class QFont;
class QMessageBox;
class QWidget;

namespace errorinfo {

// The least outer width of a window whose title bar shows `title` whole:
// the title in the bold form of `font`, at least 10 points or 13 pixels
// large as title bars are, plus room for the window-menu icon and up to three title-bar buttons.
// Capped at `available` (the screen's width), so a very long title never
// makes the box wider than the screen. Never throws.
int titleBarWidth(const QString& title, const QFont& font, int available);

// The dialog for `title` and `message` (line breaks already '\n'), owned by
// the caller, modal to `parent` (may be nullptr). It is at least as wide as
// its title needs (titleBarWidth, with the application font and the screen
// of `parent` or the primary screen); a long message still wraps at the
// width a message box keeps to. Needs a QApplication. Throws only
// std::bad_alloc.
std::unique_ptr<QMessageBox> makeErrorDialog(const QString& title, const QString& message,
                                             QWidget* parent);

}  // namespace errorinfo
