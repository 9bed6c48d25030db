// The read-only cell editor: shows the current cell's text for selecting and
// copying; it never changes the data.
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "grid/dbgrideh.h"
#include "grid/executefinddialog.h"
#include "text/text.h"

namespace grid {

// The editor counts as open only while shown; closeEditor hides it but never deletes it, so once
// created editor_ stays non-null and is reused.
bool TDBGridEh::editorOpen() const {
    return editor_ != nullptr && editor_->isVisible();
}

QWidget* TDBGridEh::editorWidget() const {
    return editor_;
}

bool TDBGridEh::openEditor() {
    // It opens only with data open, no multi-cell selection, the grid itself holding focus and a
    // query that reports it can be modified.
    if (!dataOpen() || !selection_.empty() || !hasFocus() || !query_->canModify()) return false;
    if (columns_.empty()) return false;
    const TColumnEh& column = columns_[currentCol_];
    const int row = currentDisplayRow();
    const QRect cell = cellRect(currentCol_ + 1, row);
    // A column without a field, display row 0, or a current cell scrolled out of view (empty
    // rectangle) gets no editor.
    if (column.field < 0 || row == 0 || cell.isEmpty()) return false;
    // The editor is created once, on first use; the event filter routes its keys and focus loss
    // through eventFilter below.
    if (editor_ == nullptr) {
        editor_ = new QLineEdit(viewport());
        editor_->setReadOnly(true);
        editor_->setFrame(false);
        editor_->setContextMenuPolicy(Qt::NoContextMenu);
        editor_->installEventFilter(this);
    }
    const int recNo = recNoOfDisplayRow(row);
    editor_->setFont(font());
    // A display row with no record (recNo 0) shows empty text.
    editor_->setText(recNo > 0 ? text::toQString(query_->fieldText(recNo, column.field))
                               : QString());
    editor_->setAlignment(column.alignment == TAlignment::taRightJustify ? Qt::AlignRight
                          : column.alignment == TAlignment::taCenter     ? Qt::AlignHCenter
                                                                         : Qt::AlignLeft);
    editor_->setGeometry(cell.adjusted(0, 0, -1, -1));
    // Selecting all lets Ctrl+C copy the whole value without first selecting it.
    editor_->selectAll();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
    return true;
}

void TDBGridEh::closeEditor() {
    if (!editorOpen()) return;
    // While another window is active (the find dialog) the editor has no
    // focus but is still the one its window gives the focus back to.
    const bool hadFocus = editor_->hasFocus() || window()->focusWidget() == editor_;
    editor_->hide();
    // Focus returns to the grid only if the editor held it, so closing never pulls focus away from
    // another widget.
    if (hadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void TDBGridEh::placeEditor() {
    if (!editorOpen()) return;
    const QRect cell = cellRect(currentCol_ + 1, currentDisplayRow());
    // The editor follows the current cell; if that cell is out of view the editor closes instead
    // of moving.
    if (cell.isEmpty()) {
        closeEditor();
    } else {
        editor_->setGeometry(cell.adjusted(0, 0, -1, -1));
    }
}

bool TDBGridEh::eventFilter(QObject* watched, QEvent* event) {
    if (watched != editor_ || editor_ == nullptr)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter only closes the editor; the current record and column stay as they are.
                closeEditor();
                return true;
            case Qt::Key_Escape:
                pressEscape();
                return true;
            case Qt::Key_F:
                if (ctrl) {
                    // Ctrl+F opens the find dialog seeded with the editor's selected text.
                    ExecuteFindDialog(*this, text::fromQString(editor_->selectedText()));
                    return true;
                }
                break;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
                // Movement keys close the editor first, then run through the grid's key table as
                // if pressed on the grid.
                closeEditor();
                handleKey(key);
                return true;
            default:
                break;
        }
        // Ctrl+C and Ctrl+Insert copy the editor's selected text; the other
        // keys move within the read-only text or do nothing.
        return false;
    }
    if (event->type() == QEvent::FocusOut && editorOpen()) {
        if (leavesGrid(*static_cast<QFocusEvent*>(event))) {
            // The focus leaves the grid from its editor.
            editor_->hide();
            // A record still being inserted is cancelled when focus leaves, as Esc would do.
            if (dataOpen() && query_->state() == data::DataSetState::Insert) query_->cancel();
            viewport()->update();
        }
    }
    // Every other event goes on to the editor unchanged.
    return false;
}

}  // namespace grid
