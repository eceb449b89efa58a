#pragma once
// "Cadastro de Nota Fiscal": an outgoing note to a customer or an incoming note from a supplier is
// written, shown, changed and deleted here, through NotaFiscal over the datasets of its direction
// in dmENS. Five tabs: the header with the party, CFOP, kind, payment condition and the totals
// group " Cálculo do imposto "; the goods rows with their fiscal editor; the service rows with
// the ISS; the instalments; the linked coupons. "Im&primir" opens the transport window, from
// which the note's documents are issued.
//
// Opening protocol: create; SetTipoCliFor("C" or "F"); to open one given note set
// dmENS->dspMovimentoSaidaTag to minus its id; IdMovimento (0 starts a new note); setWindowTitle("*")
// for view only; show modally.

#include "fiscal/invoices/NotaFiscal.h"
#include "framework/formPadraoCad.h"

#include <QPointer>

class DBCheckBox;
class DBEdit;
class DBGrid;
class DBLookupComboBox;
class QGroupBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTimer;
class QPlainTextEdit;
class TgbParcelasNota;

class TformNotaFiscalCadastro : public TformPadraoCad {
    Q_OBJECT
public:
    explicit TformNotaFiscalCadastro(QWidget* owner = nullptr);
    ~TformNotaFiscalCadastro() override;

    // The open invoice window (the stock re-computation reads its goods rows; the issuing form
    // works in invoice mode while it is set).
    static TformNotaFiscalCadastro* aberta();

    void SetTipoCliFor(const QString& tipo);
    QString PegaTipoCliFor() const { return m_nota.tipoCliFor(); }
    int IdMovimento = 0;
    // A loan note: the data group caption "Dados do empréstimo".
    void DefineEmprestimo(bool emprestimo);
    NotaFiscal& nota() { return m_nota; }
    // The search list the window moves through with First, Prior, Next and Last (the list's
    // current row follows the note shown).
    void DefineListaNavegacao(DataSet* lista) { m_lista = lista; }
    // A note was saved, deleted, closed, re-opened or cancelled here: the search list is read again.
    bool NotaAlterada() const { return m_alterada; }
    void btnPrimeiroNotaClick();
    void btnAnteriorNotaClick();
    void btnProximoNotaClick();
    void btnUltimoNotaClick();

