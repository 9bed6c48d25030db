#pragma once
// The marker that shows where a column being moved will land: 7 pixels wide,
// a red vertical line with an arrowhead at each end, the top one pointing
// down and the bottom one pointing up. It floats above the grid's window as a
// child of that window, so that it may reach beyond the grid (4 pixels above
// its title row and below its data area) without the cost of a window of its
// own, which the window system would create at every move. It never takes the
// focus or the mouse.
#include <QWidget>

namespace grid::detail {

class DropMarker : public QWidget {
  public:
    static constexpr int kWidth = 7;

    // `host`: the window the marker floats in.
    explicit DropMarker(QWidget* host);
    // Shows the marker above everything else in its window with its line on
    // global x `lineX`, from global y `top` to `bottom` (both included).
    void showAt(int lineX, int top, int bottom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRegion shape() const;
};

}  // namespace grid::detail
