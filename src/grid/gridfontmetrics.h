#pragma once
// Text height of a font the way the grid's layout figures count it: the
// font's own line box for screen text (the Windows ascent and descent of its
// OS/2 table, scaled to the pixel size and rounded), so Tahoma at 11 pixels
// is 13 pixels high. Qt's own metrics use the typographic ascent, which for
// Tahoma gives 11 and would make every row two pixels too short.
#include <QFont>

namespace grid {

struct TextMetrics {
    int ascent = 0;
    int descent = 0;
    int height() const { return ascent + descent; }
};

// Falls back to QFontMetrics when the font has no such table.
TextMetrics textMetrics(const QFont& font);

}  // namespace grid