    QTabWidget* pcNota;
    // Header.
    QGroupBox* gbDados;
    QGroupBox* gbCidadeCTe;      // "Cidade Origem/Destino" of a CT-e
    DataSet* cdsCidadesCTe;
    DBLookupComboBox *dblCidadeOrigem, *dblCidadeDestino;
    QPushButton *btnConfirmaCidade, *btnCancelaCidade;
    QRadioButton* rbSaida;
    QRadioButton* rbEntrada;
    DBEdit* dbeNumero;
    DBEdit* dbeDataEmissao;
    DBEdit* dbeDataEntrada;
    DBEdit* dbSerie;
    DBLookupComboBox* dblMod;
    DBEdit* dbeDtCadastro;
    DBEdit* dbeDtFecha;
    QLabel* lblCli;
    QLineEdit* eCli;
    QPushButton* btnCadCliFor;
    QPushButton* btnBusca;       // customers or suppliers in the party box
    QLabel* lNV;                 // the service orders the note bills
    QLabel* lblEndereco;
    QLabel* dbeEstado;
    QLabel* lblCpfCnpj;
    DBLookupComboBox* dblkcbCFOP;
    QLabel* dbeNaturezaOP;
    DBLookupComboBox* dblTipoLan;
    DBLookupComboBox* dblcbPlano;
    DBEdit* dbeFatura;
    QGroupBox* dbrgCustos;
    QRadioButton* rbCustosSim;
    QRadioButton* rbCustosNao;
    QGroupBox* rgFrete;
    QRadioButton* rbFreteEmitente;
    QRadioButton* rbFreteDestinatario;
    DBEdit *dbeBaseICMS, *dbeValorICMS, *dbeBaseST, *dbeValorST, *dbeSTFora, *dbeTotalProdutos, *dbeFrete, *dbeSeguro, *dbeOutras,
        *dbeIPI, *dbeTotalNota, *dbeFreteFora, *dbeDesconto, *dbeValorServico;
    QLabel* lConferencia;
    QWidget* pnComprador;        // with ES_NF_COMPLEMENTO
    DBEdit* dbeComprador;
    QPushButton* btnImprimir;
    QPushButton* btnEncerrar;   // "Encerrar &Nota"
    QPushButton* btnAtivar;     // "Ativar"
    QPushButton* btnAltParcial; // "Altera Parcial"
    QPushButton* btnCancelarNF; // "Cancelar N&F"
    QPushButton* btnEspelho;    // "Espel&ho"
    QPushButton* btnCentroCustoConta;   // "C.C&usto": the note's split before its instalments
    // Goods.
    DBGrid* dbgProdutos;
    QPushButton* sbGridInsereProd;
    QPushButton* sbGridAlteraProd;
    QPushButton* sbGridExcluiProd;
    QPushButton* sbSimulaCusto;
    QPushButton* sbEtiq;         // "Eti&q.": the note's goods into or out of the label batch
    void sbEtiqClick();
    // The goods popup's "Copiar ítens para área de transferência" and "Adicionar os ítens da área
    // de transferência": one note's rows added to another.
    void CopiaItensClick();
    void ColaItensClick();
    // The complement of a row's description (outgoing notes with GE_DESCRICAO_MERC_NF): the
    // button, its box and the label under the grid that shows the selected row's description.
    QPushButton* sbGridGrade;
    QGroupBox* gbAvulsa;
    QLineEdit* eDescricaoAvulsa;
    QPushButton *btnConfirmaAvulsa, *btnCancelaAvulsa;
    QLabel* lComplemento;
    void sbGridGradeClick();
    void btnConfirmaAvulsaClick();
    void AtualizaComplemento();
    int itemSelecionado() const;
    // The discount of one row (incoming notes): by percentage of its value.
    QPushButton* sbDesconto;
    QGroupBox* gbDesc;
    QLineEdit *eProdutoDesc, *ePrecoBrutoDesc, *ePercentualDesc, *eDescontoDesc;
    QPushButton *btnConfirmaDesc, *btnCancelaDesc;
    void sbDescontoClick();
    void percentualDescExit();
    void btnConfirmaDescClick();
    // A new sale price for the selected row's product (key "+" in the list).
    QGroupBox* gbNovoPreco;
    QLineEdit *eMarkupNovo, *ePrecoNovo;
    QPushButton *btnConfirmaPreco, *btnCancelaPreco;
    void novoPrecoClick();
    void btnConfirmaPrecoClick();
    void fechaNovoPreco();
    // The selected row's product in the product register (goods popup).
    void CadastroMercadoriaClick();
    QWidget* pnRodapeProd;
    QLabel* lIcmsItens;
    QLabel* lValorBruto;
    QWidget* pnProdutos;
    QLineEdit* edtCodigo;
    QLineEdit* dbeProduto3;
    QLineEdit* dbeNCM;
    DBEdit* dbeQtdeProduto;
    DBEdit* dbeValorProduto;
    DBLookupComboBox* dblkcbICMS;
    DBLookupComboBox* dblCFOP;
    DBLookupComboBox* dblCST;
    DBEdit* dbeBaseICMS2;
    DBEdit* dbePercentualIPI;
    DBEdit* dbeValorIPI;
    DBCheckBox* dbcCalcST;
    QWidget* pnST;
    DBEdit* DBEdit26;   // BASEST
    DBEdit* DBEdit23;   // ALIQUOTAST
    DBEdit* DBEdit24;   // VALORST
    QPushButton* btnSalvarProd;
    QPushButton* btnCancelarProd;
    QMenu* pmProdutos;           // the goods grid's popup
    // The partial change's goods popup ("Alterar CFOP/ICMS", "Cadastro da Mercadoria") and its
    // box "Alterar CFOP e Icms": the selected row's CST, aliquot, CFOP and ICMS base changed on a
    // note that stays closed.
    QMenu* pmParcial;
    QGroupBox* gbCFOP;
    QLineEdit* eProdutoCFOP;
    DBLookupComboBox *dblCST2, *dblICMS2, *dblCFOP2;
    DBEdit* dbeBaseICMS3;
    QPushButton *BitBtn1, *BitBtn2;
    void AlteraCfopIcmsClick();
    void BitBtn1Click();
    void BitBtn2Click();
    QGroupBox* gbFrete;          // " Mercadoria FRETE "
    QComboBox* cbCstFrete;
    QComboBox* cbAliquotaFrete;
    QComboBox* cbCfopFrete;
    QLineEdit* eBaseFrete;
    QLineEdit* eValorFrete;
    QPushButton* btnConfirmaFrete;
    QPushButton* btnCancelaFrete;
    // Fiscal coupons linked to the note (stored at once).
    DBGrid* dbgECF;
    QPushButton *sbGridInsereCF, *sbGridAlteraCF, *sbGridExcluiCF;
    QWidget* pnECF;
    QComboBox* dblECF;
    QLineEdit* eCOO;
    QPushButton *BitBtn4, *BitBtn3;   // "Confirmar", "Cancelar"
    void BitBtn4Click();
    void sbGridExcluiCFClick();
    // Capture of sale documents.
    QGroupBox* gbCapturar;
    QLineEdit* eNota;
    QPlainTextEdit* meCapturar;
    QPlainTextEdit* meID;
    QPushButton *btnAdicionarCaptura, *btnRemoverCaptura, *btnLimparCaptura, *btnCapturar, *btnCancelarCaptura;
    void btnAdicionarCapturaClick();
    void btnRemoverCapturaClick();
    void btnCapturarClick();
    // Services.
    DBGrid* dbgServicos;
    QWidget* pnRodapeServ;
    QPushButton* sbGridInsereServ;
    QPushButton* sbGridAlteraServ;
    QPushButton* sbGridExcluiServ;
    QWidget* pnServico;
    DBLookupComboBox* dblkcbServico;
    DBEdit* dbeValorServico2;
    DBEdit* dbeISS;
    DBEdit* dbeQte;
    QPushButton* btnSalvarServ;
    QPushButton* btnCancelarServ;
    DBEdit* dbeTotalServicos;
    DBEdit* dbeValorISS;
    // Instalments and coupons (read only here).
    TgbParcelasNota* gbParcelas;   // the note's instalments with the slip-lot buttons
    QLabel* lHistorico;
    QLabel* lVlNota;
    QMenu* pmParcelas;             // "Alterar Parcelas" while the note is changed
    // "Alterar, Incluir ou Excluir Parcelas desta Nota": creates them when there are none, else
    // opens the accounts register on them.
    void sbGridAlteraParcClick();
    // "Alterar Parcelas": the instalment editor, then the note stored.
    void MenuItem1Click();

