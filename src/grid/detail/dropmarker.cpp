#include "grid/detail/dropmarker.h"

#include <QPainter>

namespace grid::detail {

DropMarker::DropMarker()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void DropMarker::showAt(int lineX, int top, int bottom) {
    setGeometry(lineX - kWidth / 2, top, kWidth, std::max(bottom - top + 1, kWidth + 1));
    if (!isVisible()) show();
    raise();
}

QRegion DropMarker::shape() const {
    // Arrowheads 7, 5, 3 and 1 pixels wide, joined by a one-pixel line on the middle column.
    QRegion region(kWidth / 2, 0, 1, height());
    for (int i = 0; i <= kWidth / 2; ++i) {
        const int w = kWidth - 2 * i;
        region += QRegion(i, i, w, 1);
        region += QRegion(i, height() - 1 - i, w, 1);
    }
    return region;
}

void DropMarker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    setMask(shape());  // only the line and the arrowheads cover what lies below
}

void DropMarker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setClipRegion(shape());
    p.fillRect(rect(), QColor(255, 0, 0));
}

}  // namespace grid::detail
