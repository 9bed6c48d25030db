// The find dialog driven as a user would: Ctrl+F on the grid or in its cell
// editor, typing, Enter, Ctrl+Enter, Alt+F, clicks, Esc; controls are found
// by their object names.
#include "grid/finddialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <utility>

#include "grid/executefinddialog.h"
#include "gridfixture.h"

namespace gridtest {
namespace {

using grid::TDBGridEhFindDlg;
constexpr auto kCtrl = Qt::ControlModifier;

QString qs(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The controls of a shown dialog and what a user does with them.
struct Dialog {
    TDBGridEhFindDlg& dlg;

    template <class T>
    T* get(const char* name) const {
        T* w = dlg.findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QComboBox* text() const { return get<QComboBox>("cbText"); }
    QComboBox* scope() const { return get<QComboBox>("cbFindIn"); }
    QComboBox* matching() const { return get<QComboBox>("cbMatchinType"); }
    QComboBox* direction() const { return get<QComboBox>("cbFindDirection"); }
    QCheckBox* withCase() const { return get<QCheckBox>("cbCharCase"); }
    QPushButton* findButton() const { return get<QPushButton>("bFind"); }
    QStringList scopeItems() const {
        QStringList items;
        for (int i = 0; i < scope()->count(); ++i) items << scope()->itemText(i);
        return items;
    }
    QStringList history() const {
        QStringList items;
        for (int i = 0; i < text()->count(); ++i) items << text()->itemText(i);
        return items;
    }
    // Replaces the search text by typing it.
    void type(const QString& s) const {
        text()->lineEdit()->selectAll();
        QTest::keyClick(text()->lineEdit(), Qt::Key_Delete);
        for (QChar c : s)
            QTest::sendKeyEvent(QTest::Click, text()->lineEdit(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) const {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dlg;
        QTest::keyClick(target, static_cast<Qt::Key>(k), mods);
    }
    void choose(QComboBox* box, int index) const { box->setCurrentIndex(index); }
};

class FindDialog : public GridTest {
  protected:
    // Presses Ctrl+F on `target` and runs `body` while the dialog it opens
    // is shown; the dialog is closed afterwards if `body` left it open.
    // Returns whether a dialog opened.
    bool withDialog(QWidget* target, const std::function<void(const Dialog&)>& body) {
        return run([&] { QTest::keyClick(target, Qt::Key_F, kCtrl); }, body);
    }
    // The same with a dialog of the test's own (fresh settings and history).
    bool withOwnDialog(TDBGridEhFindDlg& dlg, const std::string& initialText,
                       const std::function<void(const Dialog&)>& body) {
        return run([&] { dlg.execute(*grid_, initialText); }, body, &dlg);
    }

  private:
    bool run(const std::function<void()>& open, const std::function<void(const Dialog&)>& body,
             TDBGridEhFindDlg* own = nullptr) {
        bool opened = false;
        QTimer::singleShot(0, [&] {
            TDBGridEhFindDlg* dlg = own != nullptr ? own : grid::DBGridEhFindDlg();
            if (dlg == nullptr || !dlg->isVisible()) return;
            opened = true;
            // (A window transient for the active one counts as active at
            // once; the keyboard comes with the activation.)
            EXPECT_TRUE(QTest::qWaitFor([dlg] { return QApplication::activeWindow() == dlg; }));
            body(Dialog{*dlg});
            if (dlg->isVisible()) dlg->reject();
        });
        open();
        QApplication::processEvents();  // the timer runs here when nothing opened
        return opened;
    }
};

TEST_F(FindDialog, ControlsAndTheirFirstState) {
    load(3);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "", [&](const Dialog& d) {
        EXPECT_EQ(d.dlg.objectName(), QStringLiteral("DBGridEhFindDlg"));
        EXPECT_EQ(d.dlg.windowTitle(), qs("查找字符"));
        EXPECT_EQ(d.dlg.size(), QSize(466, 114));  // the tree-range row cut off
        EXPECT_EQ(d.dlg.minimumSize(), d.dlg.maximumSize());
        EXPECT_FALSE(d.dlg.windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(d.dlg.font().pixelSize(), 12);
        EXPECT_TRUE(d.dlg.font().families().contains(QStringLiteral("WenQuanYi Micro Hei")));

        struct Control {
            const char* name;
            QRect geometry;
        } const controls[] = {
            {"cbText", {81, 8, 292, 20}},
            {"cbFindIn", {81, 30, 177, 20}},
            {"cbMatchinType", {81, 51, 133, 20}},
            {"cbFindDirection", {81, 73, 133, 20}},
            {"cbCharCase", {81, 97, 133, 13}},
            {"cbUseFormat", {240, 97, 133, 13}},
            {"bFind", {381, 8, 76, 22}},
            {"bCancel", {381, 34, 76, 20}},
            {"dbcTreeFindRange", {81, 114, 134, 20}},
        };
        EXPECT_TRUE(d.text()->lineEdit()->hasFocus());
        for (const Control& c : controls)
            EXPECT_EQ(d.get<QWidget>(c.name)->geometry(), c.geometry) << c.name;
        // Tab goes round the shown controls in the order of the table.
        QStringList visited;
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (focused == d.text()->lineEdit()) focused = d.text();
            visited << (focused ? focused->objectName() : QString());
            d.key(Qt::Key_Tab);
        }
        EXPECT_EQ(visited,
                  (QStringList{"cbText", "cbFindIn", "cbMatchinType", "cbFindDirection",
                               "cbCharCase", "cbUseFormat", "bFind", "bCancel", "cbText"}));
        EXPECT_TRUE(d.text()->isEditable());
        EXPECT_EQ(d.text()->maxVisibleItems(), 17);
        EXPECT_EQ(d.scope()->maxVisibleItems(), 17);
        EXPECT_EQ(d.history(), QStringList());
        EXPECT_EQ(d.matching()->currentIndex(), -1);   // blank: anywhere
        EXPECT_EQ(d.direction()->currentIndex(), -1);  // blank: all
        EXPECT_EQ(d.matching()->count(), 3);
        EXPECT_EQ(d.matching()->itemText(2), qs("字符串的头位置"));
        EXPECT_EQ(d.direction()->itemText(0), qs("向上"));
        EXPECT_FALSE(d.withCase()->isChecked());
        EXPECT_TRUE(d.get<QCheckBox>("cbUseFormat")->isChecked());
        EXPECT_EQ(d.withCase()->text(), qs("忽略大小写&C"));
        EXPECT_EQ(d.findButton()->text(), qs("下一个&F"));
        EXPECT_EQ(d.get<QLabel>("cbMatchType")->text(), qs("大小写&h"));
        EXPECT_EQ(d.get<QLabel>("cbMatchType")->buddy(), d.matching());
        EXPECT_FALSE(d.get<QWidget>("dbcTreeFindRange")->isVisible());
        EXPECT_FALSE(d.get<QWidget>("lTreeFindRange")->isVisible());
        EXPECT_TRUE(d.dlg.isModal());
        // Kept above the grid's window by the window manager, even when that
        // window stays on top of the others.
        ASSERT_NE(d.dlg.windowHandle(), nullptr);
        EXPECT_EQ(d.dlg.windowHandle()->transientParent(), window_.windowHandle());
        EXPECT_EQ(d.dlg.parent(), nullptr);
    }));
}

TEST_F(FindDialog, OpensOnCtrlFOnlyOnAnOpenResult) {
    EXPECT_FALSE(withDialog(grid_.get(), [](const Dialog&) {}));
    load(3);
    TDBGridEhFindDlg* first = nullptr;
    EXPECT_TRUE(withDialog(grid_.get(), [&](const Dialog& d) { first = &d.dlg; }));
    EXPECT_FALSE(first->isVisible());  // hidden, not destroyed
    EXPECT_TRUE(withDialog(grid_.get(), [&](const Dialog& d) { EXPECT_EQ(&d.dlg, first); }));
    query_.close();
    EXPECT_FALSE(withDialog(grid_.get(), [](const Dialog&) {}));
}

TEST_F(FindDialog, ScopeListFollowsTheVisibleColumns) {
    load(3);
    grid_->column(2).visible = false;  // 版本
    grid_->column(3).title = "File";
    grid_->column(5).title = "FILE";
    grid_->layoutChanged();
    const QStringList expected = {qs("序号"),
                                  qs("图号"),
                                  QStringLiteral("File"),
                                  qs("转出结果"),
                                  QStringLiteral("FILE"),
                                  QStringLiteral("<All>")};
    struct Case {
        int currentColumn;
        int chosen;
    } const cases[] = {
        {1, 1},  // its own caption
        {5, 2},  // "FILE": the first caption equal without regard to case
        {2, 5},  // a hidden current column has no entry: "<All>"
    };
    for (const Case& c : cases) {
        grid_->setCurrentColumn(c.currentColumn);
        EXPECT_TRUE(withDialog(grid_.get(), [&](const Dialog& d) {
            EXPECT_EQ(d.scopeItems(), expected);
            EXPECT_EQ(d.scope()->currentIndex(), c.chosen) << c.currentColumn;
            EXPECT_TRUE(d.dlg.searchFromStart());
        }));
    }
    // The first column (the last, "FILE", is above); a hidden current column whose caption is
    // one letter short of an entry, one letter longer, or equal but for case.
    const struct {
        int currentColumn;
        const char* hiddenCaption;
        int chosen;
    } more[] = {
        {0, "", 0}, {2, "Fil", 5}, {2, "Files", 5}, {2, "file", 2}, {2, "ile", 5},
    };
    for (const auto& c : more) {
        SCOPED_TRACE(testing::Message() << c.currentColumn << " " << c.hiddenCaption);
        if (*c.hiddenCaption != 0) grid_->column(2).title = c.hiddenCaption;
        grid_->setCurrentColumn(c.currentColumn);
        EXPECT_TRUE(withDialog(grid_.get(), [&](const Dialog& d) {
            EXPECT_EQ(d.scopeItems(), expected);
            EXPECT_EQ(d.scope()->currentIndex(), c.chosen);
        }));
    }
}

TEST_F(FindDialog, AScopeEntryFollowsItsColumnWhenColumnsMove) {
    load(12);
    goTo(3, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "PN-4", [&](const Dialog& d) {
        d.choose(d.scope(), 5);                         // 文件
        std::swap(grid_->column(0), grid_->column(5));  // the file column moves to the front
        grid_->layoutChanged();
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 4);
        EXPECT_EQ(grid_->currentColumn(), 0);
        EXPECT_EQ(grid_->column(0).fieldName, "FilePath");
    }));
}

TEST_F(FindDialog, EnterStepsThroughTheMatchesAndEscCloses) {
    load(12);  // PN-1 .. PN-12 in 图号 (column 1) and in the file paths
    goTo(5, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "", [&](const Dialog& d) {
        d.type(QStringLiteral("pn-1"));
        d.key(Qt::Key_Return);  // blank direction = all: from the first record
        EXPECT_EQ(query_.recNo(), 1);
        EXPECT_FALSE(d.dlg.searchFromStart());
        d.key(Qt::Key_Return);  // then downwards from the match
        EXPECT_EQ(query_.recNo(), 10);
        d.key(Qt::Key_Enter);
        EXPECT_EQ(query_.recNo(), 11);
        d.key(Qt::Key_Return, kCtrl);  // reversed: upwards
        EXPECT_EQ(query_.recNo(), 10);
        d.key(Qt::Key_Return);
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 12);
        d.key(Qt::Key_Return);  // past the last record: wraps to the first
        EXPECT_EQ(query_.recNo(), 1);
        EXPECT_EQ(grid_->currentColumn(), 1);
        EXPECT_EQ(d.history(), QStringList{QStringLiteral("pn-1")});

        // Scope: one column; with case it finds nothing and stays.
        d.choose(d.scope(), 5);
        EXPECT_TRUE(d.dlg.searchFromStart());
        d.withCase()->setChecked(true);
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 1);
        EXPECT_EQ(grid_->currentColumn(), 1);
        EXPECT_TRUE(d.dlg.searchFromStart());  // a failed search leaves it set
        d.type(QStringLiteral("PN-1"));        // the file column, from the first record
        d.key(Qt::Key_F, Qt::AltModifier);     // the button shows itself pressed, then clicks
        EXPECT_TRUE(QTest::qWaitFor([&] { return grid_->currentColumn() == 5; }));
        EXPECT_EQ(query_.recNo(), 1);
        EXPECT_EQ(d.history(), QStringList{QStringLiteral("pn-1")});  // the same text

        d.key(Qt::Key_Escape);
        EXPECT_FALSE(d.dlg.isVisible());
    }));
}

