// Painting: every visible cell, in the order lines, cell body, text, frame;
// the sizing line; and asking for a repaint of a cell, a row or a title.
#include <QFontMetrics>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>

#include "grid/dbgrideh.h"
#include "grid/detail/fontmeasures.h"
#include "grid/gridcolors.h"
#include "text/text.h"

namespace grid {

struct TDBGridEh::PaintContext {
    QColor window, windowText, btnFace, highlight, highlightText, btnShadow, btnHighlight;
    QColor dataLine, fixedLine;
    QColor sortMarkerPen;
    const TDBGridEh::FontMeasures* fonts = nullptr;
    bool open = false;
    bool gridFocused = false;
    bool editorFocused = false;
    bool deepDisplay = true;
    int currentRow = 0;
    bool hookRan = false;
};

namespace {

constexpr int kMarkerArea = 16;  // the right end of a title kept for its sort marker

// A title's caption as drawn and its width in the grid font. Titles are few
// and seldom change; converting and measuring them at every repaint of the
// title row (each title click) took a third of that repaint.
struct Caption {
    std::string title;
    QFont font;
    QString text;
    int width = 0;
};

template <class Fonts>
const Caption& captionOf(const std::string& title, const Fonts& fonts) {
    static std::vector<Caption> cache;  // the GUI thread's, for every grid
    for (const Caption& c : cache) {
        if (c.title == title && c.font == fonts.font) return c;
    }
    if (cache.size() >= 64) cache.clear();
    Caption c{title, fonts.font, text::toQString(title), 0};
    c.width = fonts.metrics.horizontalAdvance(c.text);
    cache.push_back(std::move(c));
    return cache.back();
}

void drawRaisedBevel(QPainter& p, QRect r, QColor light, QColor dark) {
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), light);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), light);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), dark);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), dark);
}

// Right and bottom lines of a cell, both in one colour, so the corner they
// share needs no choosing; returns the rectangle inside them.
QRect drawCellLines(QPainter& p, QRect r, QColor color) {
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    return r.adjusted(0, 0, -1, -1);
}

// A dotted frame on the pixels of `r`, every other pixel inverted.
void drawFocusFrame(QPainter& p, QRect r, QColor background) {
    const QColor inverse(255 - background.red(), 255 - background.green(), 255 - background.blue());
    p.setPen(inverse);
    int i = 0;
    auto dot = [&](int x, int y) {
        if ((i++ & 1) == 0) p.drawPoint(x, y);
    };
    for (int x = r.left(); x <= r.right(); ++x) dot(x, r.top());
    for (int y = r.top() + 1; y <= r.bottom(); ++y) dot(r.right(), y);
    for (int x = r.right() - 1; x >= r.left(); --x) dot(x, r.bottom());
    for (int y = r.bottom() - 1; y > r.top(); --y) dot(r.left(), y);
}

void drawArrow(QPainter& p, QRect box, QColor color, bool selected) {
    const int cx = box.left() + box.width() / 2;
    const int cy = box.top() + box.height() / 2;
    for (int i = 0; i < 4; ++i) p.fillRect(QRect(cx - 2 + i, cy - 3 + i, 1, 7 - 2 * i), color);
    if (selected) p.fillRect(QRect(cx - 4, cy - 3, 1, 7), color);  // a bar before the arrow
}

void drawInsertMarker(QPainter& p, QRect box, QColor color) {
    const int cx = box.left() + box.width() / 2;
    const int cy = box.top() + box.height() / 2;
    p.fillRect(QRect(cx - 3, cy, 7, 1), color);
    p.fillRect(QRect(cx, cy - 3, 1, 7), color);
    for (int i = -2; i <= 2; ++i) {
        p.fillRect(QRect(cx + i, cy + i, 1, 1), color);
        p.fillRect(QRect(cx + i, cy - i, 1, 1), color);
    }
}

}  // namespace

