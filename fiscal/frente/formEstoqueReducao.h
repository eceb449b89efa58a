#pragma once
// "Redução Z": the Z reductions of the fiscal printers (ECF_REDUCAO) with their detail by
// totaliser, listed by period, typed in, changed and deleted. A detail inserted, changed or
// deleted on a reduction of the grid is written at once (the detail tag 999 of the data module).

#include <QDialog>

class DBEdit;
class DBGrid;
class DBLookupComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QWidget;

class TformEstoqueReducao : public QDialog {
    Q_OBJECT
public:
    explicit TformEstoqueReducao(QWidget* parent = nullptr);
    ~TformEstoqueReducao() override;

    QDateEdit *dtpDatai, *dtpDataf;
    QPushButton *btnFiltrar, *btnNovo, *btnAlterar, *btnExcluir, *btnFechar;
    DBGrid *dbgReducao, *dbgDetalhe;
    QPushButton *btnInsereDetalhe, *btnAlteraDetalhe, *btnExcluiDetalhe;
    QLabel* lblDica;
    QWidget* pnReducao;
    DBLookupComboBox* dblEcf;
    QLabel* lblSerie;
    QPushButton *btnConfirmar, *btnCancelar;

    void btnFiltrarClick();
    void btnNovoClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnConfirmarClick();
    void btnCancelarClick();
    void btnInsereDetalheClick();
    void btnAlteraDetalheClick();
    void btnExcluiDetalheClick();

protected:
    // The hint of the detail button under the mouse, shown in the label beside them.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool aberta();
    void fechaPainel();
    void mostraSerie();
};
