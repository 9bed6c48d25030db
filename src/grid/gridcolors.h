#pragma once
// Colour rules of the grid as pure functions: the two blends, the grey value
// used to compare line colours, and the line colours of the classic scheme.
#include <QColor>

namespace grid {

// Per channel: a + trunc((b - a) / 255 * x), clamped to 0..255.
QColor mixColor(QColor a, QColor b, double x);

// Per channel: c = (a + b) / 2; c += (225 - c) * 0.6; with `spread`,
// c -= (122 - c) * 0.25; rounded to nearest (halves to even), clamped.
QColor luminateColor(QColor a, QColor b, bool spread);

// (R * 77 + G * 150 + B * 29) div 256.
int greyValue(QColor c);

// Of two line colours meeting in a corner, the one that runs through it: the
// darker by grey value (the first on a tie).
QColor cornerLineColor(QColor vertical, QColor horizontal);

// Data-area lines: RGB (192, 192, 192), or RGB (128, 128, 128) when the grid
// colour is itself RGB (192, 192, 192).
QColor dataLineColor(QColor gridColor);
// Fixed-area lines: black in the classic scheme, RGB (128, 128, 128) in the flat one.
QColor fixedLineColor(bool flatScheme);

}  // namespace grid