void TDBGridEh::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QPalette& pal = palette();
    PaintContext ctx;
    ctx.window = pal.color(QPalette::Active, QPalette::Base);
    ctx.windowText = pal.color(QPalette::Active, QPalette::Text);
    ctx.btnFace = pal.color(QPalette::Active, QPalette::Button);
    ctx.highlight = pal.color(QPalette::Active, QPalette::Highlight);
    ctx.highlightText = pal.color(QPalette::Active, QPalette::HighlightedText);
    ctx.btnShadow = pal.color(QPalette::Active, QPalette::Dark);
    ctx.btnHighlight = pal.color(QPalette::Active, QPalette::Light);
    ctx.dataLine = dataLineColor(ctx.window);
    ctx.fixedLine = fixedLineColor(false);  // classic scheme: no theme engine
    ctx.sortMarkerPen = mixColor(ctx.fixedLine, pal.color(QPalette::Active, QPalette::Shadow), 50);
    ctx.fonts = &measures();
    ctx.open = dataOpen();
    ctx.gridFocused = hasFocus();
    ctx.editorFocused = editor_ != nullptr && editor_->isVisible() && editor_->hasFocus();
    ctx.deepDisplay = viewport()->depth() > 8;
    ctx.currentRow = currentDisplayRow();
    p.setFont(ctx.fonts->font);

    paintError_.clear();
    const QRect dirty = event->rect();
    const int colCount = columnCount();
    // Title row, then the data rows shown.
    for (int row = 0; row <= layout_.lastShownRow(); ++row) {
        if (row == 1) row = layout_.topRow();
        const QRect rowRect = cellRect(0, row);
        if (!dirty.intersects(QRect(0, rowRect.top(), viewport()->width(), rowRect.height())))
            continue;
        for (int col = 0; col <= colCount; ++col) {
            const QRect cell = cellRect(col, row);
            if (cell.isEmpty() || !dirty.intersects(cell)) continue;
            if (col == 0) {
                const QRect inner = drawCellLines(p, cell, ctx.fixedLine);
                if (row == 0) {
                    p.fillRect(inner, ctx.btnFace);
                    drawRaisedBevel(p, inner, ctx.btnHighlight, ctx.btnShadow);
                } else {
                    paintIndicatorCell(p, ctx, row, inner);
                }
            } else if (row == 0) {
                paintTitleCell(p, ctx, col - 1, drawCellLines(p, cell, ctx.fixedLine));
            } else {
                paintDataCell(p, ctx, col - 1, row, drawCellLines(p, cell, ctx.dataLine));
            }
        }
    }
    paintEmptyArea(p, ctx, layout_.rowsBottom());
    // Right of the last column, the grid colour.
    const int right = layout_.columnsRight();
    if (right < viewport()->width()) {
        p.fillRect(QRect(right, 0, viewport()->width() - right, layout_.rowsBottom()), ctx.window);
    }
    paintSizingLine(p);

    // An error of the cell hook is shown once the paint is over; a paint
    // cannot show a box, and each later paint would meet the same error.
    if (!paintError_.empty() && paintError_ != shownPaintError_) {
        shownPaintError_ = paintError_;
        QMetaObject::invokeMethod(
            this, [this, message = paintError_] { reportError(message); }, Qt::QueuedConnection);
    } else if (ctx.hookRan && paintError_.empty()) {
        shownPaintError_.clear();
    }
}

void TDBGridEh::paintSortMarker(QPainter& p, const PaintContext& ctx, int col, QRect area,
                                bool pressed) {
    // A 7 x 8 box, its left edge 12 pixels left of the area's right edge,
    // centred vertically; one pixel right and down while the title is pressed.
    const int right = area.right() + 1;
    int left = right - 12;
    int top = (area.top() + area.bottom() + 1 - 8) / 2;
    if (pressed) {
        ++left;
        ++top;
    }
    const int mid = left + 3;
    const int boxRight = left + 6;
    const int bottom = top + 7;
    QPolygon outline;
    if (columns_[col].sortMarker == TSortMarkerEh::smUpEh) {
        outline << QPoint(mid, top) << QPoint(boxRight, bottom) << QPoint(left, bottom)
                << QPoint(mid, top);
    } else {
        outline << QPoint(left, top) << QPoint(boxRight, top) << QPoint(mid, bottom)
                << QPoint(left, top);
    }
    const bool columnSelected =
        selection_.kind() == TGridSelectionTypeEh::gstColumns && selection_.columns().contains(col);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(columnSelected ? ctx.highlightText : ctx.sortMarkerPen, 0));
    p.drawPolyline(outline);
    p.drawPoints(outline);  // the raster engine may leave out a segment's end pixel
    p.restore();
}

