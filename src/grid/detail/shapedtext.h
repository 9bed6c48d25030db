#pragma once
// Texts shaped once and drawn many times. Shaping (finding the glyphs of a
// text and their places) took most of a repaint of the grid's page, and a
// page is repainted far more often than its texts change.
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QString>

class QPainter;

namespace grid::detail {

class ShapedTextCache {
  public:
    // `font` and `metrics` (of that font) are the ones every text of this
    // cache is shaped and measured in.
    ShapedTextCache(const QFont& font, const QFontMetrics& metrics)
        : font_(font), metrics_(metrics) {}

    // The width of `text` as QFontMetrics::horizontalAdvance gives it.
    int width(const QString& text) { return shaped(text).width; }
    // Draws `text` with its baseline starting at `baseline`, as
    // QPainter::drawText(baseline, text) would, in the painter's pen.
    void draw(QPainter& painter, QPoint baseline, const QString& text);

  private:
    struct Shaped {
        QList<QGlyphRun> runs;  // positions relative to the line's top left
        qreal ascent = 0;       // of the line: from its top to the baseline
        int width = 0;
    };
    static constexpr int kMaxEntries = 4096;  // several pages of distinct texts

    const Shaped& shaped(const QString& text);

    QFont font_;
    QFontMetrics metrics_;
    QHash<QString, Shaped> cache_;
};

}  // namespace grid::detail
