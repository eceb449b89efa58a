#pragma once
// "Consulta de Sinistros": the claim instalments (or the reserve-fund amounts) with their
// situation; new claims in instalments, changes and deletions while the situation allows them,
// the apportionment of a registered instalment, how an apportioned one was divided, its photos,
// the claim's expense invoices and the simulation of chosen rows.

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

class TformCopConSinistro : public QDialog {
    Q_OBJECT
public:
    // tipo 1 claims, 2 reserve fund; idCliFor > 0 shows only that member's rows.
    TformCopConSinistro(QWidget* owner, int tipo, int idCliFor = 0);

    QComboBox* cbSituacao;
    QTableWidget* grdSinistros;
    QPushButton *btnNovo, *btnAlterar, *btnExcluir, *btnDetalhamento, *btnRateio, *btnFoto, *btnNF, *btnSimular, *btnFechar;
    // The box of a new or changed claim.
    QGroupBox* gbOcorrencia;
    QDateEdit *dtOcorrencia, *dtVencimento;
    QSpinBox* spParcelas;
    QComboBox *cbCliente, *cbVeiculo;
    QLineEdit *edtValor, *edtValorParcela, *edtOrcamento, *edtMotivo, *edtLocal, *edtBO, *edtTerceiro, *edtPlacaTerceiro;
    QPushButton *btnConfirmar, *btnFechaOcorrencia;
    // The detail of an apportioned row.
    QGroupBox* gbDetalhe;
    QLabel* lblDetalhe;
    QTableWidget *grdMembros, *grdVeiculos;
    QPushButton* btnFechaDetalhe;

    void Atualiza(int posicionaEm = 0);
    int idAtual() const;
    QList<int> idsSelecionados() const;

    void btnNovoClick();
    void btnAlterarClick();
    void btnConfirmarClick();
    void btnExcluirClick();
    void btnRateioClick();
    void btnDetalhamentoClick();
    void btnFotoClick();
    void btnNFClick();
    void btnSimularClick();

private:
    QString situacaoAtual() const;
    void carregaVeiculos();
    void mostraVeiculosDoMembro();
    int m_tipo = 1;
    int m_idCliFor = 0;
    int m_alterando = 0;     // the row being changed (0: a new claim)
    int m_detalhe = 0;
    QList<int> m_ids;
};