void TDBGridEh::paintTitleCell(QPainter& p, PaintContext& ctx, int col, QRect inner) {
    p.fillRect(inner, ctx.btnFace);
    const auto* press = gesture_.get<gesture::TitlePress>();
    const bool pressed = press != nullptr && press->column == col && press->shownPressed;
    if (pressed) {
        drawRaisedBevel(p, inner, ctx.btnShadow, ctx.btnHighlight);  // sunken
    } else {
        drawRaisedBevel(p, inner, ctx.btnHighlight, ctx.btnShadow);
    }
    const TColumnEh& column = columns_[col];
    const QRect area = inner.adjusted(1, 1, -1, -1);
    // Too narrow a title shows no marker and keeps its whole width for the caption.
    const bool marker = column.sortMarker != TSortMarkerEh::smNoneEh && area.width() >= kMarkerArea;
    QRect textArea = area;
    if (pressed) textArea.translate(1, 1);
    if (marker) textArea.setRight(textArea.right() - kMarkerArea);
    if (textArea.width() > 0) {
        const Caption& caption = captionOf(column.title, *ctx.fonts);
        const int textWidth = caption.width;
        const int x = textArea.left() + textArea.width() / 2 - textWidth / 2;
        p.save();
        p.setClipRect(textArea);
        p.setPen(ctx.windowText);
        p.drawText(QPoint(x, inner.top() + 2 + (pressed ? 1 : 0) + ctx.fonts->text.ascent),
                   caption.text);
        p.restore();
    }
    if (marker) paintSortMarker(p, ctx, col, area, pressed);
}

void TDBGridEh::paintIndicatorCell(QPainter& p, PaintContext& ctx, int displayRow, QRect inner) {
    p.fillRect(inner, ctx.btnFace);
    drawRaisedBevel(p, inner, ctx.btnHighlight, ctx.btnShadow);
    if (!ctx.open) return;
    const QRect glyphBox(inner.right() - 8, inner.top(), 9, inner.height());
    if (displayRow == ctx.currentRow) {
        if (query_->state() == data::DataSetState::Insert) {
            drawInsertMarker(p, glyphBox, ctx.windowText);
        } else {
            drawArrow(p, glyphBox, ctx.windowText, selection_.recordMarked(query_->bookmark()));
        }
    }
    const int recNo = recNoOfDisplayRow(displayRow);
    if (recNo <= 0) return;
    const QRect numberBox(inner.left(), inner.top(), inner.width() - 9, inner.height());
    if (numberBox.width() <= 0) return;
    const QString number = QString::number(recNo);
    const int width = ctx.fonts->shapedSmall.width(number);
    const int x = numberBox.left() + (numberBox.width() - width) / 2;
    const int y = numberBox.top() + (numberBox.height() - ctx.fonts->smallText.height()) / 2 +
                  ctx.fonts->smallText.ascent;
    p.save();
    p.setClipRect(numberBox);
    p.setPen(ctx.windowText);
    ctx.fonts->shapedSmall.draw(p, QPoint(x, y), number);
    p.restore();
}

