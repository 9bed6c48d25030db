#include "grid/gridcolors.h"

#include <algorithm>
#include <cmath>

namespace grid {
namespace {

int clampChannel(long long v) {
    return static_cast<int>(std::clamp(v, 0LL, 255LL));
}

// Exact arithmetic: floating point would misplace the rounding of halves.
// The factor is taken to hundredths (85.33 stays 85.33).
int mixChannel(int a, int b, double x) {
    const long long hundredths = std::llround(x * 100);
    return clampChannel(a + (b - a) * hundredths / 25500);  // '/' truncates toward zero
}

// c = (a + b) / 2 + (225 - (a + b) / 2) * 0.6 = (a + b + 675) / 5; with the
// spread, c - (122 - c) * 0.25 = (a + b + 553) / 4.
int lumChannel(int a, int b, bool spread) {
    if (!spread) {
        const long long q = a + b + 675;  // q / 5 never ends in a half
        return clampChannel((2 * q + 5) / 10);
    }
    const long long q = a + b + 553;
    long long r = q / 4;
    const long long rest = q % 4;
    if (rest > 2 || (rest == 2 && r % 2 == 1)) ++r;  // halves to even
    return clampChannel(r);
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
