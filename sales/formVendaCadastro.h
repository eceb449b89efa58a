#pragma once
// The sale note window ("Pré-Venda"): a sale note or quote is written, shown and deleted here.
// It opens on a note id (0 starts a new note at once) or, in single-note mode, on the one note a
// caller names; it edits the movement of dmENS through NotaVenda. Keyboard first: the kind, the
// customer, then the goods lines typed by code or description, quantity and price, Enter from box
// to box; Alt+S saves, Esc leaves a line or the window.

#include "framework/formPadraoCad.h"
#include "sales/CreditoVenda.h"
#include "sales/DescontoVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/NotaVenda.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <functional>
#include <optional>

class DBEdit;
class DBGrid;
class DBMemo;
class DBLookupComboBox;
class QLabel;
class QMenu;
class QAction;
class QLineEdit;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QVBoxLayout;
class QStackedWidget;
class QRadioButton;
class QCheckBox;
class QTabBar;
class QTabWidget;
class QSpinBox;
class TgbParcelasNota;
class TpnProdutos;
class TpnCabecalhoNota;
class TpnTotaisNota;
class TpnDadosAdicionaisNota;
class TpcServicoNota;
class TgbItensNota;
class FaturamentoJanelaVenda;
class ImpressaoJanelaVenda;
class CaixasCadastroNota;
class BuscaPlacaNota;
class CaixasEventoNota;
struct PlanoParcelas;
class QKeyEvent;
class QTabWidget;

// The ORDER BY lines of the note's line list and grouped list, chosen by the parameters: the code
// shown (VE_CODIGO_PREFERIDO), the preferred order (VE_ORDEM_PREFERIDA), prefixed standard codes
// (ES_PREFIXO_SUFIXO), a consignment business and notes asked for quotes (VE_PEDE_ORCTO); a later
// rule replaces an earlier one.
struct OrdemItens {
    QString linhas;
    QString agrupado;
};
OrdemItens OrdemItensNota(int codigoPreferido, int ordemPreferida, bool prefixoSufixo, bool consignada, bool pedeOrcto);