// Closing the dialog gives the grid's window and the grid the focus back by
// itself: where no window manager activates a window (a kiosk, a bare X
// session), nothing else would, and keys would go nowhere.
TEST_F(FindDialog, ClosingGivesTheFocusBackWithoutAWindowManager) {
    load(12);
    goTo(5, 1);
    const struct {
        const char* why;
        int closeKey;
    } cases[] = {{"Esc", Qt::Key_Escape}, {"the close button", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        focusGrid();
        ASSERT_TRUE(withDialog(grid_.get(), [&](const Dialog& d) {
            d.type(QStringLiteral("PN-3"));
            d.key(Qt::Key_Return);
            if (c.closeKey != 0) {
                d.key(c.closeKey);
            } else {
                QTest::mouseClick(d.get<QPushButton>("bCancel"), Qt::LeftButton);
            }
            EXPECT_FALSE(d.dlg.isVisible());
        }));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window_);
        EXPECT_TRUE(grid_->hasFocus());
        EXPECT_EQ(query_.recNo(), 3);
        // Keys reach the grid at once, without a click.
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(query_.recNo(), 4);
    }
}

// Opened from the cell editor and closed with the editor still open (no
// match elsewhere closed it): the focus goes back to the editor.
TEST_F(FindDialog, ClosingGivesTheFocusBackToAnEditorStillOpen) {
    load(12);
    goTo(2, 5);
    focusGrid();
    key(Qt::Key_F2);
    ASSERT_TRUE(grid_->editorOpen());
    QWidget* editor = grid_->editorWidget();
    EXPECT_TRUE(withDialog(editor, [&](const Dialog& d) { d.key(Qt::Key_Escape); }));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &window_);
    EXPECT_TRUE(grid_->editorOpen());
    EXPECT_TRUE(editor->hasFocus());
}

