#pragma once
// The school's editing grids (grades of a class, a history's subjects): Enter walks to the cell
// the window names, and the keys that would select several rows or delete one (Shift, Ctrl,
// Delete) are ignored by the grid.

#include <QModelIndex>
#include <QStyledItemDelegate>

#include <functional>

class QTableWidget;

class DelegadoEscola : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit DelegadoEscola(QTableWidget* grade);

    // After Enter: the cell `i` was committed (its editor closed, or none was open).
    std::function<void(const QModelIndex& i)> aoEnter;
    // The editor of a cell (nullptr: the default one).
    std::function<QWidget*(QWidget* pai, const QModelIndex& i)> criaEditor;

    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem& opcao, const QModelIndex& i) const override;
    void setEditorData(QWidget* editor, const QModelIndex& i) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& i) const override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QTableWidget* m_grade;
};

// Moves the grid's cursor to the cell and opens its editor when `edita`.
void VaiParaCelula(QTableWidget* grade, int linha, int coluna, bool edita);
