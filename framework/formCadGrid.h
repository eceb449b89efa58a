#pragma once
// The generic grid register of the simple lookup tables: one column per visible field, buttons
// Incluir, Alterar, Excluir, Gravar, Cancelar, Im&primir and Fechar, a name search and sorting by a
// click on a column title. Keys, validation and the apply after each post come from the dataset's
// own handlers (its data module). With the dataset's Tag at 99 (pick mode) Enter or a double click
// on a row sets the Tag to 100 and closes the window.

#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

class TformCadGrid : public QDialog {
    Q_OBJECT
public:
    TformCadGrid(QWidget* owner, const QString& caption, DataSet* ds);
    ~TformCadGrid() override;

    DBGrid* dbgCadastro;
    QLineEdit* edtLocalizar;
    QPushButton* btnIncluir;
    QPushButton* btnAlterar;
    QPushButton* btnExcluir;
    QPushButton* btnGravar;
    QPushButton* btnCancelar;
    QPushButton* btnImprimir;
    QPushButton* btnFechar;

    void btnIncluirClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnGravarClick();
    void btnCancelarClick();
    void btnImprimirClick();
    // Moves to the first row whose name (NOME, else the first text column) begins with the text.
    void edtLocalizarChange(const QString& texto);
    // Sorts the rows by the clicked column.
    void dbgCadastroTitleClick(int coluna);
    // In pick mode: marks the current row as chosen (Tag 100) and closes.
    void EscolheRegistro();
    void AtualizaBotoes();

    // Which fields show, and how wide (pixels): a numeric field whose title holds "ID_", "COD" or
    // "SIG" is hidden unless its Tag is set or it is a required key the user types (no key rule
    // fills it); text fields always show. Narrow 70, 20/30/50 wide 265, else five times the
    // display width, at least 45; never narrower than the title.
    static bool colunaVisivel(const Campo& c);
    static int larguraColuna(const Campo& c);

    // Extra buttons of particular lists go here (empty and hidden otherwise).
    QWidget* pnlExtra;

    // What particular lists add to the window (extra buttons, filters, an initial sort): each
    // area registers it under the dataset's object name ("cdsCST", "cdsBuscaAponta" ...); it runs
    // when the window is built.
    using Ajuste = std::function<void(TformCadGrid& janela, DataSet& ds)>;
    static void registraAjuste(const QString& nomeDataSet, Ajuste ajuste);

    // The print of the grid's rows (the report helpers install it); without it Imprimir is off.
    using Impressao = std::function<void(const QString& titulo, DataSet& ds)>;
    static void defineImpressao(Impressao impressao);
    // A list's own print in place of it (an adjustment sets it; the list's sheets ...).
    void defineImpressaoPropria(std::function<void()> imprime);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;
    void done(int resultado) override;

private:
    // The column that names a row: NOME, else the first text column shown.
    Campo* campoNome() const;
    QString nomeLayout() const;
    void montaColunas();
    QPointer<DataSet> m_ds;
    QString m_titulo;
    std::function<void()> m_impressaoPropria;
};

// Opens the generic grid register modally on `ds` with that caption, opening the dataset first
// when it is closed and closing it again afterwards in that case; the dataset's statement and
// filter are put back as they were. Returns the window's result.
int AbreCadGrid(const QString& caption, DataSet* ds);
