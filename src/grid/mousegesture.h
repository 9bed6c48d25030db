#pragma once
// The grid's one mouse gesture: what a held left button is doing, from its
// press to its release. Each gesture is a state that carries its own data, and
// only one is under way at a time, so no two can disagree (a title shown
// pressed during a column sizing, a cell drag during a column move).
//
//   None --press on a title button----------> TitlePress
//   TitlePress --dragged more than 3 pixels--> ColumnMove
//   None --press in a column's sizing zone---> ColumnSizing
//   None --press on a record number----------> RecordSelect
//   None --press in a title's column strip---> ColumnSelect
//   None --press in a data cell--------------> CellSelect
//
// Back to None: the release (a title click, a new width, a moved column, a
// click on the current cell opening the editor), the next press, the second
// press of a double click. The three title-row gestures also end unapplied
// when the mouse is taken away (another window, a popup, the grid hidden, a
// move seen without the button held); Esc ends every gesture but a pressed
// title.
#include <QPoint>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "grid/gridselection.h"

namespace grid {

namespace gesture {

// A title button held down: its data column, whether it is shown pressed
// (the mouse is over it), and where it was pressed.
struct TitlePress {
    int column = -1;
    bool shownPressed = true;
    QPoint pressPoint;
};
// A column's right boundary dragged: the data column, the viewport x of
// the line just right of it, and the distance from the mouse to that line.
struct ColumnSizing {
    int column = -1;
    int line = -1;
    int offset = 0;
};
// A title dragged to another place: the data column moved, its
// destination (-1 while no column lies under the mouse) and the mouse,
// for the auto-scroll timer.
struct ColumnMove {
    int from = -1;
    int to = -1;
    QPoint mouse;
};
// Records marked by dragging along the record numbers.
struct RecordSelect {};
// Whole columns selected by dragging along the titles' column strip: the
// data column the mouse last reached.
struct ColumnSelect {
    int column = -1;
};
// A rectangle of cells spanned by dragging from the pressed cell (its
// record kNoBookmark when pressed on the blank record: such a drag spans
// nothing); whether the drag has moved the current cell, and whether the
// press hit the current cell (a click there opens the editor).
struct CellSelect {
    TGridCellEh anchor;
    bool moved = false;
    bool onCurrent = false;
};

}  // namespace gesture

class MouseGesture {
  public:
    enum class Kind {
        None,
        TitlePress,
        ColumnSizing,
        ColumnMove,
        RecordSelect,
        ColumnSelect,
        CellSelect
    };

    Kind kind() const { return static_cast<Kind>(state_.index()); }
    // A pressed title, a column sizing or a column move.
    bool inTitleRow() const {
        return kind() == Kind::TitlePress || kind() == Kind::ColumnSizing ||
               kind() == Kind::ColumnMove;
    }
    // Records, columns or cells being selected by dragging.
    bool selecting() const {
        return kind() == Kind::RecordSelect || kind() == Kind::ColumnSelect ||
               kind() == Kind::CellSelect;
    }

    // The data of the gesture under way when it is a State, else nullptr.
    // The pointer is good until the gesture changes.
    template <class State>
    State* get() {
        return std::get_if<State>(&state_);
    }
    template <class State>
    const State* get() const {
        return std::get_if<State>(&state_);
    }
    // Starts a gesture, ending the one under way; returns its data.
    template <class State>
    State& start(State data) {
        return state_.template emplace<State>(std::move(data));
    }
    void end() { state_.template emplace<std::monostate>(); }

  private:
    using States = std::variant<std::monostate, gesture::TitlePress, gesture::ColumnSizing,
                                gesture::ColumnMove, gesture::RecordSelect, gesture::ColumnSelect,
                                gesture::CellSelect>;
    States state_;

    // Kind names the alternative held, in the same order.
    template <Kind k, class State>
    static constexpr bool kindIs =
        std::is_same_v<std::variant_alternative_t<static_cast<std::size_t>(k), States>, State>;
    static_assert(kindIs<Kind::TitlePress, gesture::TitlePress> &&
                  kindIs<Kind::ColumnSizing, gesture::ColumnSizing> &&
                  kindIs<Kind::ColumnMove, gesture::ColumnMove> &&
                  kindIs<Kind::RecordSelect, gesture::RecordSelect> &&
                  kindIs<Kind::ColumnSelect, gesture::ColumnSelect> &&
                  kindIs<Kind::CellSelect, gesture::CellSelect> &&
                  std::variant_size_v<States> == 7);
};

}  // namespace grid
