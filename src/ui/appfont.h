#pragma once
// The application font: Tahoma 11 px (8 pt at 96 dpi), with a family that has
// the Chinese glyphs behind it. The layout's pixel figures assume this font.
#include <QFont>

namespace ui {

// Where the free Tahoma is found; it is not registered with fontconfig.
inline constexpr const char* kTahomaPath = "/usr/share/wine/fonts/tahoma.ttf";

// Loads Tahoma from kTahomaPath when present and returns the font to use.
QFont applicationFont();

// Makes applicationFont() the default font of every widget. Call with a
// QApplication alive.
void setUpApplicationFont();

}  // namespace ui
