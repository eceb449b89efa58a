#pragma once
// "Movimento do Caixa": the book of one cash or bank account. Lists its movements for a period,
// filtered by direction and state, with the balance before and at the end of the period and the
// total of the selected rows; from it movements are typed, deleted, accepted and compensated, and
// received cheques are deposited, discounted or passed on as payment. The rules live in
// LivroCaixa; the window asks its questions and shows the refusals.

#include "finance/LivroCaixa.h"
#include "finance/formCaixaLocalizar.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQuery;
class QTableView;
class QVBoxLayout;

class TformCaixaMovimento : public QDialog {
    Q_OBJECT
public:
    explicit TformCaixaMovimento(QWidget* owner = nullptr);
    ~TformCaixaMovimento() override;

    // From the main menu: asks the menu's password, then opens the book on the accounts released
    // to the employee who typed it (the inactive ones with `inativos`).
    static void Abre(QWidget* dono, bool inativos);

    int IdFuncionario = 0;
    bool Inativos = false;

    // What a window test reads.
    QList<int> Selecionados() const;

    QWidget* pnBusca;
    QComboBox* dblkcbCaixa;
    QLabel* lTipoData;
    QDateEdit *eDtIni, *eDtFim;
    QCheckBox *chkEntrada, *chkSaida, *chkCompensado, *chkNaoCompensado, *chkEstorno, *chkTransferido, *chkPendente, *chkRejeitado;
    QPushButton *btnFiltrar, *btnNovo, *btnAlterar, *btnExcluir, *btnStatus, *btnDepositar, *btnDescontar, *btnPagar, *btnHistorico, *btnSaldo,
        *btnAtualizar, *btnFechar, *btnCheque, *btnCCusto, *btnAgrupar, *btnLocalizar, *btnTransferir, *btnSQL;
    QTableView* dbgMovimento;
    QLabel *lCliFor, *lCaixaOrigemDestino, *lRotuloOrigemDestino, *lSaldoAnterior, *lSaldoAtual;
    QLineEdit *eTotalSelecionado, *eQtdeSelecionado;
    QMenu* pmStatus;
    // Panels over the book.
    QGroupBox *pnCompensacao, *pnDeposito, *pnPagamento, *pnDesconto, *pnTransferencia;
    QDateEdit *eDtCompensacao, *eDtDeposito, *eDtPagamento, *eDtDesconto, *eDtTransferencia;
    QLineEdit *eHistoricoCompensacao, *eDescricaoPagamento;
    QComboBox *cbCaixaDeposito, *cbCaixaPagamento, *cbCaixaDesconto, *cbCaixaDestino, *cbMotivo, *cbPlanoConta, *cbCentroCusto;
    QCheckBox* chkSeparar;
    QLineEdit* eJurosDesconto;
    // Printing: the print panel, the counted amounts and the row's receipts.
    QPushButton* btnImprimir;
    QGroupBox *pnImprimir, *pnTotalizador;
    QDateEdit *eDtIniRel, *eDtFimRel;
    QComboBox *cbCampo1, *cbCampo2;
    QCheckBox *chkAssinatura, *chkBobina, *chkTotalizador;
    QLineEdit* eContado[9];   // Dinheiro, Cheque à Vista, Cheque Pré, Ch.Devolvido, Cartão, Troco, Boleto, Vale, Dólar
    QMenu* pmImprimir;        // "Imprimir Comprovante", "Imprimir Adiantamento"

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    struct Conta {
        int codigo = 0, tipo = 0;
        QString nome, dataPadrao;
        int diasAnterior = 999, diasPosterior = 999;
    };
    void prepara();
    void carregaContas();
    Conta contaAtual() const;
    void escolheConta();
    void filtra(int manter = 0);
    void atualizaSelecao();
    LinhaLivro linhaAtual() const;
    QList<LinhaLivro> linhasSelecionadas() const;
    int selecionados() const;
    bool direito(QPushButton* b) const;
    bool valida(const QString& regra);
    void abrePainel(QGroupBox* p);
    void fechaPaineis();
    void preencheContas(QComboBox* cb) const;

    void novo();
    int abreLancamento(int id, int codCaixa, const QString& nome);   // the movement written or changed
    void abreDescontoDup(const LinhaLivro& l, bool edicao);
    bool deQuitacao(const LinhaLivro& l);   // refused: it came from a settlement
    void altera();
    void exclui();
    void status(const QPoint& onde);
    void compensa();
    void confirmaCompensacao();
    void descompensa(const QString& letra);
    void deposita();
    void confirmaDeposito();
    void descontaCheques();
    void confirmaDesconto();
    void simulaDesconto();
    void paga();
    void confirmaPagamento();
    void todasContas();   // the payment's plan list with every active account
    void transfere();
    void confirmaTransferencia();
    void historico();
    void saldo();
    void confere();
    void cheque();
    void rateio();
    void agrupa();
    void localiza();
    void criaImpressao(QVBoxLayout* raiz);
    void abreImpressao();
    void imprimeCaixa();
    void comprovante();
    void adiantamento();

    bool m_preparada = false;
    bool m_modoGrupo = false;
    MarcasEstado m_marcas;
    QList<Conta> m_contas;
    class Modelo;         // the grid's rows, formatted as they are drawn
    Modelo* m_modelo = nullptr;
    // The book's statement while its rows are still being read: the first page is shown at once,
    // the rest joins it a packet at a time while the window stays in use.
    std::unique_ptr<QSqlQuery> m_leitura;
    int m_leituraAtual = 0;   // counts the readings: a packet due for an older one is dropped
    bool leLinhas(int quantas, int ate = 0);   // false once every row was read
    void continuaLeitura(int leitura);
    QList<int> m_ids;     // the grid's rows' movements
    QList<int> m_transferidoDe;   // per row: the account a transferred-away row stands in, else 0
    QList<Currency> m_valores;
};
