#pragma once
// "Cadastro de Mercadorias": one product and everything nested under it, created, edited,
// repriced and deleted. Works on dmEST's product nest and moves along the product search list.

#include "framework/formPadraoCad.h"
#include "stock/RegrasPreco.h"

#include <functional>

class DBComboBox;
class DBEdit;
class DBGrid;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

class TformEstoqueMercadoria : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformEstoqueMercadoria(QWidget* parent = nullptr);
    ~TformEstoqueMercadoria() override;

    int MercadoriaInicial = 0;   // the product to open; 0 starts a new one
    // A new product filled from a supplier's XML item: its name, supplier and codes.
    bool InclusaoXML = false;
    struct ItemXML {
        QString nome, ncm, cest, ean, codigo;   // codigo: the supplier's own code of the item
        int idFornecedor = 0;
    } itemXML;

    QTabWidget* pgcPaginas = nullptr;
    DBEdit *dbeDescricao = nullptr, *dbeAplicacao = nullptr, *dbePrcVenda = nullptr, *dbePrcCusto = nullptr,
           *dbePrcMedio = nullptr, *dbeMarkup = nullptr, *dbeDesconto = nullptr, *dbeUnidadeFabricacao = nullptr;
    // Look-up boxes over the registers a product points to.
    DBComboBox *dblGrupo = nullptr, *dblSubGrupo = nullptr, *dblUnidade = nullptr, *dblFabricante = nullptr,
               *dblAliquota = nullptr, *dblCST = nullptr, *dblClas = nullptr;
    QPushButton *btnIncluiCodigo = nullptr, *btnAlteraCodigo = nullptr, *btnExcluiCodigo = nullptr;
    void btnIncluiCodigoClick();
    void btnAlteraCodigoClick();
    void btnExcluiCodigoClick();
    // The price rows' insert, change and delete buttons (keys I, A, E in the grid).
    QPushButton *btnIncluiPreco = nullptr, *btnAlteraPreco = nullptr, *btnExcluiPreco = nullptr;
    DBGrid *dbgCodigo = nullptr, *dbgPreco = nullptr, *dbgCotacao = nullptr, *dbgComponente = nullptr,
           *dbgProcedimento = nullptr;
    // Panels: repricing, promotional prices, price calculator, component and procedure entry, labels.
    QGroupBox *pnlRemarcar = nullptr, *pnlPromocional = nullptr, *pnlCalculo = nullptr, *pnlComponente = nullptr,
              *pnlProcedimento = nullptr, *pnlEtiqueta = nullptr;
    QDoubleSpinBox *edtPC = nullptr, *edtMarkupRemarcar = nullptr, *edtPV = nullptr;
    QDoubleSpinBox *edtPCCalculo = nullptr, *edtDescontoCalculo = nullptr, *edtPVCalculo = nullptr;
    QLineEdit* edtCodigoComponente = nullptr;
    QLineEdit* edtDescricaoComponente = nullptr;
    QDoubleSpinBox* edtQuantidadeComponente = nullptr;
    QComboBox* dblProcedimento = nullptr;
    QCheckBox* chkAgendarAutomatico = nullptr;
    QSpinBox* edtQuantidadeEtiqueta = nullptr;
    QLabel *lblMarkupCusto = nullptr, *lblMarkupMedio = nullptr, *lblCustoTotal = nullptr, *lblVendaTotal = nullptr;
    // The supplier (ID_CLIFOR) by name: leaving the edit with a changed name searches suppliers; F10
    // and the button beside it open the customer search.
    QLineEdit* edtFornecedor = nullptr;
    QPushButton* sbCadFornecedor = nullptr;
    void edtFornecedorExit();
    void sbCadFornecedorClick();
    // The pharmacy data (line of activity "FARMACIA"), shown in place of the price grid.
    QGroupBox* gbFarmacia = nullptr;
    QPushButton* btnRemarcar = nullptr;
    QPushButton* btnGrade = nullptr;   // balances by colour and size (with GE_TRABALHA_GRADE)
    QPushButton* btnFab = nullptr;     // production of the product (with ES_TRABALHA_FAB)
    QPushButton* btnAcerto = nullptr;  // "Acerto de Estoque"
    QPushButton* btnMovimento = nullptr;   // the product's stock card

    void FormShow() override;
    // Shows a product: the given id, else the search list's current row (or MercadoriaInicial).
    void MostraMercadoria(int id = 0);
    void btnNovoClick() override;
    void btnAlterarClick() override;
    // "Merc.Usada": a used copy of the search list's product (60 % of its price, half its cost,
    // its standard code followed by "U").
    void MercadoriaUsada();
    // The product stays in edit when the save was refused.
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    void dbePrcVendaExit();
    // Navigation moves the product search list and shows its product.
    void NavegaBusca(int passo);

    // The markup rule for the product being shown.
    RegraMarkup RegraMarkupAtual() const;

    // Repricing by cost and markup ("Remarcar Mercadoria" without ES_REMARCA_PROM). The two
    // panels' records mirror their spin boxes (doubles of at most 4 decimals); the prices are
    // taken from them as Currency and computed by the price rules.
    struct Remarcacao {
        double PC = 0;
        double PV = 0;
        double MARKUP = 0;
    } remarcacao;
    void btnRemarcarClick();
    void edtPCExit();      // also for PV
    void edtMarkupExit();
    bool btnSalvarRemarcacaoClick();
    // Promotional prices ("Remarcar Mercadoria" with ES_REMARCA_PROM): the product with its price rows.
    void btnConfirmarPromocionalClick();
    void btnFecharPromocionalClick();
    // Promotional-price calculator on the current price row.
    struct Calculadora {
        double PC = 0;
        double desconto = 0;
        double PV = 0;
    } calculadora;
    void sbCalculoClick();
    void edtDescontoCalculoExit();
    void edtPVCalculoExit();
    void btnSalvarCalculoClick();

    // Kits: components and their totals.
    void AtualizaTotaisComposicao(bool precoDigitado = false);
    // Leaving the component's description with no code: the component found by the description's
    // start (raw materials only for a manufactured product with ES_SO_MATPRIMA).
    void edtDescricaoComponenteExit();
    // Adds or changes a component (codComponente 0 = new); false with a message when refused.
    bool SalvaComponente(int idComponente, double quantidade, int codComponente = 0);
    void ExcluiComponente(int codComponente);

    // Service procedures of the product (codProcedimento of EST_TIPOPROCEDIMENTO); changing one
    // names the procedure type it had (tipoAnterior). False when nothing was stored.
    bool SalvaProcedimento(int codProcedimento, bool agendarAutomatico, int tipoAnterior = 0);
    void ExcluiProcedimento(int codProcedimento);
    // "Fabricar": only for products of the manufactured type; the production window registers
    // itself here.
    void btnFabClick();
    void btnGradeClick();
    // "Acerto de Estoque": the product balance in the adjustment window, or (with grades) the grade
    // balances typed in the grade entry window, each written as an adjustment line.
    void btnAcertoClick();
    void AcertoGrade(int id, int ajustador);
    // Without grades a product keeps one grade row, of the grade GE_GRADE_UNICA.
    void GradeUnica();
    static inline std::function<void(QWidget*)> AbreFabricacao;
    // After every save, the product goes to the outside front end; the front-end exchange installs
    // it. The product is already saved: a failure here is shown and changes nothing of it.
    static inline std::function<void(int idMercadoria)> ExportaFrenteLoja;

    // The label batch: quantity of labels of this product.
    void SalvaEtiqueta(int quantidade);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
    void reject() override;

