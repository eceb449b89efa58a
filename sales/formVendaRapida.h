#pragma once
// "Orçamento Rápido": the counter screen. An operator identified by password keys products one
// entry line at a time (code, barcode, "3*<code>", the scale's weight for goods sold by weight);
// each confirmed line is stored with its movement at once. Outros Dados (payment plan, customer)
// comes up at the start of each movement; "Finalizar" (F8) splits the amount into a part paid now
// and the rest, and the closing numbers the sale and writes its receivables, procedures and
// release in one transaction; the print box opens the sale print form.

#include "sales/VendaRapida.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class PainelFechamentoRapida;
class PainelImpressaoRapida;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

// The mode question of the quick sale ("Informe o tipo de Lançamento:"): 1 sale, 2 conditional,
// 3 quote; 0 when the box was closed. Without quotes and conditionals, 1 without a question.
int PerguntaModoVendaRapida();

class TformVendaRapida : public QDialog {
    Q_OBJECT
public:
    explicit TformVendaRapida(QWidget* owner = nullptr);
    ~TformVendaRapida() override;

    // Set by the caller before showing.
    int ModoInicial = 1;
    int IdOperador = 0;
    QString TituloBase;
    int SemNovaVenda = 0;

    const VendaRapida* venda() const { return m_venda.get(); }
    bool FechamentoEmAndamento = false;

    // Outros Dados.
    QGroupBox* gbOutros;
    QComboBox* dblcbPlano;
    QLineEdit* eCli;
    QLabel* lEndereco;            // the customer's address    // The buyer, by VE_COMPRADOR_VRAPIDA: 1 a name, 2 an authorised dependant of the customer,
    // 3 the event (date, time, kind, text); 0 none.
    QStackedWidget* pcComprador;
    QLineEdit* edtComprador;
    QComboBox* dblDependente;
    QLineEdit *dbeDtEvento, *dbeHrEvento, *dbeEvento;
    QComboBox* dblTipoEvento;
    QComboBox* dblPreco;          // "Preço": the price table, shown with VE_TAXA_AVULSA
    QComboBox* dblVen;            // "Vendedor": shown with VE_VEND_VRAPIDA (active employees)
    QPushButton *btnConfirma, *btnCancela;
    // Entry line.
    QWidget* pnProdutos;
    QLineEdit *edtCodigo, *dbeProduto, *dbeQuant, *dbePV;
    QComboBox* dblGrade;          // the line's grade (GE_TRABALHA_GRADE, unless typed by name in the code)
    QComboBox* dblVendedor;       // the line's seller (VE_VEND_VRAPIDA), the note's seller at first
    QLabel* lMensagem;
    QTableWidget* dbgProdutos;
    QLabel* lTotal;
    // "Alterar ítem".
    QGroupBox* gbAltera;
    QLabel* lProdutoAltera;
    QLineEdit *dbeQtdeAltera, *dbePVAltera;
    QPushButton *btnConfirmaProd, *btnCancelaProd;
    QPushButton *btnOutros, *btnAlterar, *btnExcluir, *btnExcluirUltimo, *btnFinalizar, *btnCancelar, *btnSair;
    // Closing box.
    PainelFechamentoRapida* gbEntrega;
    // Print box.
    PainelImpressaoRapida* gbImprimir;

    void IniciaVenda();
    void btnConfirmaClick();
    void btnOutrosClick();
    void btnFinalizarClick();
    void btnConfirmaFechaClick();
    void btnCancelaFechaClick();
    void btnImprimirClick();
    void btnFecharImpClick();
    void btnAlterarClick();
    void btnConfirmaProdClick();
    void btnCancelaProdClick();
    void btnExcluirClick();
    void btnExcluirUltimoClick();
    void btnCancelarClick();
    void btnSairClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    // The window's boxes, top to bottom, then its signals and look-up lists (formVendaRapidaMonta.cpp).
    void montaOutros(QVBoxLayout* raiz);
    void montaProdutos(QVBoxLayout* raiz);
    void montaAltera(QVBoxLayout* raiz);
    void montaFechamento(QVBoxLayout* raiz);
    void montaImpressao(QVBoxLayout* raiz);
    void montaBarra(QVBoxLayout* raiz);
    void conectaSinais();
    void abreListas();
    // The event filter's parts: a field left or entered; the window's own keys (Ctrl+S, F2, F3, F8,
    // F9) and the main menu's on release; the keys of the entry line and of the change box (the
    // closing box answers its own). Each gives the filter's answer, or nothing when the key is not its own.
    void campoDeixado(QObject* alvo);
    bool campoEntrado(QObject* alvo);
    bool teclaDoMenu(QObject* alvo, QKeyEvent* k);
    std::optional<bool> teclaDaJanela(QObject* alvo, QKeyEvent* k);
    std::optional<bool> teclaDaEntrada(QObject* alvo, QKeyEvent* k);
    void LocalizaProduto();
    void dbeQuantEnter();
    void LancaItem();
    void LimpaEntrada();
    void MostraItens();
    void ExcluiItem(int idItem);
    int itemEscolhido(QPushButton* b);
    double pesoDaBalanca();
    static QString quantidade(double q, bool fracionado);
    void Caption(bool comCondicao);
    bool VerificaCreditoCliente();
    void dblcbPlanoExit();
    void dblPrecoExit();
    void dblcbPlano2Exit();
    void CadastroMercadoria();
    void AbreQuantidade();
    void eCliExit();
    void BuscaPorDescricao();
    bool preparaGrade(int idMercadoria, const QString& codigo);
    void FocaAposProduto();
    void sbCliforClick();
    void sbPlanoClick();
    void MostraCliente(int idCliFor);
    bool precoTravado() const;
    int clienteDoTexto(QString* nome = nullptr, int* categoria = nullptr, bool primeiroPorNome = true) const;
    void F8Fechamento();
    void FechaVenda();
    void proximaVenda();
    bool emAndamento();

    std::unique_ptr<VendaRapida> m_venda;
    int m_modo = 0;
    bool m_mostrada = false;
    ProdutoLinha m_produto;
    QString m_numero;
    Currency m_pago;
    int m_itemAltera = 0;
    bool m_pesoLido = false;   // the quantity came from the scale by "*" in the code field
    int m_condicaoImpressao = 0;   // the condition in force when the print box's condition was entered
    int m_idCliDependentes = 0;    // the customer whose dependants the buyer list holds
    QString m_descricaoNaEntrada;  // the description shown when the description field was entered
    int m_codGrade = 0;            // the grade the code named
    int m_idCliEscolhido = 0;      // the customer chosen in the search, while its name is shown
};
