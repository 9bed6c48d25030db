#include "grid/detail/dropmarker.h"

#include <QPainter>

namespace grid::detail {

DropMarker::DropMarker(QWidget* host) : QWidget(host) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void DropMarker::showAt(int lineX, int top, int bottom) {
    const QPoint topLeft = parentWidget()->mapFromGlobal(QPoint(lineX - kWidth / 2, top));
    setGeometry(QRect(topLeft, QSize(kWidth, std::max(bottom - top + 1, kWidth + 1))));
    raise();
    show();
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
