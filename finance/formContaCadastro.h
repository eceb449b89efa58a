#pragma once
// "Cadastro de Contas": the accounts browser. Finds the receivables or payables of a customer or a
// period, shows each with its state, charges and totals, and settles or unsettles the selection.
// Callers use AbreContas (or create it, SetTipoConta, set Origem and the preset, show it modally).

#include "finance/BaixaContas.h"

#include <QDialog>
#include <QPixmap>

#include <functional>
#include <optional>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QLineEdit;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTableView;
class ModeloContas;
class QWidget;

// Windows of later packages that the browser opens; each is installed by its own area, and the
// button that needs one is hidden while it is missing.
namespace GanchosContas {
struct Ganchos {
    std::function<void(int idVenda)> vendaRM;                  // "Detalhes" of an "ID:" sale
    std::function<void(QWidget* dono, int idMovimento, const LinhaConta& conta)> detalhesMovimento;   // "Detalhes" of a movement
    std::function<int(QWidget* dono, const QString& tipo, int* situacao)> localizar;   // account search: the instalment found
    std::function<void(QWidget* dono)> legenda;                 // state legend window
    std::function<void(int idCliFor)> cadastroSPC;              // credit-bureau register
    std::function<void(const QList<int>& idsConta, const QString& declaracao)> recibo;   // receipt after settling
    // Collection letter to the customer; `totalAcordo` is the agreement total ("Acordo"), 0 otherwise.
    std::function<void(QWidget* dono, int idCliFor, Currency totalAcordo)> cartaCobranca;
    std::function<void(QWidget* dono, int idCliFor)> historicoCartas;   // letters sent to the customer
};
void Define(Ganchos g);
const Ganchos& Atuais();
} // namespace GanchosContas

class TformContaCadastro : public QDialog {
    Q_OBJECT
public:
    explicit TformContaCadastro(QWidget* owner = nullptr);
    ~TformContaCadastro() override;

    void SetTipoConta(const QString& tipo) { m_tipo = tipo; }
    QString GetTipoConta() const { return m_tipo; }
    QString Origem;              // "", "CLF", "BCLF", "COBRADOR", "NV", "PF:" + code
    int IdCliForInicial = 0;     // a customer to preselect
    int IdMovimentoInicial = 0;  // "NV": the sale whose instalments are listed
    int IdContaCobrador = 0;     // "COBRADOR": the instalment picked

    // Opens the browser modally, once the user has the right of its main-window menu entry
    // ("Contas" > "Receber" / "Pagar"; a password when the profile asks one); else nothing.
    static void AbreContas(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor = 0, int idMovimento = 0);

    // State read by the settlement window.
    QList<const LinhaConta*> Selecao() const;
    const LinhaConta* ContaAtual() const;
    TSituacaoConta SituacaoContaAtual() const;
    Currency CalculaEncargo(const QString& tipo, const LinhaConta& l) const;
    QString NomeCliFor() const;
    bool DescontoBaixaLiberado() const;
    const TaxasEncargo& Taxas() const { return m_taxas; }
    int FuncionarioOperacao = 0;
    int ChequeMultiplo = 0;

    void Soma();
    void BuscaContas(int ordem, const QString& coluna = QString());
    void Filtrar();
    void btnQuitarClick();
    void btnLoteBoletaClick();
    void btnDesfazerClick();
    void btnNovoClick();
    void btnNegociarClick(int tipo);   // 1 agreement, 2 duplicate (the menu's choice)
    void btnAlterarClick();
    void btnExcluirClick();
    void btnHistoricoClick();
    // Tools on one instalment or on the customer.
    void btnChequeClick();
    void btnCCustoClick();
    void btnLembreteClick();
    void confirmaLembrete();
    void btnCartaCobrancaClick();
    void btnUltimasCartasClick();
    // Printouts.
    void btnExtratoClick();
    void btnReciboClick();
    void btnPromissoriaClick();