class TformVendaCadastro : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformVendaCadastro(QWidget* owner = nullptr, ModoNota modo = ModoNota::Venda);
    ~TformVendaCadastro() override;

    // Set by the caller before showing: the note to open (0 = a new note).
    int IdMovimentoInicial = 0;
    // Single-note mode: only that note, no menu bar (set by callers through dmENS->dspMovimentoSaidaTag < 0).
    bool notaUnica() const { return m_notaUnica; }
    NotaVenda& nota() { return m_nota; }
    // View mode (single-note mode), as the billing queue opens a queued sale: the note shown with
    // only "Faturar" (not while the collection lot holds the billing back) and "Fechar"; shown
    // modally. True when it was left through "Faturar".
    bool VisualizaParaFaturamento();
    // "Faturar", "Ativar", "Desconto", the instalments and the payment condition box.
    FaturamentoJanelaVenda* faturamento = nullptr;

    // Header: kind, number, staff, customer and payment.
    TpnCabecalhoNota* pnCabecalho = nullptr;
    // Pages beside the main one (header and goods) and the additional data: parts and services,
    // consumption material, measurements, costs and the vehicle check list.
    QWidget* tsPrincipal;
    QWidget* tsDadosAdicionais;
    QWidget* tsServicos;
    QWidget* tsConsumo;
    QWidget* tsMedicao;
    QWidget* tsCustos;
    QWidget* tsCheckList;
    // The goods lines, and the entry panel of a line at their foot.
    TgbItensNota* gbItens = nullptr;
    // The entry panel of a goods line.
    TpnProdutos* pnLinha = nullptr;
    // Totals.
    TpnTotaisNota* pnTotais = nullptr;
    QWidget* pnFaturamento;
    QPushButton* btnFaturar;
    QPushButton* btnAtivar;
    QPushButton* btnDesconto;
    QPushButton* sbParcelas;
    QPushButton* btnAuditoria;            // "Au&ditoria do Cancelamento" of a deleted note
    QPushButton* btnImprimir;
    QPushButton* btnRequisicao;           // "&Requisição" (GE_TRABALHA_REQ): the note's requisitions
    QPushButton* btnIncPecas;             // hidden: the rights of taking parts in and giving them back (VE_SEP_DEV_INC)
    QPushButton* btnDevPecas;
    QPushButton* btnEncerrar;             // the completion of a service order (VE_BOTAO_ENCERRAR: of any note)
    QLabel* lblHintParcelas;              // the hint of the instalment buttons under the mouse (page 2)
    QLabel* lblResponsavelDesconto;       // VE_EXIBIR_DESCONTO: who authorised the note's discount
    DBLookupComboBox* dblResponsavelDesconto;
    // "Imprimir", with its boxes over the window (a quote's validity, a settlement's start date).
    ImpressaoJanelaVenda* impressao = nullptr;
    // Pages "&1- Principal" and "&2 - Dados Adicionais" (the note's additional data, its
    // instalments, credit release, consignment figures and delivery address).
    QTabWidget* pageControl1;
    TpnDadosAdicionaisNota* pnDadosAdicionais = nullptr;
    TgbParcelasNota* gbParcelas;          // the invoiced note's instalments

    // Service orders: the notebook of the vehicle or the equipment on the main page, and the plate
    // search panel shown on leaving the kind "ORDEM DE SERVIÇO" (VE_OS_PLACA).
    TpcServicoNota* pcServico = nullptr;
    BuscaPlacaNota* m_buscaPlaca = nullptr;
    // "M" while the goods lines are shown, "S" on the consumption page (which lines the grid shows
    // and which kind a new line gets).
    QString TipoItemPagina = QStringLiteral("M");

    // The event of a photography business and the buyer's name of a stored note.
    CaixasEventoNota* m_caixasEvento = nullptr;

    // Values exchanged with the note's dialogs, and what the last customer credit check left.
    OpcoesVenda Opcoes;
    EstadoCredito Credito;

    void btnEncerrarClick();
    void btnRequisicaoClick();

    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;

    // What the line panels ask of the window: the note in edit, the lists read again (after a new
    // line, that line added to them), the header's totals and the buttons shown again.
    bool editando() const;
    bool linhaAberta() const;
    void AbreItensNota();
    void AcrescentaItemNota(int idItem);
    void MostraCabecalho();
    void AtualizaBotoesNota();

    // A write of another area on the stored note being edited (its services): the header's changes
    // stored with its totals first, then the write, then the note read again and left in edit.
    void EscreveNaNota(const std::function<void()>& escreve);

    // What the panels ask of the window beyond the note: the note read again and shown; whether
    // the window has started (it is on screen).
    void CarregaNota(int id);
    bool iniciada() const { return m_iniciada; }
    // A box takes the window over until it is confirmed or cancelled: the window's buttons wait.
    void mostraCaixa(QGroupBox* caixa, QWidget* foco);
    void escondeCaixa(QGroupBox* caixa);
    // The lookup boxes' keys and registers; the panels add their boxes.
    CaixasCadastroNota* caixasCadastro = nullptr;
    // The base window's handling of an event (its keys and key memory), for a panel's own keys.
    bool filtroBase(QObject* alvo, QEvent* e) { return TformPadraoCad::eventFilter(alvo, e); }
    // The profile's right on a button of the window (its hint), asked as the button is pressed;
    // who answered is kept for the note's audit.
    bool direitoBotao(QPushButton* b);

signals:
    // The note on screen changed (loaded, started, saved): its id, 0 for a new one not stored yet.
    void notaMostrada(int idMovimento);
    // The user put the note in new or edit ("Novo", "Alterar"); the stores and re-edits the window
    // makes on its own do not count.
    void edicaoIniciada();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    bool teclaDaJanela(QObject* alvo, QKeyEvent* k);

