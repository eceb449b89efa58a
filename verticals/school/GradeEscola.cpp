/*
 * Gives a table grid its cell editors and its keyboard behaviour. The delegate asks `criaEditor`
 * for an editor, moves combo box choices to and from the cells, and filters keys on both the grid
 * and the open editor. Enter ends in `aoEnter`, which decides what happens next; VaiParaCelula is
 * a helper for moving to a cell and optionally opening it.
 */
#include "verticals/school/GradeEscola.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

// The grid is the parent and so deletes the delegate; setItemDelegate does not take ownership. The
// view installs the filter on editors by itself, but the grid needs it installed here.
DelegadoEscola::DelegadoEscola(QTableWidget* grade) : QStyledItemDelegate(grade), m_grade(grade)
{
    grade->setItemDelegate(this);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->installEventFilter(this);
}

// Without a callback, or when it returns null, the cell gets Qt's standard editor.
QWidget* DelegadoEscola::createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& i) const
{
    if (criaEditor)
        if (QWidget* e = criaEditor(pai, i)) return e;
    return QStyledItemDelegate::createEditor(pai, opcao, i);
}

void DelegadoEscola::setEditorData(QWidget* editor, const QModelIndex& i) const
{
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // A code not in the list gives -1, which qMax turns into the first entry.
        c->setCurrentIndex(qMax(0, c->findData(i.data(Qt::UserRole))));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, i);
}

void DelegadoEscola::setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& i) const
{
    if (auto* c = qobject_cast<QComboBox*>(editor)) {
        // The code goes to UserRole, where setEditorData looks for it, and the text to
        // DisplayRole, which the grid shows.
        modelo->setData(i, c->currentData(), Qt::UserRole);
        modelo->setData(i, c->currentText(), Qt::DisplayRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, modelo, i);
}

// Returning true swallows the key; false lets the grid handle it.
bool DelegadoEscola::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(objeto, evento);
    auto* k = static_cast<QKeyEvent*>(evento);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (objeto == m_grade) {
        // The grid itself: Enter walks; Delete and the Shift/Ctrl combinations do nothing.
        if (enter && aoEnter && m_grade->currentIndex().isValid()) {
            aoEnter(m_grade->currentIndex());
            return true;
        }
        // Tested before the Shift rule below, which would otherwise swallow Shift+Tab.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;
        if (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control ||
            (k->modifiers() & Qt::ControlModifier) ||
            ((k->modifiers() & Qt::ShiftModifier) && k->text().trimmed().isEmpty()))
            return true;
        return false;
    }
    auto* editor = qobject_cast<QWidget*>(objeto);
    if (enter && editor && aoEnter) {
        // Input the validator does not accept keeps the editor open, with nothing stored.
        if (auto* l = qobject_cast<QLineEdit*>(editor); l && !l->hasAcceptableInput()) return true;
        const QModelIndex i = m_grade->currentIndex();
        editor->removeEventFilter(this);   // its focus leaving must not commit and close it again
        // The value is stored before the editor closes and before `aoEnter` runs, so the callback
        // finds the new value in the cell.
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (i.isValid()) aoEnter(i);
        return true;
    }
    return QStyledItemDelegate::eventFilter(objeto, evento);
}

void VaiParaCelula(QTableWidget* grade, int linha, int coluna, bool edita)
{
    // A row outside the grid is ignored, so stepping past the last row leaves the current cell
    // where it is.
    if (linha < 0 || linha >= grade->rowCount()) return;
    grade->setCurrentCell(linha, coluna);
    if (edita) grade->editItem(grade->item(linha, coluna));
}
