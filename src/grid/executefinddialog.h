#pragma once
// Opens the find dialog for a grid (Ctrl+F), with an initial search text in
// code page 936 (empty from the grid, the selected text from its cell editor).
#include <string>

namespace grid {

class TDBGridEh;

void ExecuteFindDialog(TDBGridEh& grid, const std::string& initialText);

}  // namespace grid
