#include "grid/finddialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWindow>

#include "grid/dbgrideh.h"
#include "text/text.h"
#include "ui/appfont.h"

namespace grid {
namespace {

constexpr int kDesignedHeight = 138;
constexpr int kWidth = 466;
constexpr int kTreeRangeTop = 114;  // the dialog ends here while the tree row is hidden
constexpr int kListRows = 17;

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Match kinds and directions in the order of their items.
constexpr FindMatching kMatchings[] = {FindMatching::Anywhere, FindMatching::Whole,
                                       FindMatching::Beginning};
constexpr FindDirection kDirections[] = {FindDirection::Up, FindDirection::Down,
                                         FindDirection::All};

// A label at the dialog's left edge, in line with the control it names; its
// accelerator focuses that control.
QLabel* labelFor(QWidget* dialog, const char* name, const char* caption, QWidget* control,
                 int top) {
    auto* label = new QLabel(qs(caption), dialog);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(control);
    label->setGeometry(9, top, 70, 13);
    return label;
}

QComboBox* combo(QWidget* dialog, const char* name, QRect geometry, bool editable) {
    auto* box = new QComboBox(dialog);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable) {
        // The history is kept by the search, not by Enter; and what is typed
        // is searched as typed, never completed from the history.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
    }
    box->setMaxVisibleItems(kListRows);
    box->setGeometry(geometry);
    return box;
}

QCheckBox* checkBox(QWidget* dialog, const char* name, const char* caption, QRect geometry) {
    auto* box = new QCheckBox(qs(caption), dialog);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(geometry);
    return box;
}

QPushButton* button(QWidget* dialog, const char* name, const char* caption, QRect geometry) {
    auto* b = new QPushButton(qs(caption), dialog);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);  // Enter is the dialog's, for the search
    b->setGeometry(geometry);
    return b;
}

}  // namespace

TDBGridEhFindDlg::TDBGridEhFindDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("DBGridEhFindDlg"));
    setWindowTitle(qs("查找字符"));
    QFont dialogFont = ui::applicationFont();  // the application's face and its CJK fallback
    dialogFont.setPixelSize(12);
    setFont(dialogFont);
    setFixedSize(kWidth, kDesignedHeight);

    cbText_ = combo(this, "cbText", {81, 8, 292, 20}, true);
    cbFindIn_ = combo(this, "cbFindIn", {81, 30, 177, 20}, false);
    cbMatchinType_ = combo(this, "cbMatchinType", {81, 51, 133, 20}, false);
    cbMatchinType_->addItems({qs("字符串的任意位置"), qs("整个字符串"), qs("字符串的头位置")});
    cbFindDirection_ = combo(this, "cbFindDirection", {81, 73, 133, 20}, false);
    cbFindDirection_->addItems({qs("向上"), qs("向下"), qs("全部")});
    cbMatchinType_->setCurrentIndex(-1);
    cbFindDirection_->setCurrentIndex(-1);
    cbCharCase_ = checkBox(this, "cbCharCase", "忽略大小写&C", {81, 97, 133, 13});
    cbUseFormat_ = checkBox(this, "cbUseFormat", "忽略格式&o", {240, 97, 133, 13});
    cbUseFormat_->setChecked(true);
    bFind_ = button(this, "bFind", "下一个&F", {381, 8, 76, 22});
    bCancel_ = button(this, "bCancel", "关闭", {381, 34, 76, 20});
    dbcTreeFindRange_ = combo(this, "dbcTreeFindRange", {81, kTreeRangeTop, 134, 20}, false);
    dbcTreeFindRange_->addItems(
        {qs("所有节点"), qs("展开的节点"), qs("同等级节点"), qs("当前节点")});

    labelFor(this, "lText", "查找内容&n", cbText_, 12);
    labelFor(this, "lFindIn", "查找范围&i", cbFindIn_, 34);
    labelFor(this, "cbMatchType", "大小写&h", cbMatchinType_, 55);
    labelFor(this, "lFindDirection", "查找&r", cbFindDirection_, 77);
    treeRangeLabel_ = labelFor(this, "lTreeFindRange", "查看:", dbcTreeFindRange_, 118);

    QWidget* order[] = {cbText_,      cbFindIn_, cbMatchinType_, cbFindDirection_, cbCharCase_,
                        cbUseFormat_, bFind_,    bCancel_,       dbcTreeFindRange_};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(bFind_, &QPushButton::clicked, this, &TDBGridEhFindDlg::bFindClick);
    connect(bCancel_, &QPushButton::clicked, this, &TDBGridEhFindDlg::bCancelClick);
    connect(cbText_, &QComboBox::editTextChanged, this, &TDBGridEhFindDlg::cbTextChange);
    connect(cbFindDirection_, &QComboBox::currentIndexChanged, this,
            &TDBGridEhFindDlg::cbTextChange);
    connect(dbcTreeFindRange_, &QComboBox::currentIndexChanged, this,
            &TDBGridEhFindDlg::cbTextChange);
    connect(cbFindIn_, &QComboBox::currentIndexChanged, this, &TDBGridEhFindDlg::cbFindInChange);

    // The dialog sees Enter and Esc before its controls (an open drop-down
    // list holds the keyboard itself, so it keeps them).
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TDBGridEhFindDlg::hideTreeRange() {
    dbcTreeFindRange_->hide();
    treeRangeLabel_->hide();
    setFixedSize(kWidth, kTreeRangeTop);
}