    // Search panel.
    QLineEdit* eCli;
    QLineEdit* dbeDtInicial;
    QLineEdit* dbDtFim;
    QComboBox* cbDatas;
    QGroupBox* rgSituacao;
    QRadioButton* rbSituacao[4];
    QPushButton* btnFiltrar;
    QPushButton* btnCancelaFiltro;
    QLabel* lEnd;
    QLabel* lStatus;
    QLabel* pnLembrete;
    QLabel* lblMediaDiasAtraso;
    QLabel* pnTaxa;
    QWidget* pnBusca;
    // List and totals.
    QTableView* dbgConta;
    QMenu* pmConferencia;        // the list's verification filter (right button)
    QGroupBox* gbDados;
    QLineEdit *eTotal, *eAberta, *ePago, *eAbertaJuros, *eVencida, *eVencidaJuros;
    QLabel *lAberta, *lAbertaJuros;
    // Buttons.
    QWidget* pnBotoes;
    QPushButton *btnQuitar, *btnDesfazer, *btnTaxas, *btnLocalizar, *btnDetalhes, *btnImagem, *btnCliente, *btnSQL, *btnFechar;
    QPushButton* btnLoteBoleta;   // the selected instalments into the slip lot, then the lot
    QPushButton* btnDescontoBaixa;
    QPushButton *btnNovo, *btnNegociar, *btnAlterar, *btnExcluir, *btnHistorico;
    QMenu* pmNegociar;            // "Gerar &Acordo", "Gerar &Duplicata"
    QPushButton *btnCheque, *btnCCusto, *btnLembrete, *btnCartaCobranca, *btnUltimasCartas;
    QPushButton *btnExtrato, *btnRecibo, *btnPromissoria;
    // Collection reminder panel.
    QWidget* pnLembrete2;
    QLineEdit *eLembrete, *dbeDtIgnoraCob;
    QPushButton* btnOKLembrete;
    // Rates panel.
    QWidget* pnTaxaEdicao;
    QLineEdit *eTxJuros, *eTxMulta, *eDtCalculo;
    QPushButton* btnOKTaxa;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void done(int r) override;

private:
    void preparaJanela();
    void criaFerramentas(QHBoxLayout* linha);
    void criaImpressao(QHBoxLayout* linha);
    void imprime(int modo);          // 0 statement, 2 receipt of the selection
    QString m_declaracaoRecibo;      // the receipt's statement text, kept until the next receipt
    void mostraLista();
    void mostraColunas();
    void saiCliente();
    void escolheCliente(int id);
    void mudaSituacao(int i);
    void limpaFiltro();
    void menuConferencia(const QPoint& ponto);
    void filtraConferencia(const QString& filtro);
    void abreTaxas();
    void confirmaTaxas();
    void leTaxas();
    void selecionaTodas();
    void selecionaContas(const QList<int>& ids);
    bool temParcela();
    bool quitarDesquitarSelecao(int modo);
    int confereChequesSelecao(int modo);   // 1 passes, 0 mixed, -1 payment forecast
    void detalhes();
    void abreSQL();
    void oferecerRecibo();
    FiltroContas filtro(int ordem, const QString& coluna) const;
    void atualizaOrdemSelecao();
    bool mesmoMesEmissao();
    void negocia();
    const LinhaConta* umaContaSelecionada();
    int m_tipoNegociacao = 0;    // the negotiate button's kind: 1 agreement, 2 duplicate, 0 none

    QString m_tipo = QStringLiteral("R");
    int m_idCliFor = 0;
    QString m_textoCliente;
    QDate m_hoje;
    TaxasEncargo m_taxas;
    bool m_negociado = false;
    int m_codNotaCredito = 0;
    int m_codPrejuizo = 0;
    int m_spc = 0;
    int m_clienteAvulso = 0;     // VE_CLIENTE_AVULSO
    bool m_geSql = false;        // GE_SQL: list statements kept for the SQL page
    bool m_lidoAoAbrir = false;  // date and rates just read by the opening
    QString m_conferencia = QStringLiteral("T");
    QList<LinhaConta> m_linhas;
    QList<int> m_ordemSelecao;   // rows in the order they were selected
    bool m_preparada = false;
    int m_situacao = 0;
    QString m_ultimoSql;
    ModeloContas* m_modelo = nullptr;
};

// The state picture of a code (0 to 43) that the list draws in front of each instalment.
QPixmap ImagemEstadoConta(int codigo);

// The instalments of a sale ("NV"): the sale note's accounts button.
void AbreContasVenda(QWidget* dono, int idMovimento);
