#include "grid/gridcolors.h"

#include <algorithm>
#include <cmath>

namespace grid {
namespace {

int clampChannel(double v) {
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

int mixChannel(int a, int b, double x) {
    return clampChannel(a + std::trunc((b - a) / 255.0 * x));
}

int lumChannel(int a, int b, bool spread) {
    double c = (a + b) / 2.0;
    c = c + (225 - c) * 0.6;
    if (spread) c = c - (122 - c) * 0.25;
    return clampChannel(std::nearbyint(c));  // default rounding: halves to even
}

}  // namespace

QColor mixColor(QColor a, QColor b, double x) {
    return QColor(mixChannel(a.red(), b.red(), x), mixChannel(a.green(), b.green(), x),
                  mixChannel(a.blue(), b.blue(), x));
}

QColor luminateColor(QColor a, QColor b, bool spread) {
    return QColor(lumChannel(a.red(), b.red(), spread), lumChannel(a.green(), b.green(), spread),
                  lumChannel(a.blue(), b.blue(), spread));
}

int greyValue(QColor c) {
    return (c.red() * 77 + c.green() * 150 + c.blue() * 29) / 256;
}

QColor greyColor(QColor c) {
    const int g = greyValue(c);
    return QColor(g, g, g);
}

QColor cornerLineColor(QColor vertical, QColor horizontal) {
    return greyValue(horizontal) < greyValue(vertical) ? horizontal : vertical;
}

QColor dataLineColor(QColor gridColor) {
    return gridColor.rgb() == qRgb(192, 192, 192) ? QColor(128, 128, 128) : QColor(192, 192, 192);
}

QColor fixedLineColor(bool flatScheme) {
    return flatScheme ? QColor(128, 128, 128) : QColor(Qt::black);
}

}  // namespace grid
