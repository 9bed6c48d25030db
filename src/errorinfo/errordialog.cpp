#include "errordialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace errorinfo {
namespace {

// A title bar holds, besides its text, the window-menu icon and the buttons
// for minimise, maximise and close, each about a text line high and square,
// with some padding around each and at both ends.
constexpr int kTitleBarIcons = 4;
constexpr int kTitleBarPadding = 24;
constexpr int kLeastTitlePixels = 13;
constexpr qreal kLeastTitlePoints = 10;

}  // namespace

int titleBarWidth(const QString& title, const QFont& font, int available) {
    // Title bars rarely use a font below 10 points (13 pixels), even where
    // the application's own font is smaller.
    QFont bold = font;
    bold.setBold(true);
    if (bold.pixelSize() > 0) {
        bold.setPixelSize(std::max(bold.pixelSize(), kLeastTitlePixels));
    } else {
        bold.setPointSizeF(std::max(bold.pointSizeF(), kLeastTitlePoints));
    }
    const QFontMetrics metrics(bold);
    const int icon = metrics.height() + 8;
    const int wanted = metrics.horizontalAdvance(title) + kTitleBarIcons * icon + kTitleBarPadding;
    return std::min(wanted, std::max(available, 0));
}

std::unique_ptr<QMessageBox> makeErrorDialog(const QString& title, const QString& message,
                                             QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, message, QMessageBox::Ok,
                                             parent);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A message box sizes itself to its message and buttons only; with a
    // short message the window manager then cuts the title. A spacer across
    // the box's grid holds it open to the title's width; the message label
    // keeps its own wrapping width, so a long message wraps as before.
    const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen != nullptr ? screen->availableGeometry().width() : 1024;
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const QMargins margins = grid->contentsMargins();
        const int inner =
            titleBarWidth(title, QApplication::font("QWorkspaceTitleBar"), available) -
            margins.left() - margins.right();
        grid->addItem(
            new QSpacerItem(std::max(inner, 0), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
            grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

}  // namespace errorinfo