TEST_F(FindDialog, AnOpenListKeepsEnterAndEsc) {
    load(12);
    goTo(3, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "PN-", [&](const Dialog& d) {
        d.direction()->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);  // to the list
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_TRUE(d.dlg.isVisible());
        d.direction()->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Down);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);  // picks an item
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        EXPECT_NE(d.direction()->currentIndex(), -1);
        EXPECT_EQ(query_.recNo(), 3);  // and searched nothing
        EXPECT_TRUE(d.dlg.isVisible());
    }));
}

TEST_F(FindDialog, RecordsDeletedWhileTheDialogIsOpen) {
    load(12);
    goTo(10, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "PN-1", [&](const Dialog& d) {
        d.choose(d.direction(), 1);
        d.key(Qt::Key_Return);
        ASSERT_EQ(query_.recNo(), 11);
        query_.deleteCurrent();  // PN-11 goes; PN-12 is current
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 1);  // wrapped past the end
        while (query_.recordCount() > 0) query_.deleteCurrent();
        d.key(Qt::Key_Return);  // an empty result: nothing is searched
        EXPECT_EQ(query_.recNo(), 0);
        EXPECT_TRUE(d.dlg.isVisible());
    }));
}

TEST_F(FindDialog, WhatSetsSearchFromStart) {
    load(12);
    goTo(1, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "PN-1", [&](const Dialog& d) {
        EXPECT_EQ(d.text()->currentText(), QStringLiteral("PN-1"));
        d.key(Qt::Key_Return);
        ASSERT_FALSE(d.dlg.searchFromStart());
        d.choose(d.matching(), 1);  // the match kind and the check boxes leave it
        d.withCase()->click();
        d.get<QCheckBox>("cbUseFormat")->click();
        EXPECT_FALSE(d.dlg.searchFromStart());
        d.choose(d.direction(), 1);  // the direction sets it
        EXPECT_TRUE(d.dlg.searchFromStart());
        d.key(Qt::Key_Return);  // whole "PN-1" downwards: only record 1, after a wrap
        EXPECT_EQ(query_.recNo(), 1);
        EXPECT_FALSE(d.dlg.searchFromStart());
        QTest::keyClick(d.text()->lineEdit(), Qt::Key_0);  // and the text sets it
        EXPECT_TRUE(d.dlg.searchFromStart());
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 10);
    }));
    // Kept for the next opening: the match kind and the direction; renewed:
    // the text, and SearchFromStart.
    ASSERT_TRUE(withOwnDialog(own, "", [&](const Dialog& d) {
        EXPECT_EQ(d.matching()->currentIndex(), 1);
        EXPECT_EQ(d.direction()->currentIndex(), 1);
        EXPECT_EQ(d.text()->currentText(), QString());
        EXPECT_TRUE(d.dlg.searchFromStart());
        EXPECT_EQ(d.history(), (QStringList{QStringLiteral("PN-1"), QStringLiteral("PN-10")}));
    }));
}

