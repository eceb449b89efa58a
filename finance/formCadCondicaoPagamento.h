#pragma once
// The payment condition register: conditions (number of instalments, interval, down payment,
// rate, kind), their instalment rows (whose intervals may be edited one by one) and, when rates go
// by payment species, the rates per species. The list filter the other windows use is put back
// when the window closes.

#include "framework/formPadraoCad.h"
#include "platform/data/DataSet.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

class DBCheckBox;
class DBEdit;
class DBGrid;

class TformCadCondicaoPagamento : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformCadCondicaoPagamento(QWidget* owner = nullptr);
    ~TformCadCondicaoPagamento() override;

    DBGrid* dbgCondicao;
    QGroupBox* rgVer;            // "Visualisar": Ativo, Inativo, Todos
    QRadioButton* rbVerAtivo;
    QRadioButton* rbVerInativo;
    QRadioButton* rbVerTodos;
    QGroupBox* rgFiltrar;        // "Filtrar": Compra, Venda, Todos
    QRadioButton* rbFiltrarCompra;
    QRadioButton* rbFiltrarVenda;
    QRadioButton* rbFiltrarTodos;
    QGroupBox* gbDados;          // " Dados da Condição "
    DBEdit* dbeCodigo;
    DBEdit* dbeNome;
    DBEdit* dbeParcelas;
    DBEdit* dbeIntervalo;
    DBCheckBox* chkEntrada;
    QLabel* lblTaxa;
    DBEdit* dbeTaxa;
    DBEdit* dbeTxDescontoComissao;
    QGroupBox* rgTipo;           // " Tipo ": Venda, Compra, Ambos
    QRadioButton* rbTipoVenda;
    QRadioButton* rbTipoCompra;
    QRadioButton* rbTipoAmbos;
    QGroupBox* gbParcelas;       // " Parcelas da Condição de Pagamento "
    DBGrid* dbgCC;
    QPushButton* btnForma;

    void FormShow() override;
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void rgVerClick();
    void btnFormaClick();
    // The "*" key in the list: the current condition becomes inactive or active at once.
    void AlternaAtivo();
    void dsCondicaoStateChange();

    // The list filter of the two radio groups (empty = all).
    static QString FiltroLista(int ver, int filtrar);

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int resultado) override;

private:
    DataSet* cond() const;
    DataSet* parcelas() const;
    void reabreParcelas();
    void mostraTipo();
    void gravaTipo(const QString& tipo);
    void editaParcela();
    DataSet::Instantaneo m_filtroOriginal;
    bool m_filtroGuardado = false;
    bool m_alterando = false;
    qint64 m_parcelasAntes = 0, m_intervaloAntes = 0, m_entradaAntes = 0;
    DataSet::Evento m_insercaoParcelasAntes;
    bool m_mostrandoTipo = false;
};
