#pragma once
// The marker that shows where a column being moved will land: a floating
// window 7 pixels wide holding a red vertical line with an arrowhead at each
// end, the top one pointing down and the bottom one pointing up. It never
// takes the focus or the mouse.
#include <QWidget>

namespace grid::detail {

class DropMarker : public QWidget {
  public:
    static constexpr int kWidth = 7;

    DropMarker();
    // Shows the marker with its line on global x `lineX`, from global y `top`
    // to `bottom` (both included).
    void showAt(int lineX, int top, int bottom);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QRegion shape() const;
};

}  // namespace grid::detail