private:
    void inicia();
    // A stored note's command installed by another area (shown, not edited, no line open); the
    // note is read again afterwards.
    void executaNaNota(const AcaoNotaVenda& acao);
    void montaPaginas();
    void MostraCliente();
    void clienteDigitado();
    void tipoEntrou();
    bool tipoSaiu();
    void ConfiguraTelaNota();
    // The window's parts, built once by the constructor.
    void montaItens(QVBoxLayout* raiz);
    void montaTotais(QVBoxLayout* raiz);
    void montaComandos();
    void conectaSinais();
    void pageControl1Change(int pagina);
    void FocaPaginaAtiva();
    void VendaPerdida1Click();
    void MarcaCamposNaoExigidos();
    void descontoEntrou(QLineEdit* caixa);
    void LimpaAvisosCredito();
    void descontoPercentualSaiu();
    void descontoValorSaiu();
    void acrescimoSaiu();
    void atualizaCaption();
    void precoSaiu();
    void sbUsuarioClick(DBLookupComboBox* caixa);
    void sbCliforClick();
    void sbRuaClick();
    void registraCaixasCodigo();
    void btnAuditoriaClick();
    void mostraUF();
    void aplicaParametros();
    void montaPaginasItens();
    void mostraNumerosVinculados();
    void aplicaDicasDoTipo();
    QSet<QString> m_botoesBloqueados;   // the hints whose right the profile has blocked (STATUS 1)
    QHash<QObject*, QLabel*> m_linhaDica;   // the grid buttons whose hint the page's hint line shows
    // The button stays enabled unless it is a right of the window (Tag 1) and the profile's right
    // on its hint is blocked (an empty hint is no right of its own).
    bool liberadoNoPerfil(QPushButton* b) const;
    void posicionaItens();
    void mostraTotais();
    QWidget* rotuloDe(QWidget* editor) const;

    NotaVenda m_nota;
    // The discount (percentage or value) when its box was entered, and the value box holding a
    // value derived from a new percentage, still to be confirmed there.
    double m_percentualAnterior = 0;   // what the discount boxes held when entered
    Currency m_descontoAnterior;
    bool m_descontoDerivado = false;
    bool m_notaUnica = false;
    bool m_iniciada = false;
    // Set once every widget of the window exists: until then the event filter leaves the events
    // to the base window (the widgets built first get events while the later ones are still unset).
    bool m_montada = false;
    DataSet* m_tipos = nullptr;
    int m_tipoAnterior = -1;              // the kind when the kind box was entered (-1: not inside it)
    DataSet* m_condicoes = nullptr;
    DataSet* m_usuarios = nullptr;
    // Pages beyond the second that the business's parameters show (they show on service notes only).
    QHash<QWidget*, bool> m_abasDoNegocio;
    void mostraAbasServico(bool servico);
    void sbLanctoClick();
    bool m_mudandoPagina = false;
    DataSet* m_marcas = nullptr;          // vehicle brands, with UT_MARCA_VEIC_VENDA
    DataSet* m_formas = nullptr;
    DataSet* m_taxas = nullptr;           // the price tables (EST_TAXA)
    int m_taxaAnterior = -1;    // the price table when its box was entered (-1 none kept)
    DataSet* m_bairros = nullptr;
    DataSet* m_cidades = nullptr;
    // What the buttons' refresh asks of the parameters, read when the window opens.
    struct ParametrosBotoes {
        bool recepcionista = false;      // VE_RECEPCIONISTA
        bool encerraNota = false;        // VE_BOTAO_ENCERRAR
        bool ativaEmitidaHoje = false;   // VE_ATIVAR_NO_DIA
        bool ativaFechadaHoje = false;   // VE_ATIVA_FECH_DIA
    } m_parametrosBotoes;
};
