#pragma once
// The instalment creation window ("Inclusão de Contas") and the review of its instalments
// ("Alterar Parcelas da Conta"). Callers create the creation window, fill its public values, show
// it modally (Dialogos::Modal) and read `IdCliFor` and `Cancelado` afterwards. Sale mode (sale
// invoicing, the quick sale) shows only the sale payment panel; every other use the full account
// panel. With `Planejar` set the window writes nothing: the confirmed and reviewed instalments are
// handed back in `Plano`, for the caller to write (GravaPlanoParcelas) in its own transaction;
// otherwise the window writes them itself. The writing and the rules live in finance/ContaNova.

#include "finance/ContaNova.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TformContaInclui : public QDialog {
    Q_OBJECT
public:
    explicit TformContaInclui(QWidget* owner = nullptr);

    // --- call interface ---
    void SetTipoConta(const QString& tipo) { m_tipo = tipo; }
    QString GetTipoConta() const { return m_tipo; }
    void SetCategoria(const QString& categoria) { m_categoria = categoria; }
    QString GetCategoria() const { return m_categoria; }
    void SetValor(Currency valor) { m_valorRenegociacao = valor; }
    Currency GetValor() const { return m_valorRenegociacao; }
    int IdCliFor = 0;
    int IdMovimento = 0;
    QDate DataEmissao;
    int CodCondicao = 0;
    QString Documento;
    QString Origem;
    QString HistoricoOrigem, DocOriginalOrigem, DuplicataOrigem;
    Currency ValorNota;
    Currency ValorOriginal;
    bool TipoContabil = false;
    double PercAcrescimo = 0;
    int IdFuncionario = 0;
    QDate DataFaturamento;
    bool ModoVenda = false;                 // the sale-mode signal of sale invoicing and the quick sale
    bool Planejar = false;                  // ask only: the result in Plano, nothing written
    QList<int> Especies;                    // sale: only payment forms of these species (walk-in cheque or card sale); empty: all
    // Quick sale: payment already chosen; CampoParada 0 confirms at once, 1 stops at the entry
    // form, 2 at the remainder form.
    bool VendaRapida = false;
    Currency ValorEntrada, ValorRestante;   // the amounts typed in the quick sale
    int FormaEntrada = 0, FormaRestante = 0;
    int CodCaixaEntrada = 0, CodCaixaRestante = 0;
    int CampoParada = 0;
    QList<int> ContasRenegociadas;          // renegotiation: the accounts it closes
    int IdMovimentoRenegociacao = 0;        // renegotiation: the movement of the browser's current account
    // --- results ---
    bool Cancelado = false;                 // nothing was written
    bool DiversasFormas = false;            // confirmed with "Diversas Formas": the sale opens its own instalment editor
    QList<int> ContasCriadas;               // written (Planejar off)
    PlanoParcelas Plano;                    // asked (Planejar on)
    int IdContaRevisada = 0;                // the instalment current when the review closed

    // Sale payment panel.
    QWidget* pnIncluiNV;
    QComboBox* cbCondicaoNV;
    QLineEdit* edtEntrada;
    QComboBox* cbFormaEntrada;
    QComboBox* cbCaixaEntrada;
    QLineEdit* edtRestante;
    QComboBox* cbFormaRestante;
    QComboBox* cbCaixaRestante;
    QLabel* lValorNota;
    QLabel* lTroco;
    QCheckBox* chkDiversasFormas;
    QPushButton* btnAlteraTipoDoc;          // "Alterar Tipo Documento" (VE_PEDIR_TIPODOC)
    QGroupBox* gbTipoDoc;                   // "Tipo de documento"
    QComboBox* cbTipoDocumento2;
    QGroupBox* gbCartao;                    // "Entre com o nº do cartão de crédito"
    QLineEdit* edtNumeroCartao;
    QPushButton* btnOKnv;
    QPushButton* btnCancelarNV;
    // Full account panel.
    QWidget* pnInclui;
    QComboBox* cbCliente;
    QLineEdit* edtDocumento;
    QLineEdit* edtEmissao;
    QLineEdit* edtValor;
    QLineEdit* edtHistorico;
    QComboBox* cbPlanoConta;
    QComboBox* cbMoeda;
    QComboBox* cbTipoDocumento;
    QComboBox* cbLocalCobranca;
    QComboBox* cbCondicao;
    QComboBox* cbClassificacao;
    QComboBox* cbCentroCusto;
    QComboBox* cbFluxoCaixa;
    QPushButton* btnTodasContas;            // "Visualizar todas as Contas"
    QCheckBox* chkSemContaCC;
    QCheckBox* chkTipoContabil;   // the accounting mark (caption CO_TIPO_CONTABIL)
    QTableWidget* dbgPCCC;
    QLabel* lTotalRateio;
    QPushButton* btnInserePCCC;
    QPushButton* btnAlteraPCCC;
    QPushButton* btnExcluiPCCC;
    QWidget* pnEditaPCCC;             // row editor of the split
    QComboBox* cbEdCentroCusto;
    QLineEdit* edtEdPercentual;
    QLineEdit* edtEdValor;
    QComboBox* cbEdPlanoConta;
    QPushButton* btnOKPCCC;
    QPushButton* btnCancelaPCCC;
    QPushButton* btnOK;
    QPushButton* BtnCancelar;

    void btnOKClick();
    void btnOKnvClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void preparaJanela();
    void mostraRateio();
    void saiValor();
    void saiPlano();
    void saiCondicaoNV();
    void saiEntrada();
    void saiDocumento();
    void saiEmissao();
    void preparaOrigem();
    void abreRegistro(QComboBox* caixa);
    void recarrega(QComboBox* caixa, int codigoEscolhido);
    void filtraFormaRestante(bool filtra);
    QString sqlFormas() const;
    bool pedeNumeroCartao();
    QWidget* comBotao(QWidget* dono, QComboBox* caixa, const char* nomeBotao);
    void editaLinhaRateio(int linha);
    void confirmaLinhaRateio();
    int m_linhaEditada = -1;
    ContaNova montaConta() const;
    void planeja(const ContaNova& c);
    Currency moeda(QLineEdit* e) const;
    QString m_tipo = QStringLiteral("R");
    QString m_categoria = QStringLiteral("C");
    Currency m_valorRenegociacao;
    QList<LinhaRateio> m_rateio;
    ReservaDocumento m_reserva;
    bool m_preparada = false;
    bool m_gravou = false;
    QString m_documentoVerificado;
    QHash<QComboBox*, QString> m_sqlLista;    // each look-up's statement, to read it again after its register
};

