#include "grid/executefinddialog.h"

#include <QCoreApplication>
#include <QPointer>

#include "grid/finddialog.h"

namespace grid {
namespace {

QPointer<TDBGridEhFindDlg>& instance() {
    static QPointer<TDBGridEhFindDlg> dialog;
    return dialog;
}

// Runs when the application object goes away, while widgets still work.
void destroyDialog() {
    delete instance().data();
}

}  // namespace

TDBGridEhFindDlg* DBGridEhFindDlg() {
    return instance().data();
}

void ExecuteFindDialog(TDBGridEh& grid, const std::string& initialText) {
    if (instance() == nullptr) {
        instance() = new TDBGridEhFindDlg();  // the application's, not a window's
        qAddPostRoutine(destroyDialog);
    }
    instance()->execute(grid, initialText);
}

}  // namespace grid