void TDBGridEhFindDlg::execute(TDBGridEh& grid, const std::string& initialText) {
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();  // the grid or its editor
    const QPointer<TDBGridEh> served = &grid;
    hideTreeRange();  // the grid's records are a flat list, never a tree
    {
        const QSignalBlocker quiet(cbText_);
        cbText_->setEditText(text::toQString(initialText));
    }
    grid_ = &grid;
    rebuildScope(grid);
    searchFromStart_ = true;
    cbText_->setFocus();
    // Window managers keep a dialog above the window it is transient for,
    // also when that window stays on top of all others (the main window
    // does); tied to nothing, the modal dialog could open unseen behind it.
    // The dialog still belongs to the application, not to that window.
    winId();  // creates the native window, if it does not exist yet
    if (QWindow* owner = grid.window()->windowHandle()) windowHandle()->setTransientParent(owner);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(), size());
        area.moveCenter(screen->geometry().center());
        move(area.topLeft());
    }
    exec();
    if (served) giveFocusBack(*served, focusBefore);
}

void TDBGridEhFindDlg::giveFocusBack(TDBGridEh& grid, QWidget* before) {
    // A window manager may or may not activate the grid's window again; with
    // none (a kiosk, a bare X session) no window would be active and the keys
    // would go nowhere. So the window is activated here, and the control that
    // had the focus gets it back (the grid, when that was its editor and a
    // match elsewhere closed it).
    QWidget* target = &grid;
    if (before != nullptr && before->isVisible() && before->window() == grid.window() &&
        (before == &grid || grid.isAncestorOf(before)))
        target = before;
    grid.window()->activateWindow();
    target->setFocus(Qt::ActiveWindowFocusReason);
}

void TDBGridEhFindDlg::rebuildScope(const TDBGridEh& grid) {
    // The entries carry the field name of their column, which is what a
    // search needs, so a column moved meanwhile is still the one searched.
    const QSignalBlocker quiet(cbFindIn_);
    cbFindIn_->clear();
    int chosen = -1;
    const std::string& currentTitle =
        grid.columnCount() > 0 ? grid.column(grid.currentColumn()).title : std::string();
    for (int c = 0; c < grid.columnCount(); ++c) {
        const TColumnEh& column = grid.column(c);
        if (!column.visible) continue;
        if (chosen < 0 && grid.columnCount() > 0 && text::equalsNoCase(column.title, currentTitle))
            chosen = cbFindIn_->count();
        cbFindIn_->addItem(text::toQString(column.title),
                           QByteArray::fromStdString(column.fieldName));
    }
    cbFindIn_->addItem(QStringLiteral("<All>"));
    cbFindIn_->setCurrentIndex(chosen >= 0 ? chosen : cbFindIn_->count() - 1);
}

void TDBGridEhFindDlg::cbTextChange() {
    searchFromStart_ = true;
}

void TDBGridEhFindDlg::cbFindInChange() {
    searchFromStart_ = true;
}

void TDBGridEhFindDlg::bFindClick() {
    findNext(QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
}

void TDBGridEhFindDlg::bCancelClick() {
    reject();  // hides; the dialog lives on for the next Ctrl+F
}

void TDBGridEhFindDlg::rememberText(const std::string& searched) {
    const std::string folded = text::upper(searched);
    for (const std::string& entry : foldedHistory_) {
        if (entry == folded) return;
    }
    const QString typed = cbText_->currentText();
    {
        // Adding the first item would select it; the text stays as typed.
        const QSignalBlocker quiet(cbText_);
        cbText_->addItem(text::toQString(searched));
        cbText_->setEditText(typed);
    }
    foldedHistory_.push_back(folded);
}

void TDBGridEhFindDlg::findNext(bool reversed) {
    const std::string searched = text::fromQString(cbText_->currentText());
    rememberText(searched);
    if (grid_ == nullptr || grid_->dataSet() == nullptr || !grid_->dataSet()->active()) return;

    FindOptions options = 0;
    if (!cbCharCase_->isChecked()) options |= CaseInsensitive;
    if (cbUseFormat_->isChecked()) options |= UseDisplayText;
    const int scope = cbFindIn_->currentIndex();
    const QVariant bound = scope >= 0 ? cbFindIn_->itemData(scope) : QVariant();
    if (scope >= 0 && !bound.isValid()) options |= AllColumns;  // "<All>"

    const int way = cbFindDirection_->currentIndex();
    FindDirection direction = way >= 0 ? kDirections[way] : FindDirection::All;
    if (reversed)
        direction = direction == FindDirection::Up ? FindDirection::Down : FindDirection::Up;
    if (!searchFromStart_ && direction == FindDirection::All) direction = FindDirection::Down;

    const int kind = cbMatchinType_->currentIndex();
    const FindMatching matching = kind >= 0 ? kMatchings[kind] : FindMatching::Anywhere;
    const std::string fieldName =
        bound.isValid() ? bound.toByteArray().toStdString() : std::string();

    if (grid_->FindTextInGrid(fieldName, searched, options, direction, matching))
        searchFromStart_ = false;
}

bool TDBGridEhFindDlg::eventFilter(QObject* watched, QEvent* event) {
    // While a drop-down list is open it has the keyboard: Enter picks an
    // item and Esc closes the list, not the dialog.
    if (event->type() == QEvent::KeyPress && QApplication::activePopupWidget() == nullptr) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                findNext(key->modifiers() & Qt::ControlModifier);
                return true;
            case Qt::Key_Escape:
                bCancel_->click();
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace grid
