#pragma once
// A data grid (TDBGrid): a table view over a DataSet through ModeloGrade. The grid's current row
// and the dataset's current record follow each other; a click on a column title is announced
// (windows sort by it). Column widths, set by the user or by the window, belong to the columns'
// fields: they stay when the data is read again (closed and opened, refreshed, a row inserted).
// Over a list read from its end the grid opens on the last rows and reads the rows above as it
// scrolls up, keeping the rows on screen where they were.

#include "platform/data/DataSet.h"

#include <QHash>
#include <QPointer>
#include <QTableView>

class ModeloGrade;

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    ModeloGrade* modelo() const { return m_modelo; }
    // Writes a cell still open in its editor into the dataset and closes the editor.
    void confirmaEdicao();
    // Field name of a column ("" when none).
    QString campoDaColuna(int coluna) const;
    // Width of `campo`'s column, kept like the user's: applied now when the column is there, and
    // whenever the data is read again.
    void defineLargura(const QString& campo, int largura);
    // Detail-grid entry: while the dataset is editing or inserting, Enter confirms the cell and
    // moves to the next editable column, and on the last one posts the row.
    void setEnterAvanca(bool s) { m_enterAvanca = s; }
    // A cell editor is open.
    bool editandoCelula() const { return state() == QAbstractItemView::EditingState; }
    // Opens the editor of `campo`'s column on the current row (the first editable column when
    // empty).
    void editaColuna(const QString& campo = QString());

signals:
    void tituloClicado(int coluna);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint dica) override;

private:
    void seguirDataSet();
    void reporLarguras();
    // A list read from its end: the rows read above keep the screen where it was; more are read
    // while the screen reaches the top of the rows read.
    void linhasAcima(int n);
    void pedeLinhasAcima();
    void leLinhasAcima();
    bool m_leituraAcimaPedida = false;
    QHash<QString, int> m_larguras;   // by field name
    bool m_refazendo = false;         // the model is being reset: widths come from it, not from anyone
    int linhaDoRegistro() const;   // shown row of the current record (the one being inserted, if any)
    QPointer<DataSet> m_ds;
    ModeloGrade* m_modelo = nullptr;
    bool m_sincronizando = false;
    bool m_enterAvanca = false;
    bool m_avancando = false;
    void avancaColuna();
};