TEST_F(FindDialog, ControlClickOnNextSearchesUpwards) {
    load(12);
    goTo(6, 1);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "PN-", [&](const Dialog& d) {
        d.choose(d.direction(), 1);  // down
        QTest::mouseClick(d.findButton(), Qt::LeftButton, kCtrl);
        EXPECT_EQ(query_.recNo(), 5);
        d.choose(d.direction(), 2);  // all, reversed: up as well
        QTest::mouseClick(d.findButton(), Qt::LeftButton, kCtrl);
        EXPECT_EQ(query_.recNo(), 4);
        QTest::mouseClick(d.findButton(), Qt::LeftButton);
        EXPECT_EQ(query_.recNo(), 5);  // all after a match: down
    }));
}

TEST_F(FindDialog, HistoryIgnoresCaseAndHasNoBound) {
    load(3);
    TDBGridEhFindDlg own;
    ASSERT_TRUE(withOwnDialog(own, "", [&](const Dialog& d) {
        d.type(QStringLiteral("ABC"));
        d.key(Qt::Key_Return);
        d.type(QStringLiteral("abc"));
        d.key(Qt::Key_Return);
        d.type(qs("图号ｘ"));
        d.key(Qt::Key_Return);
        d.type(qs("图号Ｘ"));
        d.key(Qt::Key_Return);
        EXPECT_EQ(d.history(), (QStringList{QStringLiteral("ABC"), qs("图号ｘ")}));
        EXPECT_EQ(d.text()->currentText(), qs("图号Ｘ"));  // what was typed stays
        // One character shorter or longer (a blank too) is another text.
        for (const char* other : {"AB", "ABC ", "abcd", " abc"}) {
            d.type(QString::fromLatin1(other));
            d.key(Qt::Key_Return);
        }
        EXPECT_EQ(d.history(), (QStringList{QStringLiteral("ABC"), qs("图号ｘ"),
                                            QStringLiteral("AB"), QStringLiteral("ABC "),
                                            QStringLiteral("abcd"), QStringLiteral(" abc")}));

        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 3000; ++i) {
            d.text()->setEditText(QStringLiteral("text %1").arg(i));
            d.key(Qt::Key_Return);
        }
        EXPECT_EQ(d.text()->count(), 3006);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }));
}

