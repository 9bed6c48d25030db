#pragma once
// Opens the find dialog for a grid (Ctrl+F), with an initial search text in
// code page 936 (empty from the grid, the selected text from its cell editor).
// The dialog is created on first use and serves every grid of the program
// until the application object is destroyed; it is modal, so this returns
// when the user closes it.
#include <string>

namespace grid {

class TDBGridEh;
class TDBGridEhFindDlg;

void ExecuteFindDialog(TDBGridEh& grid, const std::string& initialText);

// The shared dialog; nullptr before the first ExecuteFindDialog.
TDBGridEhFindDlg* DBGridEhFindDlg();

}  // namespace grid
