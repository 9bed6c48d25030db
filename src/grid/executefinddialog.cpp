#include "grid/executefinddialog.h"

namespace grid {

// The dialog itself is not built yet; Ctrl+F already arrives here.
void ExecuteFindDialog(TDBGridEh& /*grid*/, const std::string& /*initialText*/) {}

}  // namespace grid