class TformContaAlteraParcelas : public QDialog {
    Q_OBJECT
public:
    // Reviews `parcelas`: rows already written (with their keys) are updated, and the review's
    // decisions written, when it closes; planned rows are only handed back (Parcelas(), Revisao()).
    TformContaAlteraParcelas(QWidget* owner, const QString& tipo, const QList<ParcelaPlano>& parcelas, const RevisaoParcelas& revisao);

    QTableWidget* dbgParcelas;
    QLabel* lTotal;
    QPushButton* btnAlterar;
    QPushButton* btnFechar;
    QGroupBox* gbCheque;
    QLineEdit* edtEmitente;
    QLineEdit* edtNumeroCheque;
    QComboBox* cbBanco;
    QLineEdit* edtAgencia;
    QComboBox* cbCaixaCheque;
    QLineEdit* edtObservacao;
    QPushButton* btnOKCheque;
    QCheckBox* chkSequenciais;              // "Sequênciais"
    QPushButton* btnEmissaoVencimento;      // "Emissão=Vencimento" (payables)
    QPushButton* sbBanco;
    QPushButton* sbCaixaCheque;
    QWidget* pnCartao;
    QComboBox* cbCaixaCartao;
    QComboBox* cbFormaCartao;

    int IdContaAtual = 0;
    // Once closed: the rows as reviewed and the review's decisions (cheques, card settlement).
    const QList<ParcelaPlano>& Parcelas() const { return m_parcelas; }
    const RevisaoParcelas& Revisao() const { return m_revisao; }

protected:
    void done(int r) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void okCheque();
    void copiaCheques(bool exigeCompleto);
    void mostraChequeDaParcela(int linha);
    void guardaChequeAtual();
    void atualizaTotal();
    void saiNumero();
    void caixaChequeEscolhida();
    QString m_tipo;
    QList<ParcelaPlano> m_parcelas;
    RevisaoParcelas m_revisao;
    bool m_chequeConfirmado = false;
    int m_chequeAtual = -1;   // the cheque row shown in the fields after the cheque OK
    bool m_fechar = false;
    bool m_gravado = false;
};
