/*
 * Shapes each text once in a single-line QTextLayout and keeps its glyph runs, line ascent and
 * width in a hash keyed by the text; width and draw both go through shaped, so whichever comes
 * first fills the entry.
 */
#include "grid/detail/shapedtext.h"

#include <QPainter>
#include <QTextLayout>
#include <limits>

namespace grid::detail {

const ShapedTextCache::Shaped& ShapedTextCache::shaped(const QString& text) {
    const auto found = cache_.constFind(text);
    if (found != cache_.constEnd()) return *found;
    if (cache_.size() >= kMaxEntries) cache_.clear();  // seldom: a new page of texts each time
    Shaped s;
    QTextLayout layout(text, font_);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max() / 4);  // one line, never wrapped
        line.setPosition(QPointF(0, 0));
        s.ascent = line.ascent();
    }
    layout.endLayout();
    s.runs = layout.glyphRuns();
    s.width = metrics_.horizontalAdvance(text);
    // The returned reference lasts only until the next insertion or clear of the hash.
    return *cache_.insert(text, std::move(s));
}

void ShapedTextCache::draw(QPainter& painter, QPoint baseline, const QString& text) {
    const Shaped& s = shaped(text);
    // The runs are placed from the line's top, so lifting by the ascent puts their baseline on
    // `baseline`.
    const QPointF origin(baseline.x(), baseline.y() - s.ascent);
    for (const QGlyphRun& run : s.runs) painter.drawGlyphRun(origin, run);
}

}  // namespace grid::detail