    void btnNovoClick() override;
    void btnAlterarClick() override;
    void btnSalvarClick() override;
    void btnCancelarClick() override;
    void btnExcluirClick() override;
    // "Im&primir": the gate to issuing (closed note when asked, the sale-note print for software
    // houses, the stock of the goods), then the transport window.
    void btnImprimirClick();
    // "Espel&ho": the note's mirror on the dot-matrix printer, on screen or on a page printer.
    void btnEspelhoClick();
    void btnCentroCustoContaClick();
    // Closing: the note stored as closed, its stock brought up to date, the costs and prices of an
    // incoming note updated, its instalments kept, adjusted or created.
    void btnEncerrarClick();
    // Re-opening: the closing undone and the stock brought back.
    void btnAtivarClick();
    // "Cancelar NF": the note's kind becomes the cancelled fiscal note's, or back; stock follows.
    void btnCancelarNFClick();
    // "Altera Parcial": a few fields of any note changed without re-opening it.
    void btnAltParcialClick();
    void btnBuscaClick();
    void C1Click();              // "Informar Dados Frete"
    void btnConfirmaFreteClick();
    void abreContasDaNota(int idMovimento);
    void CarregaNota();
    void AtualizaBotoesNota();
    void somaimpostos();
    void TotalizaItens();

