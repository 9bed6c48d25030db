// Texts shaped once and drawn from the cache must come out exactly as the
// painter draws them itself, and measure as the font's metrics do.
#include "grid/detail/shapedtext.h"

#include <QImage>
#include <QPainter>

#include "gridfixture.h"

namespace gridtest {
namespace {

QImage drawn(const std::function<void(QPainter&)>& draw) {
    QImage image(240, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(0, 128, 0));
    draw(p);
    return image;
}

TEST(ShapedTextCache, DrawsAndMeasuresAsThePainterDoes) {
    application();
    const QFont font = grid::TDBGridEh::defaultGridFont();
    const QFontMetrics metrics(font);
    grid::detail::ShapedTextCache cache(font, metrics);
    const QString texts[] = {
        QStringLiteral("PN-1"),
        QStringLiteral("/parts/PN-12345.dxf"),
        QString::fromUtf8("图号-中文abc"),  // glyphs from the fallback font beside Latin ones
        QString::fromUtf8("ｘｙ全角"),
        QStringLiteral("AVAWAY fi ffl"),  // kerning pairs and ligatures, if the font has them
        QStringLiteral(" lead and trail "),
        QString(),
    };
    for (int pass = 0; pass < 2; ++pass) {  // shaped on the first, from the cache on the second
        for (const QString& text : texts) {
            SCOPED_TRACE(testing::Message() << pass << " " << text.toStdString());
            EXPECT_EQ(cache.width(text), metrics.horizontalAdvance(text));
            for (const QPoint at : {QPoint(3, 15), QPoint(0, 12), QPoint(-5, 20)}) {
                const QImage own = drawn([&](QPainter& p) {
                    p.setFont(font);
                    p.drawText(at, text);
                });
                const QImage cached = drawn([&](QPainter& p) { cache.draw(p, at, text); });
                EXPECT_EQ(own, cached);
            }
        }
    }
    // Past its bound the cache starts again; texts still come out right.
    for (int i = 0; i < 5000; ++i) cache.width(QString::number(i));
    const QString late = QStringLiteral("4999");
    EXPECT_EQ(cache.width(late), metrics.horizontalAdvance(late));
    EXPECT_EQ(drawn([&](QPainter& p) { cache.draw(p, QPoint(2, 14), late); }),
              drawn([&](QPainter& p) {
                  p.setFont(font);
                  p.drawText(QPoint(2, 14), late);
              }));
}

}  // namespace
}  // namespace gridtest
