#pragma once
// "Cadastro de Pedidos": one purchase order — its header, status, forecast of payables and, in
// the lower half, its items with their grades and received quantities. Opened by the order
// search on the list's current order or for a new one; works on the datasets of dmENT.

#include "framework/formPadraoCad.h"
#include "platform/core/Currency.h"

#include <QDate>

class DBEdit;
class DBGrid;
class DBLookupComboBox;
class DBMemo;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QTimer;

class TformPedidoCadastro : public TformPadraoCad {
    Q_OBJECT
public:
    // abreExistente 1: the search list's current order; 0: a new order.
    explicit TformPedidoCadastro(QWidget* owner = nullptr, int abreExistente = 0);
    ~TformPedidoCadastro() override;

    int AbreExistente = 0;

    QTabWidget* pcPedido;
    QGroupBox* gbPedido;         // " Dados do Pedido "
    DBEdit *dbeCodigo, *dbeNumero, *dbeData, *dbePrevisao, *dbeFrete, *dbeDesconto, *dbeDespesa, *dbeVendedor,
        *dbeTransportadora, *dbeTotal, *dbeDtBaixa;
    QLineEdit* edtFornecedor;
    DBLookupComboBox *dblCondicao, *dblForma, *dblFrete, *dblFabricante;
    QPushButton *btnCadFornecedor, *btnCadForma, *btnCadCondicao, *btnCadFrete;
    QGroupBox* rgStatus;         // " Status do Pedido "
    QRadioButton *rbAberto, *rbFechado, *rbCancelado;
    DBMemo* dbmObservacao;
    DBGrid* dbgContas;
    QLabel *lblAbriu, *lblAutorizou;
    QPushButton *btnImprimir, *btnStatus, *btnParcelas;

    // --- items ---
    QGroupBox* gbItens;          // " Ítens do Pedido "
    DBGrid* dbgItens;
    QPushButton *sbGridInsereProd, *sbGridAlteraProd, *sbGridExcluiProd, *sbGridGrade, *sbGridBaixa, *sbGridTodas;
    QLabel* lblHint;
    QWidget* pnlItem;
    QStackedWidget* pgItem;      // product page / loose page
    QLabel* lblCodigo;
    QLineEdit *edtCodigo, *edtDescricao;
    QPushButton* btnBuscaProduto;
    DBEdit *dbeAvulso, *dbeQuantidade, *dbeValor, *dbeDescontoItem, *dbeIPI;
    QPushButton *btnSemCadastro, *btnSalvarProd, *btnCancelarProd;
    QWidget* pnlAtendida;        // "Quantidade Atendida"
    QLabel *lblMercadoriaAtendida, *lblQuantidadeAtendida;
    DBEdit* dbeAtendida;
    QPushButton *btnConfirmaAtendida, *btnCancelaAtendida;

    void FormShow() override;
    void CarregaPedido(int codPedido = 0);   // 0: the search list's current order
    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void btnFecharClick() override;
    void btnStatusClick();
    void sbParcelasClick();
    void btnImprimirClick();

    void sbGridInsereProdClick();
    void sbGridAlteraProdClick();
    void sbGridExcluiProdClick();
    void btnSalvarProdClick();
    void btnCancelarProdClick();
    void sbSemCadastroClick();
    void sbGridGradeClick();
    void sbGridBaixaClick();
    void sbGridTodasClick();
    void btnBuscaProdutoClick();
    void btnConfirmaAtendidaClick();
    void btnCancelaAtendidaClick();
    void edtFornecedorExit();
    void edtDescricaoEnter();
    void edtDescricaoExit();

    // Set while the receipt window is open; afterwards the key of the order split off.
    bool Ocupado = false;
    int PedidoDesdobrado = 0;
    bool Gravado = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void ajustaEstado();
    void tiraInstantaneo();
    void mostraFornecedor();
    void focaProduto();
    bool localizaItem(int codItem);
    void recalculaEGrava();
    void garanteChave();
    void pesquisaCodigo();
    // Finds a product by code ("C") or description ("D"), letting the user pick among several.
    void escolheMercadoria(const QString& texto, const QString& modo, const QString& naoAchou, QWidget* seCancelar);
    void carregaProduto(int idMercadoria);
    void mostraCodigoItem();
    void fechaPainel();
    void abreGrade(int codItem, bool recebida);
    void recebe();
    int codPedido() const;

    Currency m_totalAnterior;
    int m_condicaoAnterior = 0;
    QDate m_previsaoAnterior;
    bool m_novo = false;
    QString m_textoFornecedor;
    bool m_buscaForcada = false;
    QString m_codigoInicial, m_descricaoInicial;
    bool m_codigoDeixado = false;
    int m_produtoInicial = 0;
    QTimer* m_timerDica = nullptr;
};
