#pragma once
// Font measurements the grid needs on every layout and paint, taken once per
// font: reading the font's tables on each paint would cost more than the paint.
#include <QFont>
#include <QFontMetrics>
#include <array>

#include "grid/dbgrideh.h"
#include "grid/detail/shapedtext.h"
#include "grid/gridfontmetrics.h"

namespace grid {

struct TDBGridEh::FontMeasures {
    FontMeasures(const QFont& gridFont, const QFont& smallFont)
        : font(gridFont),
          metrics(gridFont),
          text(textMetrics(gridFont)),
          small(smallFont),
          smallMetrics(smallFont),
          smallText(textMetrics(smallFont)),
          shaped(font, metrics),
          shapedSmall(small, smallMetrics) {
        zeroes.fill(-1);
    }
    // Width of `digits` zeroes in the small font.
    int zeroesWidth(int digits) const {
        int& w = zeroes[digits];
        if (w < 0) w = smallMetrics.horizontalAdvance(QString(digits, QLatin1Char('0')));
        return w;
    }

    QFont font;
    QFontMetrics metrics;
    TextMetrics text;
    QFont small;
    QFontMetrics smallMetrics;
    TextMetrics smallText;
    mutable std::array<int, 103> zeroes;
    // The cell texts and the record numbers, shaped once for every paint.
    mutable detail::ShapedTextCache shaped;
    mutable detail::ShapedTextCache shapedSmall;
};

}  // namespace grid