private:
    DataSet::Evento m_afterOpenOriginal;
    static void formataPrecos(DataSet& ds);
    void montaPaineis();
    void carregaListas();
    // F6 (the search is already open) and Esc over a grid being edited.
    bool teclaPropria(QKeyEvent* e);
    // A detail grid with its I, A and E buttons below it.
    QWidget* caixaGrade(DBGrid* grade, const QString& nome, const QString& linha, QPushButton*& inclui, QPushButton*& altera,
                        QPushButton*& exclui);
    // Insert, change (focus on `coluna`) and delete of a detail grid's row while the product is edited.
    void incluiLinha(DBGrid* grade, const QString& coluna);
    void alteraLinha(DBGrid* grade, const QString& coluna);
    void excluiLinha(DBGrid* grade);
    QString colunaTipoPreco() const;
    bool temDireito(const QString& botao);
    void ajustaBotoes();
    void mostraCalculoMarkup();
    void reconstroiLocalizacao();
    bool geraCodigoGrupoSeq();
    bool validaCodigos();
    bool salva(bool pulaMarkup);
    void posicionaBusca(int id);
    void editaDeNovo();
    bool m_mostrado = false;
    int m_chaveNova = 0;          // key drawn by Novo, given back by a cancel before the first save
    bool m_inserido = false;
    int m_subgrupoInicial = 0;
    double m_custoInicial = 0;
    bool m_atualizaBusca = false;
    void mostraFornecedor();
    void iniciaFarmacia();
    bool m_farmacia = false;
    int m_componenteAchado = 0;   // the component loaded by its description
};