    // Goods editor.
    void sbGridInsereProdClick();
    void sbGridAlteraProdClick();
    void sbGridExcluiProdClick();
    void btnSalvarProdClick();
    void btnCancelarProdClick();
    void SimulaCustoClick();
    // Services editor.
    void sbGridInsereServClick();
    void sbGridAlteraServClick();
    void sbGridExcluiServClick();
    void btnSalvarServClick();
    void btnCancelarServClick();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    void inicia();
    void ligaDirecao();
    void mostraCabecalho();
    void abreItens();
    void abreServicos();
    void CarregaCliFor();
    bool eCliExit();
    void btnCadCliForClick();
    void filtraCfop(DataSet* lista, bool filtra);
    void numeroExit();
    void serieExit();
    bool direito(QPushButton* b);
    bool somenteVisualizar() const { return m_visualizar; }
    void itemEntrou(QObject* alvo);
    void itemSaiu(QObject* alvo);
    bool codigoSaiu();
    bool descricaoSaiu();
    void fechaEditorItem();
    void atualizaPainelSt();
    void fechaEditorServico();
    // The stock of the note's products brought up to date ("Baixar Estoque") and the product search refreshed.
    void ReprocessaEstoqueNota();
    // Instalments on closing: kept (and adjusted to the total) or made again, or created when none.
    void parcelasNoEncerramento(int funcionarioBaixa);
    void criaParcelas(int funcionarioBaixa);

    void navega(const std::function<void(DataSet&)>& mover);
    bool emTransacao(int id, const std::function<bool()>& trabalho);
    QList<QWidget*> camposParciais() const;
    bool liberaEstoque();
    bool ofereceCaptura();
    bool ofereceAreaTransferencia();
    void atualizaBotaoGrade();
    void lancamentosGrade(int idItem);
    void converteUsadas();
    void limpaCaptura();
    void capturaPelaJanela(const QString& numeroFila);
    void capturaDaFila();
    void notaServicosSeparada(const QList<int>& documentos);
    void mostraSelecao();
    void desfazCaptura();
    void gravaLinhasNovas(const std::function<void()>& preenche);
    void abreCupons();
    void editaCupom(bool novo);
    void fechaCupom();
    DataSet* cdsCupons = nullptr;
    std::pair<int, int> m_cupomEditado;   // the printer and COO of the link being changed (0: new)
    QList<NotaFiscal::DocumentoCaptura> m_selecao;
    QList<int> m_refaturar;
    QString m_tipoCaptura;
    void abreParcelas();
    void mostraHistoricoParcela();

    NotaFiscal m_nota;
    DataSet* m_lista = nullptr;
    bool m_alterada = false;
    bool m_iniciada = false;
    bool m_visualizar = false;
    bool m_umaNota = false;
    bool m_linhaAberta = false;
    bool m_servicoAberto = false;
    double m_qtAnterior = 0;
    int m_produtoAntes = 0;
    QString m_codigoLembrado;
    QString m_descricaoAoEntrar;
    QString m_cstAoEntrar;
    int m_stPadrao = 0;
    QString m_tipoBusca;         // "C" or "F": whom the party box looks up (empty: the direction's)
    DataSet* cdsListaCFOP = nullptr;
    DataSet* cdsListaCFOPItem = nullptr;
    DataSet* cdsModelo = nullptr;
    DataSet* cdsTipoNota = nullptr;
    DataSet* cdsCondicao = nullptr;
    DataSet* cdsAliquota = nullptr;
    DataSet* cdsCST = nullptr;
    DataSet* cdsServico = nullptr;
    DataSet* cdsItensNota = nullptr;      // the goods grid view
    DataSet* cdsServicosNota = nullptr;   // the services grid view
};
