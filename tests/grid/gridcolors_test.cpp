#include "grid/gridcolors.h"

#include <gtest/gtest.h>

namespace grid {
namespace {

struct BlendCase {
    QColor a, b;
    double x;  // Mix factor
    QColor mix, lumSpread, lumPlain;
};

TEST(GridColors, MixAndLumFollowTheirFormulas) {
    const BlendCase cases[] = {
        // white with black
        {QColor(255, 255, 255), QColor(0, 0, 0), 50, QColor(205, 205, 205), QColor(202, 202, 202),
         QColor(186, 186, 186)},
        // rising channel truncates down, falling channel truncates toward a
        {QColor(0, 255, 10), QColor(255, 0, 20), 85.33, QColor(85, 170, 13), QColor(202, 202, 146),
         QColor(186, 186, 141)},
        // a + b = 1 and 5: the spread value is a half (138.5, 139.5): to even
        {QColor(1, 5, 0), QColor(0, 0, 0), 255, QColor(0, 0, 0), QColor(138, 140, 138),
         QColor(135, 136, 135)},
        // the odd-row colour with the default highlight of many palettes
        {QColor(236, 236, 255), QColor(48, 140, 198), 100, QColor(163, 199, 233),
         QColor(209, 232, 252), QColor(192, 210, 226)},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.a.name().toStdString() + " " + c.b.name().toStdString());
        EXPECT_EQ(mixColor(c.a, c.b, c.x), c.mix);
        EXPECT_EQ(luminateColor(c.a, c.b, true), c.lumSpread);
        EXPECT_EQ(luminateColor(c.a, c.b, false), c.lumPlain);
    }
}

TEST(GridColors, LinesAndCorner) {
    EXPECT_EQ(greyValue(QColor(255, 255, 255)), 255);
    EXPECT_EQ(greyValue(QColor(236, 236, 255)), 238);  // (236*227 + 255*29) / 256
    EXPECT_EQ(dataLineColor(QColor(255, 255, 255)), QColor(192, 192, 192));
    EXPECT_EQ(dataLineColor(QColor(192, 192, 192)), QColor(128, 128, 128));
    EXPECT_EQ(fixedLineColor(false), QColor(0, 0, 0));
    EXPECT_EQ(fixedLineColor(true), QColor(128, 128, 128));
    // The darker line runs through the corner, whichever direction it has.
    EXPECT_EQ(cornerLineColor(QColor(192, 192, 192), QColor(0, 0, 0)), QColor(0, 0, 0));
    EXPECT_EQ(cornerLineColor(QColor(0, 0, 0), QColor(192, 192, 192)), QColor(0, 0, 0));
    // grey 76 against 75
    EXPECT_EQ(cornerLineColor(QColor(255, 0, 0), QColor(0, 128, 0)), QColor(0, 128, 0));
}

}  // namespace
}  // namespace grid