TEST_F(FindDialog, CtrlFInTheEditorTakesItsSelectedText) {
    load(12);
    goTo(2, 5);
    focusGrid();
    key(Qt::Key_F2);
    ASSERT_TRUE(grid_->editorOpen());
    auto* editor = static_cast<QLineEdit*>(grid_->editorWidget());
    ASSERT_EQ(editor->text(), QStringLiteral("/parts/PN-2.dxf"));
    editor->setSelection(7, 4);  // "PN-2"
    EXPECT_TRUE(withDialog(editor, [&](const Dialog& d) {
        EXPECT_EQ(d.text()->currentText(), QStringLiteral("PN-2"));
        EXPECT_EQ(d.scope()->currentText(), qs("文件"));
        d.choose(d.direction(), 1);
        d.key(Qt::Key_Return);  // down from record 2: wraps back to it
        EXPECT_EQ(query_.recNo(), 2);
        EXPECT_TRUE(grid_->editorOpen());  // the same cell: the editor stays
        d.type(QStringLiteral("PN-1"));
        d.key(Qt::Key_Return);
        EXPECT_EQ(query_.recNo(), 10);
        EXPECT_FALSE(grid_->editorOpen());  // another cell: the editor closes
    }));
    // The focus comes back to the grid when its window is active again.
    EXPECT_EQ(window_.focusWidget(), grid_.get());
    window_.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window_));
    EXPECT_TRUE(grid_->hasFocus());
}

}  // namespace
}  // namespace gridtest
