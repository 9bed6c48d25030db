#pragma once
// The find dialog "查找字符" (form DBGridEhFindDlg): a search text with its
// history, the column to search or "<All>", the kind of matching, the
// direction and two check boxes; "下一个" runs one search through the grid
// it was opened for. One instance serves the program (see ExecuteFindDialog);
// closing it only hides it, so the history and the settings last for the run.
#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "grid/findtext.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace grid {

class TDBGridEh;

class TDBGridEhFindDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TDBGridEhFindDlg(QWidget* parent = nullptr);

    // Prepares the dialog for `grid` with `initialText` in the search box (the
    // history is not touched), rebuilds the column list, sets SearchFromStart
    // and shows the dialog modally; returns when it is closed, with the
    // grid's window activated and the focus back on the grid (or its editor,
    // when that had it and is still open), whatever the window manager does.
    void execute(TDBGridEh& grid, const std::string& initialText);

    // Set on opening and when the text, the column or the direction changes;
    // cleared by a search that finds something. With the direction "全部" a
    // search starts at the first record while it is set.
    bool searchFromStart() const { return searchFromStart_; }

    // "下一个" (the button, Alt+F): notes the history and runs one search
    // through the grid. Ctrl held at that moment reverses the direction.
    void bFindClick();
    // "关闭": hides the dialog.
    void bCancelClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void cbTextChange();
    void cbFindInChange();
    // The search itself; `reversed` turns Up into Down and Down or All into Up.
    void findNext(bool reversed);
    void rememberText(const std::string& text);
    void rebuildScope(const TDBGridEh& grid);
    void hideTreeRange();
    // Activates the grid's window and focuses `before` when it is the grid or
    // a visible control of it (its editor), else the grid.
    static void giveFocusBack(TDBGridEh& grid, QWidget* before);

    QComboBox* cbText_;
    QComboBox* cbFindIn_;
    QComboBox* cbMatchinType_;
    QComboBox* cbFindDirection_;
    QCheckBox* cbCharCase_;
    QCheckBox* cbUseFormat_;
    QPushButton* bFind_;
    QPushButton* bCancel_;
    QComboBox* dbcTreeFindRange_;
    QLabel* treeRangeLabel_;

    QPointer<TDBGridEh> grid_;
    bool searchFromStart_ = true;
    // The history's texts upper-cased, beside the items of cbText, so that a
    // long history is searched without converting every item.
    std::vector<std::string> foldedHistory_;
};

}  // namespace grid
