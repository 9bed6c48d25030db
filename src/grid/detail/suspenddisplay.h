#pragma once
// The grid's display updates suspended for a scope, resumed on every way out.
#include "grid/dbgrideh.h"

namespace grid::detail {

class SuspendDisplay {
  public:
    explicit SuspendDisplay(TDBGridEh& grid) : grid_(grid) { grid_.suspendDisplay(); }
    ~SuspendDisplay() { grid_.resumeDisplay(); }
    SuspendDisplay(const SuspendDisplay&) = delete;
    SuspendDisplay& operator=(const SuspendDisplay&) = delete;

  private:
    TDBGridEh& grid_;
};

}  // namespace grid::detail