void TDBGridEh::paintDataCell(QPainter& p, PaintContext& ctx, int col, int displayRow,
                              QRect inner) {
    if (!ctx.open) {
        p.fillRect(inner, ctx.window);
        return;
    }
    const TColumnEh& column = columns_[col];
    const int recNo = recNoOfDisplayRow(displayRow);
    const bool current = displayRow == ctx.currentRow && col == currentCol_;
    TGridDrawState state = 0;
    if (current) state |= gdSelected | gdCurrent | (ctx.gridFocused ? gdFocused : 0u);

    QFont font = ctx.fonts->font;
    QColor fontColor = ctx.windowText;
    // Alternating background by record position; a row without a record
    // (the blank record) takes the even colour, the grid colour.
    QColor background = recNo % 2 == 1 ? QColor(QRgb(kOddRowColor)) : ctx.window;
    const std::string_view fieldText = recNo > 0 && column.field >= 0
                                           ? query_->fieldText(recNo, column.field)
                                           : std::string_view{};

    if (onGetCellParams_) {
        drawingRecNo_ = recNo;
        ctx.hookRan = true;
        // The cell keeps the colours it had and the other cells are painted;
        // the error is shown after the paint.
        try {
            onGetCellParams_(*this, column, font, fontColor, background, state);
        } catch (const std::exception& error) {
            if (paintError_.empty()) paintError_ = error.what();
        } catch (...) {
            if (paintError_.empty()) paintError_ = "Unknown exception";
        }
        drawingRecNo_ = 0;
    }

    // Highlight decision.
    const bool inSelection = isCellSelected(col, recNo);
    const bool inCurrentRow = displayRow == ctx.currentRow && ctx.currentRow > 0;
    const bool highlighted =
        inSelection || (current && ctx.gridFocused) ||
        (inCurrentRow && !current && selection_.empty() && (ctx.gridFocused || ctx.editorFocused));
    if (highlighted) {
        state |= gdSelected;
        if (ctx.gridFocused || ctx.editorFocused) {
            if (current) {
                background = ctx.highlight;
                fontColor = ctx.highlightText;
            } else if (ctx.deepDisplay) {
                background = luminateColor(background, ctx.highlight, true);
            }
        } else if (inSelection) {
            background =
                ctx.deepDisplay ? luminateColor(background, ctx.btnShadow, false) : ctx.btnFace;
        }
    }

    p.fillRect(inner, background);
    if (!fieldText.empty()) {
        QString text = text::toQString(fieldText);
        // Of a very long text aligned to one edge only the part that can
        // reach the cell is laid out: no character is narrower than a pixel.
        // Centred text is placed by its whole width, so it is laid out whole.
        const int keep = std::max(inner.width(), 1) + 8;
        if (text.size() > 4 * keep) {
            if (column.alignment == TAlignment::taRightJustify) {
                text = text.right(keep);
            } else if (column.alignment == TAlignment::taLeftJustify) {
                text = text.left(keep);
            }
        }
        const bool ownFont = font == ctx.fonts->font;
        if (!ownFont) p.setFont(font);
        const int width =
            ownFont ? ctx.fonts->shaped.width(text) : QFontMetrics(font).horizontalAdvance(text);
        int x = inner.left() + 3;
        if (column.alignment == TAlignment::taRightJustify) {
            x = inner.right() + 1 - 3 - width;
        } else if (column.alignment == TAlignment::taCenter) {
            x = inner.left() + inner.width() / 2 - width / 2;
        }
        p.setClipRect(inner);
        p.setPen(fontColor);
        const int ascent = ownFont ? ctx.fonts->text.ascent : textMetrics(font).ascent;
        if (ownFont) {
            ctx.fonts->shaped.draw(p, QPoint(x, inner.top() + 2 + ascent), text);
        } else {
            p.drawText(QPoint(x, inner.top() + 2 + ascent), text);
        }
        p.setClipping(false);
        if (!ownFont) p.setFont(ctx.fonts->font);
    }
    if ((state & gdFocused) != 0 && ctx.gridFocused) drawFocusFrame(p, inner, background);
}

void TDBGridEh::paintEmptyArea(QPainter& p, PaintContext& ctx, int bottomOfRows) {
    const int height = viewport()->height() - bottomOfRows;
    if (height <= 0) return;
    p.fillRect(QRect(0, bottomOfRows, viewport()->width(), height), ctx.window);
    // Each column's line runs on as a gradient fading into the grid colour.
    auto fadeLine = [&](int x, QColor from) {
        QLinearGradient gradient(x, bottomOfRows, x, viewport()->height());
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, ctx.window);
        p.fillRect(QRect(x, bottomOfRows, 1, height), gradient);
    };
    fadeLine(layout_.indicatorWidth() - 1, ctx.fixedLine);
    for (int col = 0; col < columnCount(); ++col) {
        const QRect cell = cellRect(col + 1, 0);
        if (!cell.isEmpty()) fadeLine(cell.right(), ctx.dataLine);
    }
}

void TDBGridEh::paintSizingLine(QPainter& p) {
    const auto* sizing = gesture_.get<gesture::ColumnSizing>();
    if (sizing == nullptr) return;
    // An inverting line: it shows on any colour and goes with the next paint.
    p.save();
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(QRect(sizing->line - 1, 0, 1, viewport()->height()), Qt::black);
    p.restore();
}

// --- redrawing --------------------------------------------------------------------

void TDBGridEh::invalidateCell(int gridCol, int gridRow) {
    const QRect r = cellRect(gridCol, gridRow);
    if (!r.isEmpty()) viewport()->update(r);
}

void TDBGridEh::invalidateTitleOf(int column) {
    if (column >= 0 && column < columnCount()) invalidateCell(column + 1, 0);
}

void TDBGridEh::invalidateRow(int gridRow) {
    const QRect r = cellRect(0, gridRow);
    if (!r.isEmpty()) viewport()->update(QRect(0, r.top(), viewport()->width(), r.height()));
}

}  // namespace grid
