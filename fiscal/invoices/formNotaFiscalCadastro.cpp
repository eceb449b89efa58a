/*
 * Builds the invoice window, shows one note at a time and carries the user's actions to the
 * NotaFiscal object, which holds the editable datasets and the business rules. The constructor
 * only makes widgets; the direction and loan flag are set next, and the first show binds the boxes
 * and queues the opening of a note or a new one. Grids read stored rows through their own queries,
 * while editing goes through the datasets of m_nota, so actions that write usually end with
 * Carrega, CarregaNota and AtualizaBotoesNota, in that order. Field rules run from the event
 * filter as focus enters or leaves a box. Closing, reopening, cancelling and capturing run inside
 * a transaction that is kept only on success.
 */
#include "fiscal/invoices/formNotaFiscalCadastro.h"

#include "fiscal/invoices/DialogosItemNota.h"
#include "fiscal/invoices/EspelhoNotaFiscal.h"
#include "fiscal/invoices/formNotaFiscalAlteraParcelas.h"
#include "fiscal/invoices/formNotaFiscalCapturar.h"
#include "stock/AreaTransferenciaMercadorias.h"
#include "framework/formRelVideo.h"
#include "platform/devices/DocumentoTexto.h"
#include "sales/formVendaImpVenda.h"
#include "fiscal/invoices/formNotaFiscalTransportadoraCad.h"
#include "sales/ParcelasNotaVenda.h"
#include "finance/formContaCadastro.h"
#include "finance/formContaInclui.h"
#include "framework/Acesso.h"
#include "framework/Grade.h"
#include "framework/GravacaoDados.h"
#include "framework/formCadGrid.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/data/ErroDados.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "finance/formContaCadastro.h"
#include "fiscal/issuing/PendentesNFe.h"
#include "framework/ServicosCliFor.h"
#include "sales/RegrasVenda.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "stock/formEstoqueMercadoria.h"
#include "stock/formEstoqueReprocessaSaldo.h"

#include <QAction>
#include <QFontDatabase>
#include <QIntValidator>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QFocusEvent>
#include <QMenu>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace NotaFiscalRegras;

namespace {

// Holds the one window that other code can reach through aberta(). It returns a reference, so the
// constructor and destructor assign it directly, and QPointer turns null by itself when the window
// is destroyed. A second window built while one is open takes its place here.
QPointer<TformNotaFiscalCadastro>& janelaAberta()
{
    static QPointer<TformNotaFiscalCadastro> j;
    return j;
}

Campo& f(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }
// Asks for the parameter at the moment of use; nothing is kept in the window, so two calls in one
// method are two readings.
bool ligado(const char* chave) { return PegaParametro(QLatin1String(chave)).Ligado(); }

// Push buttons of this window never take the focus, so pressing one does not make the box being
// typed in lose it, and that box's exit rules do not run. Handlers that store must therefore
// confirm pending text themselves, as btnSalvarProdClick does. With autoDefault off, Enter in a
// field does not press a button either.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto, const QString& dica = QString())
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

// The box is created without a field; ligaDirecao gives it one on the first show, once the
// direction is known. A width of 0 leaves the size to the layout.
DBEdit* dbedit(QWidget* dono, const char* nome, int largura = 0)
{
    auto* e = Nomeado(new DBEdit(dono), nome);
    if (largura > 0) e->setFixedWidth(largura);
    return e;
}

// The list is read once, here, and belongs to the owner object, which deletes it. Rows added to
// the table while the window is open do not show up in it.
DataSet* lista(QObject* dono, const QString& sql)
{
    auto* ds = new DataSet(dmSYS->SQLConn, sql, dono);
    ds->Open();
    return ds;
}

} // namespace

// --- construction -----------------------------------------------------------------------------------

TformNotaFiscalCadastro::TformNotaFiscalCadastro(QWidget* owner) : TformPadraoCad(owner)
{
    // Nothing here may depend on the direction of the note: m_nota still has its initial value,
    // and SetTipoCliFor replaces it before the first show. Labels, tabs, field bindings and
    // parameter-driven visibility are left to ligaDirecao for that reason.
    setObjectName(QStringLiteral("formNotaFiscalCadastro"));
    setWindowTitle(QStringLiteral("Cadastro de Nota Fiscal"));
    resize(980, 620);
    btnFechar->setVisible(false);
    // From here on aberta() finds this window, which the stock recomputation needs to reach the
    // goods rows.
    janelaAberta() = this;
    // The tag lives in the shared data module, not in this window, so it outlasts it; the
    // destructor puts it back to 0.
    dmENS->qryMovimentoSaidaTag = 98;

    // The same query is opened twice on purpose. filtraCfop narrows the header's list and the
    // goods rows' list at different moments, and with one shared dataset a filter set for one box
    // would empty or cut the choices of the other.
    cdsListaCFOP = lista(this, QStringLiteral("SELECT CODCFOP, CFOP, NATUREZA FROM ENS_CFOP ORDER BY CFOP"));
    cdsListaCFOPItem = lista(this, QStringLiteral("SELECT CODCFOP, CFOP, NATUREZA FROM ENS_CFOP ORDER BY CFOP"));
    cdsModelo = lista(this, QStringLiteral("SELECT CODMODELONF, NOME, IDENTIFICADOR FROM ENS_MODELONF ORDER BY NOME"));
    cdsTipoNota = lista(this, QStringLiteral("SELECT CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE FROM GER_TIPONOTA ORDER BY NOME"));
    cdsCondicao = lista(this, QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME, TIPO, ATIVO FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"));
    cdsAliquota = lista(this, QStringLiteral("SELECT CODALIQUOTA, NOME, ALIQUOTA, ABREVIACAO FROM EST_ALIQUOTA ORDER BY ABREVIACAO"));
    cdsCST = lista(this, QStringLiteral("SELECT CODCST, DESCRICAO FROM EST_CST ORDER BY CODCST"));
    cdsServico = lista(this, QStringLiteral("SELECT CODENSSERVICO, NOME, VALOR, ALIQUOTAISS, CODPREFEITURA FROM ENS_SERVICO ORDER BY NOME"));
    // Display list of the stored goods rows, separate from m_nota.itens(), which is the dataset
    // that gets edited; a change shows here once it is in the database. The left joins keep a row
    // whose product, rate or CFOP is missing. The ICMS value is worked out in the query: base
    // 200.00 at 18% gives 200 * 18 / 100 = 36.00, and 0 when base or rate is not positive. A row
    // without its own CST shows the product's.
    cdsItensNota = new DataSet(dmSYS->SQLConn,
                               QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA AS CODIGOMERCADORIA, M.DESCRICAO AS MERCADORIA, "
                                              "I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL, CF.CFOP, A.ABREVIACAO AS ICMABREVIACAO, "
                                              "COALESCE(I.CODCST, M.CODCST) AS CODCST, I.BASEICMS, "
                                              "CAST(CASE WHEN I.BASEICMS > 0 AND A.ALIQUOTA > 0 THEN I.BASEICMS * A.ALIQUOTA / 100 ELSE 0 END "
                                              "AS NUMERIC(10,4)) AS VALORICMS, I.VALORIPI, I.BASEST, I.VALORST, I.DESCONTO, "
                                              "M.PRECOCUSTO, M.PRECOVENDA, M.MARKUP AS MARKUP_MER, I.SIMULAPC, I.SIMULAPV, FB.NOME AS FABRICANTE "
                                              "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                              "LEFT JOIN EST_FABRICANTE FB ON FB.CODFABRICANTE = M.CODFABRICANTE "
                                              "LEFT JOIN EST_ALIQUOTA A ON A.CODALIQUOTA = I.CODALIQUOTA "
                                              "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP "
                                              "WHERE I.ID_MOVIMENTO = :ID AND I.TIPO = 'M' ORDER BY I.ID_ITENSMOVIMENTO"),
                               this);
    // The same arrangement for services: a read-only view of stored rows whose total is quantity
    // times value, so 3 at 12.50 shows 37.50. Editing goes through m_nota.servicos().
    cdsServicosNota = new DataSet(dmSYS->SQLConn,
                                  QStringLiteral("SELECT S.ID_SERVICOSOS, S.CODENSSERVICO, E.NOME, S.QUANTIDADE, S.VALOR, "
                                                 "CAST(S.QUANTIDADE * S.VALOR AS NUMERIC(15,2)) AS VALORTOTAL, S.ALIQUOTAISS, E.CODPREFEITURA "
                                                 "FROM ENS_SERVICOSOS S LEFT JOIN ENS_SERVICO E ON E.CODENSSERVICO = S.CODENSSERVICO "
                                                 "WHERE S.ID_MOVIMENTO = :ID ORDER BY S.ID_SERVICOSOS"),
                                  this);

    // pnlDados comes from the base form and must already have a QVBoxLayout; the cast yields null
    // for another kind of layout, and the next lines use the pointer without a test.
    auto* raiz = qobject_cast<QVBoxLayout*>(pnlDados->layout());
    pcNota = Nomeado(new QTabWidget(pnlDados), "pcNota");
    raiz->addWidget(pcNota, 1);

    // --- tab 1: header and totals ---
    auto* tab1 = new QWidget;
    auto* t1 = new QVBoxLayout(tab1);
    gbDados = Nomeado(new QGroupBox(QStringLiteral("Dados da Nota"), tab1), "gbDados");
    auto* g = new QGridLayout(gbDados);
    auto* tipo = Nomeado(new QGroupBox(gbDados), "dbrgTipoNota");
    auto* tl = new QHBoxLayout(tipo);
    rbSaida = Nomeado(new QRadioButton(QStringLiteral("Saída"), tipo), "rbSaida");
    rbEntrada = Nomeado(new QRadioButton(QStringLiteral("Entrada"), tipo), "rbEntrada");
    tl->addWidget(rbSaida);
    tl->addWidget(rbEntrada);
    // The direction is shown, not chosen: ligaDirecao checks the right button and the disabled
    // group keeps the user from changing it.
    tipo->setEnabled(false);
    dbeNumero = dbedit(gbDados, "dbeNumero", 100);
    dbeDataEmissao = dbedit(gbDados, "dbeDataEmissao", 100);
    dbeDataEntrada = dbedit(gbDados, "dbeDataEntrada", 100);
    dbSerie = dbedit(gbDados, "dbSerie", 50);
    dblMod = Nomeado(new DBLookupComboBox(gbDados), "dblMod");
    dblMod->setLista(cdsModelo, QStringLiteral("CODMODELONF"), QStringLiteral("NOME"));
    dbeDtCadastro = dbedit(gbDados, "dbeDtCadastro", 100);
    dbeDtFecha = dbedit(gbDados, "dbeDtFecha", 100);
    for (DBEdit* e : {dbeDtCadastro, dbeDtFecha}) {
        e->setReadOnly(true);
        SetTag(e, -1);
    }
    int c = 0;
    // Puts a label in column c and its box in the next one, then moves c past both, so the order
    // of the calls is the order on the screen. Starting at c = 2, the number takes columns 2 and
    // 3, the series 4 and 5, the model 6 and 7, and lNV lands on 8. c must be set again before a
    // new row is begun.
    auto par = [&](int linha, const QString& rotulo, QWidget* w, int colunas = 1) {
        auto* l = new QLabel(rotulo, gbDados);
        l->setBuddy(w);
        g->addWidget(l, linha, c);
        g->addWidget(w, linha, c + 1, 1, colunas);
        c += 1 + colunas;
    };
    g->addWidget(tipo, 0, 0, 1, 2);
    c = 2;
    par(0, QStringLiteral("Nº Nota"), dbeNumero);
    par(0, QStringLiteral("Série"), dbSerie);
    par(0, QStringLiteral("Modelo"), dblMod);
    lNV = Nomeado(new QLabel(gbDados), "lNV");
    g->addWidget(lNV, 0, c, 1, 2);
    c = 0;
    par(1, QStringLiteral("Dt.Emissão"), dbeDataEmissao);
    auto* lDtEntrada = new QLabel(QStringLiteral("Dt.Movimento"), gbDados);
    lDtEntrada->setObjectName(QStringLiteral("lblDtEntrada"));
    g->addWidget(lDtEntrada, 1, c);
    g->addWidget(dbeDataEntrada, 1, c + 1);
    c += 2;
    par(1, QStringLiteral("Dt.Cadastro"), dbeDtCadastro);
    par(1, QStringLiteral("Fechamento"), dbeDtFecha);
    lblCli = Nomeado(new QLabel(QStringLiteral("Destinatario / Remetente"), gbDados), "lblCli");
    eCli = Nomeado(new QLineEdit(gbDados), "eCli");
    btnCadCliFor = botao(gbDados, "btnCadCliFor", QStringLiteral("..."), QStringLiteral("Buscar (F10)"));
    g->addWidget(lblCli, 2, 0);
    g->addWidget(eCli, 2, 1, 1, 4);
    g->addWidget(btnCadCliFor, 2, 5);
    btnBusca = botao(gbDados, "btnBusca", QStringLiteral("Filtrar"), QStringLiteral("Filtrar Cliente ou Fornecedor"));
    g->addWidget(btnBusca, 2, 6);
    lblEndereco = Nomeado(new QLabel(gbDados), "lblEndereco");
    dbeEstado = Nomeado(new QLabel(gbDados), "dbeEstado");
    lblCpfCnpj = Nomeado(new QLabel(gbDados), "lblCpfCnpj");
    g->addWidget(lblEndereco, 3, 0, 1, 5);
    g->addWidget(new QLabel(QStringLiteral("UF"), gbDados), 3, 5);
    g->addWidget(dbeEstado, 3, 6);
    g->addWidget(new QLabel(QStringLiteral("CPF/CNPJ"), gbDados), 3, 7);
    g->addWidget(lblCpfCnpj, 3, 8);
    dblkcbCFOP = Nomeado(new DBLookupComboBox(gbDados), "dblkcbCFOP");
    dblkcbCFOP->setLista(cdsListaCFOP, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"));
    dbeNaturezaOP = Nomeado(new QLabel(gbDados), "dbeNaturezaOP");
    c = 0;
    par(4, QStringLiteral("CFOP"), dblkcbCFOP);
    g->addWidget(new QLabel(QStringLiteral("Natureza da Operação"), gbDados), 4, c);
    g->addWidget(dbeNaturezaOP, 4, c + 1, 1, 4);
    dblTipoLan = Nomeado(new DBLookupComboBox(gbDados), "dblTipoLan");
    dblTipoLan->setLista(cdsTipoNota, QStringLiteral("CODTIPONOTA"), QStringLiteral("NOME"));
    dblcbPlano = Nomeado(new DBLookupComboBox(gbDados), "dblcbPlano");
    dblcbPlano->setLista(cdsCondicao, QStringLiteral("CODCONDICAOPAGAMENTO"), QStringLiteral("NOME"));
    dbeFatura = dbedit(gbDados, "dbeFatura", 120);
    c = 0;
    par(5, QStringLiteral("Tipo de Lançamento"), dblTipoLan);
    par(5, QStringLiteral("Plano de Pagamento"), dblcbPlano);
    par(5, QStringLiteral("Nº Fatura"), dbeFatura);
    dbrgCustos = Nomeado(new QGroupBox(QStringLiteral("Atualizar todos os Custos?"), gbDados), "dbrgCustos");
    auto* cl = new QHBoxLayout(dbrgCustos);
    rbCustosSim = Nomeado(new QRadioButton(QStringLiteral("Sim"), dbrgCustos), "rbCustosSim");
    rbCustosNao = Nomeado(new QRadioButton(QStringLiteral("Não"), dbrgCustos), "rbCustosNao");
    cl->addWidget(rbCustosSim);
    cl->addWidget(rbCustosNao);
    rgFrete = Nomeado(new QGroupBox(QStringLiteral("Frete por Conta"), gbDados), "rgFrete");
    auto* fl = new QHBoxLayout(rgFrete);
    rbFreteEmitente = Nomeado(new QRadioButton(QStringLiteral("Emitente"), rgFrete), "rbFreteEmitente");
    rbFreteDestinatario = Nomeado(new QRadioButton(QStringLiteral("Destinatário"), rgFrete), "rbFreteDestinatario");
    fl->addWidget(rbFreteEmitente);
    fl->addWidget(rbFreteDestinatario);
    g->addWidget(dbrgCustos, 6, 0, 1, 4);
    g->addWidget(rgFrete, 6, 4, 1, 4);
    pnComprador = Nomeado(new QWidget(gbDados), "pnComprador");
    auto* cpl = new QHBoxLayout(pnComprador);
    cpl->setContentsMargins(0, 0, 0, 0);
    dbeComprador = dbedit(pnComprador, "dbeComprador", 200);
    auto* lComprador = new QLabel(QStringLiteral("Comprador:"), pnComprador);
    lComprador->setBuddy(dbeComprador);
    cpl->addWidget(lComprador);
    cpl->addWidget(dbeComprador);
    pnComprador->setVisible(false);
    g->addWidget(pnComprador, 6, 8, 1, 3);
    // A CT-e's cities of origin and destination, asked once its number is typed (read when asked).
    gbCidadeCTe = Nomeado(new QGroupBox(QStringLiteral("Cidade Origem/Destino"), gbDados), "gbCidadeCTe");
    auto* ccl = new QHBoxLayout(gbCidadeCTe);
    cdsCidadesCTe = new DataSet(dmSYS->SQLConn,
                                QStringLiteral("SELECT CODCIDADE, NOME || ' - ' || COALESCE(SIGLAESTADO, '') AS NOME FROM CLF_CIDADE "
                                               "ORDER BY NOME, SIGLAESTADO"),
                                this);
    dblCidadeOrigem = Nomeado(new DBLookupComboBox(gbCidadeCTe), "dblCidadeOrigem");
    dblCidadeDestino = Nomeado(new DBLookupComboBox(gbCidadeCTe), "dblCidadeDestino");
    for (auto [rotulo, caixa] : {std::pair{"Origem", dblCidadeOrigem}, std::pair{"Destino", dblCidadeDestino}}) {
        caixa->setLista(cdsCidadesCTe, QStringLiteral("CODCIDADE"), QStringLiteral("NOME"));
        auto* l = new QLabel(QLatin1String(rotulo), gbCidadeCTe);
        l->setBuddy(caixa);
        ccl->addWidget(l);
        ccl->addWidget(caixa, 1);
    }
    btnConfirmaCidade = botao(gbCidadeCTe, "btnConfirmaCidade", QStringLiteral("Confirmar Cidade"), QString());
    btnCancelaCidade = botao(gbCidadeCTe, "btnCancelaCidade", QStringLiteral("Cancelar"), QString());
    ccl->addWidget(btnConfirmaCidade);
    ccl->addWidget(btnCancelaCidade);
    // Confirm only hides the box: the two combos are bound to the note's fields, so the choice
    // needs no copying.
    connect(btnConfirmaCidade, &QPushButton::clicked, gbCidadeCTe, &QWidget::hide);
    connect(btnCancelaCidade, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The cities are emptied only while the note row is in edit, as a field of a row at
            // rest cannot be written; the box is hidden either way.
            DataSet& n = m_nota.nota();
            if (n.emEdicao()) {
                f(n, "CODCIDADEORIGEM").Clear();
                f(n, "CODCIDADEDESTINO").Clear();
            }
            gbCidadeCTe->hide();
        });
    });
    gbCidadeCTe->setVisible(false);
    g->addWidget(gbCidadeCTe, 7, 0, 1, 11);
    t1->addWidget(gbDados);

    auto* gbTotais = Nomeado(new QGroupBox(QStringLiteral(" Cálculo do imposto "), tab1), "gbTotais");
    auto* tg = new QGridLayout(gbTotais);
    struct Tot {
        DBEdit** e;
        const char* nome;
        const char* rotulo;
    };
    // The table holds the addresses of the member pointers, so the loop below both creates a box
    // and stores it in its member. An entry left out would leave that member without a widget,
    // although ligaDirecao and AtualizaBotoesNota use it.
    const Tot totais[] = {{&dbeBaseICMS, "dbeBaseICMS", "Base ICMS"},           {&dbeValorICMS, "dbeValorICMS", "Valor do ICMS"},
                          {&dbeBaseST, "dbeBaseST", "Base Subst.Trib."},       {&dbeValorST, "dbeValorST", "Valor ICMS ST"},
                          {&dbeSTFora, "dbeSTFora", "ICMS ST Fora NF"},        {&dbeTotalProdutos, "dbeTotalProdutos", "Total em Produtos"},
                          {&dbeFrete, "dbeFrete", "Valor do Frete"},           {&dbeSeguro, "dbeSeguro", "Seguro"},
                          {&dbeOutras, "dbeOutras", "Outras despesas"},        {&dbeIPI, "dbeIPI", "Total IPI"},
                          {&dbeTotalNota, "dbeTotalNota", "Total da Nota"},    {&dbeFreteFora, "dbeFreteFora", "Frete Fora NF"},
                          {&dbeDesconto, "dbeDesconto", "Desconto"},           {&dbeValorServico, "dbeValorServico", "Valor Serviço"}};
    // Five pairs to a line, with the label in an even grid row and its box in the row beneath.
    // Index 7 gives 7 / 5 = 1, so label row 2, box row 3, column 2. The fourteen entries end in
    // row 5, which is why the conference label can take row 6; a sixteenth entry would run into
    // it.
    int i = 0;
    for (const Tot& t : totais) {
        *t.e = dbedit(gbTotais, t.nome, 110);
        (*t.e)->setAlignment(Qt::AlignRight);
        auto* l = new QLabel(QString::fromUtf8(t.rotulo), gbTotais);
        l->setBuddy(*t.e);
        tg->addWidget(l, (i / 5) * 2, i % 5);
        tg->addWidget(*t.e, (i / 5) * 2 + 1, i % 5);
        ++i;
    }
    lConferencia = Nomeado(new QLabel(gbTotais), "lConferencia");
    tg->addWidget(lConferencia, 6, 0, 1, 5);
    t1->addWidget(gbTotais);
    t1->addStretch();
    pcNota->addTab(tab1, QStringLiteral("&1 - Nota Fiscal"));

    // --- tab 2: goods ---
    auto* tab2 = new QWidget;
    auto* t2 = new QVBoxLayout(tab2);
    auto* gbItens = Nomeado(new QGroupBox(QStringLiteral(" Ítens do Pedido "), tab2), "gbItens");
    auto* gl = new QVBoxLayout(gbItens);
    dbgProdutos = Nomeado(new DBGrid(gbItens), "dbgProdutos");
    dbgProdutos->setDataSet(cdsItensNota);
    dbgProdutos->modelo()->setSomenteLeitura(true);
    gl->addWidget(dbgProdutos, 1);
    pnRodapeProd = Nomeado(new QWidget(gbItens), "pnRodapeProd");
    auto* rl = new QHBoxLayout(pnRodapeProd);
    rl->setContentsMargins(0, 0, 0, 0);
    sbGridInsereProd = botao(pnRodapeProd, "sbGridInsereProd", QStringLiteral("Incluir (I)"), QStringLiteral("Inserir um Produto - Atalho: \"I\""));
    sbGridAlteraProd = botao(pnRodapeProd, "sbGridAlteraProd", QStringLiteral("Alterar (A)"), QStringLiteral("Alterar um Produto - Atalho: \"A\""));
    sbGridExcluiProd = botao(pnRodapeProd, "sbGridExcluiProd", QStringLiteral("Excluir (E)"), QStringLiteral("Excluir um Produto - Atalho: \"E\""));
    sbSimulaCusto = botao(pnRodapeProd, "sbSimulaCusto", QStringLiteral("Simular Preço de Custo/Venda"));
    sbGridGrade = botao(pnRodapeProd, "sbGridGrade", QStringLiteral("Complemento"), QStringLiteral("Complemento da Descrição"));
    sbDesconto = botao(pnRodapeProd, "sbDesconto", QStringLiteral("Desconto"), QStringLiteral("Dar desconto individual no Produto"));
    for (QPushButton* b : {sbGridInsereProd, sbGridAlteraProd, sbGridExcluiProd, sbSimulaCusto, sbGridGrade, sbDesconto}) rl->addWidget(b);
    // The label batch is reached from outside the editing footer.
    sbEtiq = botao(gbItens, "sbEtiq", QStringLiteral("Eti&q."));
    connect(sbEtiq, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbEtiqClick(); }); });
    rl->addStretch();
    lIcmsItens = Nomeado(new QLabel(pnRodapeProd), "lIcmsItens");
    lValorBruto = Nomeado(new QLabel(pnRodapeProd), "lValorBruto");
    rl->addWidget(lIcmsItens);
    rl->addWidget(lValorBruto);
    gl->addWidget(pnRodapeProd);
    lComplemento = Nomeado(new QLabel(gbItens), "lComplemento");
    gl->addWidget(lComplemento);
    gl->addWidget(sbEtiq, 0, Qt::AlignLeft);

    // The complement of the selected row's description.
    gbAvulsa = Nomeado(new QGroupBox(QStringLiteral("Complemento da Descrição"), gbItens), "gbAvulsa");
    auto* ga = new QHBoxLayout(gbAvulsa);
    eDescricaoAvulsa = Nomeado(new QLineEdit(gbAvulsa), "eDescricaoAvulsa");
    eDescricaoAvulsa->setMaxLength(50);
    btnConfirmaAvulsa = botao(gbAvulsa, "btnConfirmaAvulsa", QStringLiteral("&Confirmar"));
    btnCancelaAvulsa = botao(gbAvulsa, "btnCancelaAvulsa", QStringLiteral("&Cancelar"));
    ga->addWidget(eDescricaoAvulsa, 1);
    ga->addWidget(btnConfirmaAvulsa);
    ga->addWidget(btnCancelaAvulsa);
    gbAvulsa->setVisible(false);
    gl->addWidget(gbAvulsa);

    // A new sale price for the selected row's product.
    gbNovoPreco = Nomeado(new QGroupBox(QStringLiteral("Alterar preço de venda"), gbItens), "gbNovoPreco");
    auto* gp = new QHBoxLayout(gbNovoPreco);
    eMarkupNovo = Nomeado(new QLineEdit(gbNovoPreco), "eMarkupNovo");
    ePrecoNovo = Nomeado(new QLineEdit(gbNovoPreco), "ePrecoNovo");
    for (QLineEdit* e : {eMarkupNovo, ePrecoNovo}) e->setMaximumWidth(100);
    btnConfirmaPreco = botao(gbNovoPreco, "btnConfirmaPreco", QStringLiteral("Confirmar"));
    btnCancelaPreco = botao(gbNovoPreco, "btnCancelaPreco", QStringLiteral("Cancelar"));
    gp->addWidget(new QLabel(QStringLiteral("Markup"), gbNovoPreco));
    gp->addWidget(eMarkupNovo);
    gp->addWidget(new QLabel(QStringLiteral("Preço de Venda"), gbNovoPreco));
    gp->addWidget(ePrecoNovo);
    gp->addStretch();
    gp->addWidget(btnConfirmaPreco);
    gp->addWidget(btnCancelaPreco);
    gbNovoPreco->setVisible(false);
    gl->addWidget(gbNovoPreco);

    // The discount of the selected row.
    gbDesc = Nomeado(new QGroupBox(QStringLiteral("Desconto na Mercadoria"), gbItens), "gbDesc");
    auto* gd = new QHBoxLayout(gbDesc);
    eProdutoDesc = Nomeado(new QLineEdit(gbDesc), "eProdutoDesc");
    ePrecoBrutoDesc = Nomeado(new QLineEdit(gbDesc), "ePrecoBrutoDesc");
    ePercentualDesc = Nomeado(new QLineEdit(gbDesc), "ePercentualDesc");
    eDescontoDesc = Nomeado(new QLineEdit(gbDesc), "eDescontoDesc");
    for (QLineEdit* e : {eProdutoDesc, ePrecoBrutoDesc, eDescontoDesc}) e->setReadOnly(true);
    eProdutoDesc->setMinimumWidth(260);
    for (QLineEdit* e : {ePrecoBrutoDesc, ePercentualDesc, eDescontoDesc}) e->setMaximumWidth(90);
    btnConfirmaDesc = botao(gbDesc, "btnConfirmaDesc", QStringLiteral("&Confirmar"));
    btnCancelaDesc = botao(gbDesc, "btnCancelaDesc", QStringLiteral("&Cancelar"));
    gd->addWidget(eProdutoDesc, 2);
    gd->addWidget(new QLabel(QStringLiteral("Preço Bruto"), gbDesc));
    gd->addWidget(ePrecoBrutoDesc);
    gd->addWidget(new QLabel(QStringLiteral("Desconto %"), gbDesc));
    gd->addWidget(ePercentualDesc);
    gd->addWidget(new QLabel(QStringLiteral("Desconto R$"), gbDesc));
    gd->addWidget(eDescontoDesc);
    gd->addWidget(btnConfirmaDesc);
    gd->addWidget(btnCancelaDesc);
    gbDesc->setVisible(false);
    gl->addWidget(gbDesc);

    pnProdutos = Nomeado(new QWidget(gbItens), "pnProdutos");
    auto* pg = new QGridLayout(pnProdutos);
    pg->setContentsMargins(0, 0, 0, 0);
    edtCodigo = Nomeado(new QLineEdit(pnProdutos), "edtCodigo");
    edtCodigo->setFixedWidth(110);
    dbeProduto3 = Nomeado(new QLineEdit(pnProdutos), "dbeProduto3");
    dbeNCM = Nomeado(new QLineEdit(pnProdutos), "dbeNCM");
    dbeNCM->setFixedWidth(90);
    dbeQtdeProduto = dbedit(pnProdutos, "dbeQtdeProduto", 80);
    dbeValorProduto = dbedit(pnProdutos, "dbeValorProduto", 90);
    dblkcbICMS = Nomeado(new DBLookupComboBox(pnProdutos), "dblkcbICMS");
    dblkcbICMS->setLista(cdsAliquota, QStringLiteral("CODALIQUOTA"), QStringLiteral("ABREVIACAO"));
    dblCFOP = Nomeado(new DBLookupComboBox(pnProdutos), "dblCFOP");
    dblCFOP->setLista(cdsListaCFOPItem, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"));
    dblCST = Nomeado(new DBLookupComboBox(pnProdutos), "dblCST");
    dblCST->setLista(cdsCST, QStringLiteral("CODCST"), QStringLiteral("CODCST"));
    dbeBaseICMS2 = dbedit(pnProdutos, "dbeBaseICMS2", 90);
    dbePercentualIPI = dbedit(pnProdutos, "dbePercentualIPI", 60);
    dbeValorIPI = dbedit(pnProdutos, "dbeValorIPI", 80);
    dbcCalcST = Nomeado(new DBCheckBox(QStringLiteral("Usar cálculo Subst.Tributária na NFe"), pnProdutos), "dbcCalcST");
    // The values match the ST_NFE field, which atualizaPainelSt reads as an integer and compares
    // with 1.
    dbcCalcST->ValueChecked = QStringLiteral("1");
    dbcCalcST->ValueUnchecked = QStringLiteral("0");
    pnST = Nomeado(new QWidget(pnProdutos), "pnST");
    auto* sl = new QHBoxLayout(pnST);
    sl->setContentsMargins(0, 0, 0, 0);
    DBEdit26 = dbedit(pnST, "DBEdit26", 80);
    DBEdit23 = dbedit(pnST, "DBEdit23", 60);
    DBEdit24 = dbedit(pnST, "DBEdit24", 80);
    for (auto [t, e] : {std::pair{"Base ST", DBEdit26}, {"ST(%)", DBEdit23}, {"ICMS ST", DBEdit24}}) {
        auto* l = new QLabel(QLatin1String(t), pnST);
        l->setBuddy(e);
        sl->addWidget(l);
        sl->addWidget(e);
    }
    sl->addStretch();
    btnSalvarProd = botao(pnProdutos, "btnSalvarProd", QStringLiteral("Ok"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarProd = botao(pnProdutos, "btnCancelarProd", QStringLiteral("Canc."), QStringLiteral("Cancelar a inclusão ou alteração"));
    int col = 0;
    // Works like par above with its own counter: label, box, then col moves on by one plus the
    // columns spanned. It is reset to 0 before each new line of the panel.
    auto campo = [&](int linha, const QString& rotulo, QWidget* w, int colunas = 1) {
        auto* l = new QLabel(rotulo, pnProdutos);
        l->setBuddy(w);
        pg->addWidget(l, linha, col);
        pg->addWidget(w, linha, col + 1, 1, colunas);
        col += 1 + colunas;
    };
    campo(0, QStringLiteral("Código"), edtCodigo);
    campo(0, QStringLiteral("Produto"), dbeProduto3, 3);
    campo(0, QStringLiteral("NCM"), dbeNCM);
    col = 0;
    campo(1, QStringLiteral("Qtidade"), dbeQtdeProduto);
    campo(1, QStringLiteral("Valor"), dbeValorProduto);
    campo(1, QStringLiteral("ICMS"), dblkcbICMS);
    campo(1, QStringLiteral("CFOP"), dblCFOP);
    campo(1, QStringLiteral("CST"), dblCST);
    col = 0;
    campo(2, QStringLiteral("Base ICMS"), dbeBaseICMS2);
    campo(2, QStringLiteral("IPI %"), dbePercentualIPI);
    campo(2, QStringLiteral("Valor IPI"), dbeValorIPI);
    pg->addWidget(dbcCalcST, 2, col, 1, 3);
    pg->addWidget(pnST, 3, 0, 1, 8);
    pg->addWidget(btnSalvarProd, 3, 8);
    pg->addWidget(btnCancelarProd, 3, 9);
    pnProdutos->setVisible(false);
    gl->addWidget(pnProdutos);

    // The freight row of the note, from the goods popup.
    pmProdutos = Nomeado(new QMenu(dbgProdutos), "pmProdutos");
    // This must stay the first action of the menu: its handler is connected further down through
    // actions().constFirst(), not through a pointer of its own.
    Nomeado(pmProdutos->addAction(QStringLiteral("Informar Dados Frete")), "C1");
    connect(Nomeado(pmProdutos->addAction(QStringLiteral("Copiar ítens para área de transferência")), "CopiarItens"), &QAction::triggered, this,
            [this] { ExecutaAcao([this] { CopiaItensClick(); }); });
    connect(Nomeado(pmProdutos->addAction(QStringLiteral("Adicionar os ítens da área de transferência")), "ColarItens"), &QAction::triggered,
            this, [this] { ExecutaAcao([this] { ColaItensClick(); }); });
    connect(Nomeado(pmProdutos->addAction(QStringLiteral("Cadastro Mercadoria")), "CadMer"), &QAction::triggered, this,
            [this] { ExecutaAcao([this] { CadastroMercadoriaClick(); }); });
    // Without this policy the grid does not emit customContextMenuRequested, and neither of the
    // two menus would open. Which one opens is decided at that moment by whether the note is in a
    // partial change.
    dbgProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    pmParcial = Nomeado(new QMenu(dbgProdutos), "pmParcial");
    connect(Nomeado(pmParcial->addAction(QStringLiteral("Alterar CFOP/ICMS")), "AlterarCFOPICMS"), &QAction::triggered, this,
            [this] { ExecutaAcao([this] { AlteraCfopIcmsClick(); }); });
    connect(Nomeado(pmParcial->addAction(QStringLiteral("Cadastro da Mercadoria")), "CadastrodaMercadoria"), &QAction::triggered, this,
            [this] { ExecutaAcao([this] { CadastroMercadoriaClick(); }); });
    // A second, smaller editor for the goods rows, used by the partial change. Its boxes are bound
    // to the same fields of m_nota.itens() as those of pnProdutos, so the entry and exit rules
    // treat the two sets alike; AlteraCfopIcmsClick refuses to open it while the other is in use.
    gbCFOP = Nomeado(new QGroupBox(QStringLiteral("Alterar CFOP e Icms"), gbItens), "gbCFOP");
    {
        auto* cl = new QHBoxLayout(gbCFOP);
        eProdutoCFOP = Nomeado(new QLineEdit(gbCFOP), "eProdutoCFOP");
        eProdutoCFOP->setReadOnly(true);
        eProdutoCFOP->setMinimumWidth(260);
        dblCST2 = Nomeado(new DBLookupComboBox(gbCFOP), "dblCST2");
        dblCST2->setLista(cdsCST, QStringLiteral("CODCST"), QStringLiteral("CODCST"));
        dblICMS2 = Nomeado(new DBLookupComboBox(gbCFOP), "dblICMS2");
        dblICMS2->setLista(cdsAliquota, QStringLiteral("CODALIQUOTA"), QStringLiteral("ABREVIACAO"));
        dblCFOP2 = Nomeado(new DBLookupComboBox(gbCFOP), "dblCFOP2");
        dblCFOP2->setLista(cdsListaCFOPItem, QStringLiteral("CODCFOP"), QStringLiteral("CFOP"));
        dbeBaseICMS3 = dbedit(gbCFOP, "dbeBaseICMS3", 90);
        BitBtn1 = botao(gbCFOP, "BitBtn1", QStringLiteral("&Confirmar"));
        BitBtn2 = botao(gbCFOP, "BitBtn2", QStringLiteral("&Cancelar"));
        cl->addWidget(eProdutoCFOP, 2);
        for (auto [t, w] : {std::pair<const char*, QWidget*>{"CST", dblCST2}, {"ICMS", dblICMS2}, {"CFOP", dblCFOP2}, {"Base ICMS", dbeBaseICMS3}}) {
            auto* l = new QLabel(QString::fromUtf8(t), gbCFOP);
            l->setBuddy(w);
            cl->addWidget(l);
            cl->addWidget(w);
        }
        cl->addWidget(BitBtn1);
        cl->addWidget(BitBtn2);
        gbCFOP->setVisible(false);
        gl->addWidget(gbCFOP);
    }
    gbFrete = Nomeado(new QGroupBox(QStringLiteral(" Mercadoria FRETE "), gbItens), "gbFrete");
    auto* fg = new QGridLayout(gbFrete);
    cbCstFrete = Nomeado(new QComboBox(gbFrete), "cbCstFrete");
    cbAliquotaFrete = Nomeado(new QComboBox(gbFrete), "cbAliquotaFrete");
    cbCfopFrete = Nomeado(new QComboBox(gbFrete), "cbCfopFrete");
    eBaseFrete = Nomeado(new QLineEdit(gbFrete), "eBaseFrete");
    eValorFrete = Nomeado(new QLineEdit(gbFrete), "eValorFrete");
    for (QLineEdit* e : {eBaseFrete, eValorFrete}) {
        e->setFixedWidth(90);
        e->setAlignment(Qt::AlignRight);
    }
    btnConfirmaFrete = botao(gbFrete, "btnConfirmaFrete", QStringLiteral("Confirmar"));
    btnCancelaFrete = botao(gbFrete, "btnCancelaFrete", QStringLiteral("Cancelar"));
    fg->addWidget(new QLabel(QStringLiteral("Produto"), gbFrete), 0, 0);
    fg->addWidget(Nomeado(new QLabel(QStringLiteral("FRETE"), gbFrete), "lProdutoFrete"), 0, 1);
    // The counter advances after the label is placed, so the box goes back one column to sit under
    // its own label. After five pairs it stands at 5, where the confirm button goes, and cancel
    // takes 6.
    int cf = 0;
    for (auto [t, w] : {std::pair<const char*, QWidget*>{"CST", cbCstFrete}, {"ICMS", cbAliquotaFrete}, {"CFOP", cbCfopFrete},
                        {"Base", eBaseFrete}, {"Valor", eValorFrete}}) {
        auto* l = new QLabel(QString::fromUtf8(t), gbFrete);
        l->setBuddy(w);
        fg->addWidget(l, 1, cf++);
        fg->addWidget(w, 2, cf - 1);
    }
    fg->addWidget(btnConfirmaFrete, 2, cf++);
    fg->addWidget(btnCancelaFrete, 2, cf);
    gbFrete->setVisible(false);
    gl->addWidget(gbFrete);

    // "Capturar Mercadorias": sale documents chosen by number, their goods brought into the note.
    gbCapturar = Nomeado(new QGroupBox(QStringLiteral("Capturar Mercadorias"), gbItens), "gbCapturar");
    gbCapturar->setMinimumWidth(650);
    auto* gc = new QGridLayout(gbCapturar);
    eNota = Nomeado(new QLineEdit(gbCapturar), "eNota");
    eNota->setFixedWidth(120);
    meCapturar = Nomeado(new QPlainTextEdit(gbCapturar), "meCapturar");
    meCapturar->setReadOnly(true);
    meCapturar->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meID = Nomeado(new QPlainTextEdit(gbCapturar), "meID");
    // The second text box is never shown; it only receives the ids that go with the visible lines.
    // The capture itself works from m_selecao, not from this text.
    meID->setVisible(false);
    btnAdicionarCaptura = botao(gbCapturar, "btnAdicionarCaptura", QStringLiteral("&Adicionar"));
    btnRemoverCaptura = botao(gbCapturar, "btnRemoverCaptura", QStringLiteral("&Remover"));
    btnLimparCaptura = botao(gbCapturar, "btnLimparCaptura", QStringLiteral("&Limpar Seleção"));
    btnCapturar = botao(gbCapturar, "btnCapturar", QStringLiteral("&Capturar Mercadorias"));
    btnCancelarCaptura = botao(gbCapturar, "btnCancelarCaptura", QStringLiteral("&Cancelar"));
    auto* lNota = new QLabel(QStringLiteral("Nº Nota:"), gbCapturar);
    lNota->setBuddy(eNota);
    gc->addWidget(lNota, 0, 0);
    gc->addWidget(eNota, 0, 1);
    gc->addWidget(btnAdicionarCaptura, 0, 2);
    gc->addWidget(btnRemoverCaptura, 0, 3);
    gc->addWidget(btnLimparCaptura, 0, 4);
    gc->addWidget(meCapturar, 1, 0, 1, 6);
    gc->addWidget(btnCapturar, 2, 4);
    gc->addWidget(btnCancelarCaptura, 2, 5);
    gbCapturar->setVisible(false);
    gl->addWidget(gbCapturar);
    connect(btnAdicionarCaptura, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAdicionarCapturaClick(); }); });
    connect(btnRemoverCaptura, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRemoverCapturaClick(); }); });
    connect(btnLimparCaptura, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { limpaCaptura(); }); });
    connect(btnCapturar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCapturarClick(); }); });
    // Cancelling only hides the box and leaves the selection as it was; ofereceCaptura empties it
    // before showing the box again.
    connect(btnCancelarCaptura, &QPushButton::clicked, this, [this] { gbCapturar->setVisible(false); });
    t2->addWidget(gbItens);
    pcNota->addTab(tab2, QStringLiteral("&2 - Mercadorias"));

    // --- tab 3: services ---
    auto* tab3 = new QWidget;
    tab3->setObjectName(QStringLiteral("tsServicos"));
    auto* t3 = new QVBoxLayout(tab3);
    dbgServicos = Nomeado(new DBGrid(tab3), "dbgServicos");
    dbgServicos->setDataSet(cdsServicosNota);
    dbgServicos->modelo()->setSomenteLeitura(true);
    t3->addWidget(dbgServicos, 1);
    pnRodapeServ = Nomeado(new QWidget(tab3), "pnRodapeServ");
    auto* rs = new QHBoxLayout(pnRodapeServ);
    rs->setContentsMargins(0, 0, 0, 0);
    sbGridInsereServ = botao(pnRodapeServ, "sbGridInsereServ", QStringLiteral("Incluir (I)"), QStringLiteral("Inserir um ítem de Serviço - Atalho: \"I\""));
    sbGridAlteraServ = botao(pnRodapeServ, "sbGridAlteraServ", QStringLiteral("Alterar (A)"), QStringLiteral("Alterar um ítem de Serviço - Atalho: \"A\""));
    sbGridExcluiServ = botao(pnRodapeServ, "sbGridExcluiServ", QStringLiteral("Excluir (E)"), QStringLiteral("Excluir um ítem de Serviço - Atalho: \"E\""));
    for (QPushButton* b : {sbGridInsereServ, sbGridAlteraServ, sbGridExcluiServ}) rs->addWidget(b);
    rs->addStretch();
    dbeTotalServicos = dbedit(pnRodapeServ, "dbeTotalServicos", 100);
    dbeValorISS = dbedit(pnRodapeServ, "dbeValorISS", 100);
    for (DBEdit* e : {dbeTotalServicos, dbeValorISS}) {
        e->setReadOnly(true);
        SetTag(e, -1);
    }
    rs->addWidget(new QLabel(QStringLiteral("Total dos Serviços:"), pnRodapeServ));
    rs->addWidget(dbeTotalServicos);
    rs->addWidget(new QLabel(QStringLiteral("Valor ISS:"), pnRodapeServ));
    rs->addWidget(dbeValorISS);
    t3->addWidget(pnRodapeServ);
    pnServico = Nomeado(new QWidget(tab3), "pnServico");
    auto* ps = new QHBoxLayout(pnServico);
    ps->setContentsMargins(0, 0, 0, 0);
    dblkcbServico = Nomeado(new DBLookupComboBox(pnServico), "dblkcbServico");
    dblkcbServico->setLista(cdsServico, QStringLiteral("CODENSSERVICO"), QStringLiteral("NOME"));
    dblkcbServico->setMinimumWidth(250);
    dbeValorServico2 = dbedit(pnServico, "dbeValorServico2", 90);
    dbeISS = dbedit(pnServico, "dbeISS", 60);
    dbeQte = dbedit(pnServico, "dbeQte", 60);
    for (auto [t, w] : {std::pair<const char*, QWidget*>{"Serviço", dblkcbServico}, {"Valor", dbeValorServico2}, {"Alíquota ISS", dbeISS},
                        {"Qtde", dbeQte}}) {
        auto* l = new QLabel(QString::fromUtf8(t), pnServico);
        l->setBuddy(w);
        ps->addWidget(l);
        ps->addWidget(w);
    }
    btnSalvarServ = botao(pnServico, "btnSalvarServ", QStringLiteral("Ok"));
    btnCancelarServ = botao(pnServico, "btnCancelarServ", QStringLiteral("Canc."));
    ps->addWidget(btnSalvarServ);
    ps->addWidget(btnCancelarServ);
    pnServico->setVisible(false);
    t3->addWidget(pnServico);
    pcNota->addTab(tab3, QStringLiteral("&3 - Serviços"));

    // --- tab 4: instalments (written by the closing) ---
    auto* tab4 = new QWidget;
    tab4->setObjectName(QStringLiteral("tsParcelas"));
    auto* t4 = new QVBoxLayout(tab4);
    // The group of instalments is a shared component, so its change button arrives here as a
    // callback. Its cost-centre button is hidden and its height limit lifted, because on this tab
    // the grid has the whole page.
    gbParcelas = new TgbParcelasNota(tab4, [this] { sbGridAlteraParcClick(); });
    gbParcelas->sbGridCC->setVisible(false);
    gbParcelas->dbgContas->setMaximumHeight(QWIDGETSIZE_MAX);
    t4->addWidget(gbParcelas, 1);
    auto* rodapeParcelas = new QHBoxLayout;
    lHistorico = Nomeado(new QLabel(tab4), "lHistorico");
    lVlNota = Nomeado(new QLabel(tab4), "lVlNota");
    rodapeParcelas->addWidget(new QLabel(QStringLiteral("Histórico:"), tab4));
    rodapeParcelas->addWidget(lHistorico, 1);
    rodapeParcelas->addWidget(new QLabel(QStringLiteral("Vl.Nota:"), tab4));
    rodapeParcelas->addWidget(lVlNota);
    t4->addLayout(rodapeParcelas);
    // "Alterar Parcelas" while the note is being changed.
    pmParcelas = Nomeado(new QMenu(gbParcelas->dbgContas), "pmParcelas");
    connect(Nomeado(pmParcelas->addAction(QStringLiteral("Alterar Parcelas")), "MenuItem1"), &QAction::triggered, this,
            [this] { ExecutaAcao([this] { MenuItem1Click(); }); });
    gbParcelas->dbgContas->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu appears only while a note that is not a loan is being changed. Outside a change the
    // callback of the group, sbGridAlteraParcClick, is the way to the instalments, and it refuses
    // to run during one.
    connect(gbParcelas->dbgContas, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (m_nota.editando() && !m_nota.emprestimo) pmParcelas->popup(gbParcelas->dbgContas->viewport()->mapToGlobal(p));
    });
    connect(gbParcelas->dbgContas, &QAbstractItemView::clicked, this, [this] { mostraHistoricoParcela(); });
    pcNota->addTab(tab4, QStringLiteral("&4 - Parcelas"));

    // --- tab 5: fiscal coupons linked to the note ---
    auto* tab5 = new QWidget;
    tab5->setObjectName(QStringLiteral("tsCupons"));
    auto* t5 = new QVBoxLayout(tab5);
    cdsCupons = new DataSet(dmSYS->SQLConn,
                            QStringLiteral("SELECT C.ID_MOVIMENTO, E.NOME AS ECF, C.COO, C.CODECF FROM ENS_MOVIMENTO_CUPOMFISCAL C "
                                           "LEFT JOIN ECF_IMPRESSORA E ON E.CODECF = C.CODECF WHERE C.ID_MOVIMENTO = :ID ORDER BY C.CODECF, C.COO"),
                            this);
    dbgECF = Nomeado(new DBGrid(tab5), "dbgECF");
    dbgECF->setDataSet(cdsCupons);
    dbgECF->modelo()->setSomenteLeitura(true);
    t5->addWidget(dbgECF, 1);
    auto* rodapeCF = new QHBoxLayout;
    sbGridInsereCF = botao(tab5, "sbGridInsereCF", QStringLiteral("Incluir (I)"), QStringLiteral("Vincular um cupom fiscal à nota"));
    sbGridAlteraCF = botao(tab5, "sbGridAlteraCF", QStringLiteral("Alterar (A)"), QStringLiteral("Alterar o cupom fiscal vinculado"));
    sbGridExcluiCF = botao(tab5, "sbGridExcluiCF", QStringLiteral("Excluir (E)"), QStringLiteral("Excluir o vínculo do cupom fiscal"));
    for (QPushButton* b : {sbGridInsereCF, sbGridAlteraCF, sbGridExcluiCF}) rodapeCF->addWidget(b);
    rodapeCF->addStretch();
    t5->addLayout(rodapeCF);
    pnECF = Nomeado(new QWidget(tab5), "pnECF");
    auto* pe = new QHBoxLayout(pnECF);
    pe->setContentsMargins(0, 0, 0, 0);
    dblECF = Nomeado(new QComboBox(pnECF), "dblECF");
    dblECF->setMinimumWidth(240);
    eCOO = Nomeado(new QLineEdit(pnECF), "eCOO");
    // The upper limit keeps the number inside an int, so the toInt() of the confirmation cannot
    // overflow. An empty box is still possible and reads as 0, which the confirmation refuses.
    eCOO->setValidator(new QIntValidator(0, 999999999, eCOO));
    BitBtn4 = botao(pnECF, "BitBtn4", QStringLiteral("Confirmar"));
    BitBtn3 = botao(pnECF, "BitBtn3", QStringLiteral("Cancelar"));
    for (auto [t, w] : {std::pair<const char*, QWidget*>{"Impressora", dblECF}, {"COO", eCOO}}) {
        auto* l = new QLabel(QString::fromUtf8(t), pnECF);
        l->setBuddy(w);
        pe->addWidget(l);
        pe->addWidget(w);
    }
    pe->addWidget(BitBtn4);
    pe->addWidget(BitBtn3);
    pe->addStretch();
    pnECF->setVisible(false);
    t5->addWidget(pnECF);
    pcNota->addTab(tab5, QStringLiteral("&5 - Cupom Fiscal Vinculado"));
    connect(sbGridInsereCF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { editaCupom(true); }); });
    connect(sbGridAlteraCF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { editaCupom(false); }); });
    connect(dbgECF, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { editaCupom(false); }); });
    connect(sbGridExcluiCF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridExcluiCFClick(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn4Click(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { fechaCupom(); });

    // Print: the transport window, from which the documents are issued.
    btnImprimir = botao(pnlBotoes, "btnImprimir", QStringLiteral("Im&primir"));
    btnEncerrar = botao(pnlBotoes, "btnEncerrar", QStringLiteral("Encerrar &Nota"));
    btnAtivar = botao(pnlBotoes, "btnAtivar", QStringLiteral("Ativar"));
    btnAltParcial = botao(pnlBotoes, "btnAltParcial", QStringLiteral("Altera Parcial"));
    btnCancelarNF = botao(pnlBotoes, "btnCancelarNF", QStringLiteral("Cancelar N&F"));
    btnEspelho = botao(pnlBotoes, "btnEspelho", QStringLiteral("Espel&ho"));
    btnCentroCustoConta = botao(pnlBotoes, "btnCentroCustoConta", QStringLiteral("C.C&usto"));
    for (QPushButton* b : {btnEncerrar, btnAtivar, btnAltParcial, btnCancelarNF, btnImprimir, btnEspelho, btnCentroCustoConta})
        pnlBotoes->layout()->addWidget(b);
    // Cancel NF is left out of this list, as it has no right of its own: both its enabling and its
    // click test the right of Delete.
    MarcaBotoesDeDireito({btnNovo, btnAlterar, btnExcluir, btnImprimir, btnEncerrar, btnAtivar, btnAltParcial, btnEspelho});

    // --- handlers ---
    // First, Prior, Next and Last move through the search list.
    const std::pair<QPushButton*, void (TformNotaFiscalCadastro::*)()> navegacao[] = {
        {btnPrimeiro, &TformNotaFiscalCadastro::btnPrimeiroNotaClick},
        {btnAnterior, &TformNotaFiscalCadastro::btnAnteriorNotaClick},
        {btnProximo, &TformNotaFiscalCadastro::btnProximoNotaClick},
        {btnUltimo, &TformNotaFiscalCadastro::btnUltimoNotaClick}};
    // The base form has already connected these four buttons to its own handlers. Those
    // connections are dropped first, otherwise a click would run both moves; done after the new
    // connect, the disconnect would remove that one as well. The handler is copied with h = h
    // because a structured binding cannot be captured directly.
    for (const auto& [b, h] : navegacao) {
        disconnect(b, &QPushButton::clicked, nullptr, nullptr);
        connect(b, &QPushButton::clicked, this, [this, h = h] { ExecutaAcao([this, h] { (this->*h)(); }); });
    }
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnEncerrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEncerrarClick(); }); });
    connect(btnAtivar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAtivarClick(); }); });
    connect(btnAltParcial, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAltParcialClick(); }); });
    connect(btnCancelarNF, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelarNFClick(); }); });
    connect(btnEspelho, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnEspelhoClick(); }); });
    connect(btnCentroCustoConta, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCentroCustoContaClick(); }); });
    connect(btnCadCliFor, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCadCliForClick(); }); });
    connect(btnBusca, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnBuscaClick(); }); });
    connect(dbgProdutos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        (m_nota.parcial ? pmParcial : pmProdutos)->popup(dbgProdutos->viewport()->mapToGlobal(p));
    });
    connect(pmProdutos->actions().constFirst(), &QAction::triggered, this, [this] { ExecutaAcao([this] { C1Click(); }); });
    connect(btnConfirmaFrete, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaFreteClick(); }); });
    connect(btnCancelaFrete, &QPushButton::clicked, this, [this] { gbFrete->setVisible(false); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn2Click(); }); });
    connect(sbGridInsereProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridInsereProdClick(); }); });
    connect(sbGridAlteraProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridAlteraProdClick(); }); });
    connect(sbGridExcluiProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridExcluiProdClick(); }); });
    connect(sbSimulaCusto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { SimulaCustoClick(); }); });
    connect(sbGridGrade, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridGradeClick(); }); });
    connect(btnConfirmaAvulsa, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaAvulsaClick(); }); });
    connect(btnCancelaAvulsa, &QPushButton::clicked, this, [this] { gbAvulsa->setVisible(false); });
    connect(sbDesconto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbDescontoClick(); }); });
    connect(ePercentualDesc, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { percentualDescExit(); }); });
    connect(btnConfirmaDesc, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaDescClick(); }); });
    connect(btnCancelaDesc, &QPushButton::clicked, this, [this] { gbDesc->setVisible(false); });
    connect(btnConfirmaPreco, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaPrecoClick(); }); });
    connect(btnCancelaPreco, &QPushButton::clicked, this, [this] { fechaNovoPreco(); });
    // Keeps the text under the grid in step with the current row, whether it changes by mouse, by
    // key or by code.
    connect(dbgProdutos->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { AtualizaComplemento(); });
    // Sorting by a column title (every column of the list is one of its own).
    connect(dbgProdutos, &DBGrid::tituloClicado, this, [this](int coluna) {
        ExecutaAcao([this, coluna] {
            // The grid's sort accepts only columns that can be ordered by; here the list's own
            // field names are the allowed ones. The column's field name is taken before sorting,
            // because the list is then opened again and its columns rebuilt, and the highlight
            // comes last for the same reason. A refused sort leaves list and highlight alone.
            QStringList campos;
            for (int i = 0; i < cdsItensNota->FieldCount(); ++i) campos << cdsItensNota->Fields(i).FieldName();
            const QString campo = dbgProdutos->campoDaColuna(coluna);
            if (!OrdenaGrid(dbgProdutos, coluna, *cdsItensNota, campos)) return;
            abreItens();   // the titles and formats of the list again
            DestacaColunaOrdem(dbgProdutos, campo);
        });
    });
    connect(btnSalvarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarProdClick(); }); });
    connect(btnCancelarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelarProdClick(); }); });
    connect(sbGridInsereServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridInsereServClick(); }); });
    connect(sbGridAlteraServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridAlteraServClick(); }); });
    connect(sbGridExcluiServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridExcluiServClick(); }); });
    connect(btnSalvarServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarServClick(); }); });
    connect(btnCancelarServ, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelarServClick(); }); });
    connect(dbcCalcST, &QCheckBox::clicked, this, [this] { atualizaPainelSt(); });
    // The stored value is inverted in relation to the question: Yes writes 0 and No writes 1.
    // SimulaCustoClick relies on it, refusing to simulate when the field is 1. These handlers
    // listen to clicked, which setChecked does not emit, so showing a note never writes to it.
    connect(rbCustosSim, &QRadioButton::clicked, this, [this] {
        if (m_nota.nota().emEdicao()) f(m_nota.nota(), "ALTERARPRECOS").SetValue(0);
    });
    connect(rbCustosNao, &QRadioButton::clicked, this, [this] {
        if (m_nota.nota().emEdicao()) f(m_nota.nota(), "ALTERARPRECOS").SetValue(1);
    });
    connect(rbFreteEmitente, &QRadioButton::clicked, this, [this] {
        if (m_nota.nota().emEdicao()) f(m_nota.nota(), "CODTIPOFRETE").SetValue(1);
    });
    connect(rbFreteDestinatario, &QRadioButton::clicked, this, [this] {
        if (m_nota.nota().emEdicao()) f(m_nota.nota(), "CODTIPOFRETE").SetValue(2);
    });
    // activated fires for a choice made by the user, not for one set by the binding, so opening a
    // stored row does not overwrite its price. On notes of the customer side the service's list
    // price and ISS rate are copied into the row, where they can still be changed.
    connect(dblkcbServico, &QComboBox::activated, this, [this] {
        ExecutaAcao([this] {
            DataSet* s = m_nota.servicos();
            if (!s || !s->emEdicao() || m_nota.tipoCliFor() != QStringLiteral("C")) return;
            const QVariant cod = dblkcbServico->currentData();
            if (!cod.isValid()) return;
            f(*s, "CODENSSERVICO").SetValue(cod.toInt());
            f(*s, "VALOR").SetValue(cdsServico->Lookup(QStringLiteral("CODENSSERVICO"), cod.toInt(), QStringLiteral("VALOR")));
            f(*s, "ALIQUOTAISS").SetValue(cdsServico->Lookup(QStringLiteral("CODENSSERVICO"), cod.toInt(), QStringLiteral("ALIQUOTAISS")));
        });
    });
    // The goods page is found as the grandparent of its grid, through gbItens, so the test holds
    // whatever position the tab has. The ICMS sum is computed again when the page comes to the
    // front, as the rows may have changed meanwhile.
    connect(pcNota, &QTabWidget::currentChanged, this, [this](int) {
        if (pcNota->currentWidget() == dbgProdutos->parentWidget()->parentWidget()) lIcmsItens->setText(TextoIcmsItens(m_nota.SomaICMSItens()));
    });
    // Boxes whose entry or exit has a rule in eventFilter, plus the two grids for their letter
    // keys. A box missing from this list keeps its binding but gets none of those rules; a new
    // field with a rule must be added both here and in the filter's branches.
    const std::initializer_list<QWidget*> filtrados = {eCli, dbeNumero, dbSerie, dbeDataEntrada, dblkcbCFOP, edtCodigo, dbeProduto3,
                                                       dbeQtdeProduto, dbeValorProduto, dblCFOP, dblCST, dbeBaseICMS2, dbePercentualIPI,
                                                       dbeValorIPI, DBEdit26, DBEdit23, DBEdit24, dbgProdutos, dbgServicos, dbeFrete,
                                                       dbeSeguro, dbeOutras, dbeDesconto, dbeSTFora, dbeFreteFora, dbeTotalProdutos,
                                                       dbeBaseST, dbeValorST, dbeIPI, dbeBaseICMS, dbeValorICMS, dblCST2, dblCFOP2, dbeBaseICMS3};
    for (QWidget* w : filtrados) w->installEventFilter(this);

    // The stock re-computation reads the open invoice's goods rows.
    ItensNotaFiscalAberta = [] {
        TformNotaFiscalCadastro* j = TformNotaFiscalCadastro::aberta();
        return j ? &j->nota().itens() : static_cast<DataSet*>(nullptr);
    };
}

// Gives back what the window left in shared places: the registered pointer, only if it is still
// this window, the goods-row callback and the tags of the data module. An edit still open is
// cancelled so that it is not left pending in the dataset; both steps need dmENS, which is tested
// first.
TformNotaFiscalCadastro::~TformNotaFiscalCadastro()
{
    if (janelaAberta() == this) janelaAberta() = nullptr;
    ItensNotaFiscalAberta = nullptr;
    if (dmENS) {
        dmENS->qryMovimentoSaidaTag = 0;
        dmENS->dspMovimentoSaidaTag = 0;
        if (m_nota.mov().Active() && m_nota.mov().emEdicao()) m_nota.mov().Cancel();
    }
}

TformNotaFiscalCadastro* TformNotaFiscalCadastro::aberta() { return janelaAberta(); }

// Builds a new NotaFiscal for the party type, so whatever had been loaded is lost; only the loan
// flag is carried over, which lets DefineEmprestimo be called before or after. It belongs before
// the first show, because ligaDirecao binds the boxes to this object's datasets just once.
void TformNotaFiscalCadastro::SetTipoCliFor(const QString& tipo)
{
    const bool emp = m_nota.emprestimo;
    m_nota = NotaFiscal(tipo);
    m_nota.emprestimo = emp;
}

// Sets the flag and the group title only. The tabs and buttons that a loan does not have are
// removed in ligaDirecao, so the call must come before the window is shown.
void TformNotaFiscalCadastro::DefineEmprestimo(bool emprestimo)
{
    m_nota.emprestimo = emprestimo;
    gbDados->setTitle(emprestimo ? QStringLiteral("Dados do empréstimo") : QStringLiteral("Dados da Nota"));
}

// --- opening --------------------------------------------------------------------------------------

void TformNotaFiscalCadastro::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);
    // Runs once, however often the window is hidden and shown. The caller passes its wishes
    // through shared state set before the show: a title of exactly "*" means view only, and a
    // negative tag means a single note whose id is the tag without the sign, so -1234 opens note
    // 1234 with no navigation and no new note.
    if (!m_iniciada) {
        m_iniciada = true;
        m_visualizar = windowTitle() == QStringLiteral("*");
        m_umaNota = dmENS->dspMovimentoSaidaTag < 0;
        if (m_umaNota) IdMovimento = -dmENS->dspMovimentoSaidaTag;
        ligaDirecao();
        // The opening is put off until the event loop is reached, so the window is already on the
        // screen when inicia shows a message or closes it.
        QTimer::singleShot(0, this, [this] { ExecutaAcao([this] { inicia(); }); });
    }
}

// Joins the widgets to the datasets of m_nota and shapes the window for its direction: labels,
// tabs, tool tips and the parts switched by parameters. It runs once per window, before any note
// is loaded, so it must not rely on the content of a note.
void TformNotaFiscalCadastro::ligaDirecao()
{
    const bool entrada = m_nota.entrada();
    DataSet* mov = &m_nota.mov();
    DataSet* nf = &m_nota.nota();
    dbeNumero->setCampo(mov, QStringLiteral("NUMERO"));
    dbeDataEmissao->setCampo(mov, QStringLiteral("DTEMISSAO"));
    dbeDataEntrada->setCampo(mov, QStringLiteral("DTENTRADA"));
    dbeDtCadastro->setCampo(mov, QStringLiteral("DTCADASTRO"));
    dbeDtFecha->setCampo(mov, QStringLiteral("DTFECHAMENTO"));
    dblTipoLan->setCampo(mov, QStringLiteral("CODTIPONOTA"));
    dblcbPlano->setCampo(mov, QStringLiteral("CODCONDICAOPAGAMENTO"));
    dbSerie->setCampo(nf, QStringLiteral("SERIE"));
    dblCidadeOrigem->setCampo(nf, QStringLiteral("CODCIDADEORIGEM"));
    dblCidadeDestino->setCampo(nf, QStringLiteral("CODCIDADEDESTINO"));
    dblMod->setCampo(nf, QStringLiteral("CODMODELONF"));
    dblkcbCFOP->setCampo(nf, QStringLiteral("CODCFOP"));
    dbeFatura->setCampo(nf, QStringLiteral("NUMEROFATURA"));
    // The service base appears twice: on the first tab, where its box is disabled further down,
    // and as the total on the services tab. Both boxes show the one field and follow it together.
    const std::pair<DBEdit*, const char*> nota[] = {{dbeBaseICMS, "BASECALCICM"},  {dbeValorICMS, "VALORICM"},        {dbeBaseST, "BASECALCST"},
                                                   {dbeValorST, "VALORST"},       {dbeSTFora, "VALORSTFORANOTA"},   {dbeFrete, "VALORFRETE"},
                                                   {dbeSeguro, "VALORSEGURO"},    {dbeOutras, "VALOROUTRASDESP"},   {dbeIPI, "VALORIPI"},
                                                   {dbeFreteFora, "VALORFRETEFORANOTA"}, {dbeValorServico, "BASECALCULOISS"},
                                                   {dbeTotalServicos, "BASECALCULOISS"}, {dbeValorISS, "VALORISS"}};
    for (const auto& [e, c] : nota) e->setCampo(nf, QLatin1String(c));
    dbeTotalProdutos->setCampo(mov, QStringLiteral("VALORMERCADORIAS"));
    dbeTotalNota->setCampo(mov, QStringLiteral("VALORNOTA"));
    dbeDesconto->setCampo(mov, QStringLiteral("VALORDESCONTO"));
    DataSet* it = &m_nota.itens();
    dbeQtdeProduto->setCampo(it, QStringLiteral("QUANTIDADE"));
    dbeValorProduto->setCampo(it, QStringLiteral("VALORMERCADORIA"));
    dblkcbICMS->setCampo(it, QStringLiteral("CODALIQUOTA"));
    dblCFOP->setCampo(it, QStringLiteral("CODCFOP"));
    dblCST->setCampo(it, QStringLiteral("CODCST"));
    dbeBaseICMS2->setCampo(it, QStringLiteral("BASEICMS"));
    // The same four fields as the goods editor, bound again for the box of the partial change.
    // Whichever editor is open writes into the same row in edit.
    dblCST2->setCampo(it, QStringLiteral("CODCST"));
    dblICMS2->setCampo(it, QStringLiteral("CODALIQUOTA"));
    dblCFOP2->setCampo(it, QStringLiteral("CODCFOP"));
    dbeBaseICMS3->setCampo(it, QStringLiteral("BASEICMS"));
    dbePercentualIPI->setCampo(it, QStringLiteral("PERCENTUALIPI"));
    dbeValorIPI->setCampo(it, QStringLiteral("VALORIPI"));
    dbcCalcST->setCampo(it, QStringLiteral("ST_NFE"));
    DBEdit26->setCampo(it, QStringLiteral("BASEST"));
    DBEdit23->setCampo(it, QStringLiteral("ALIQUOTAST"));
    DBEdit24->setCampo(it, QStringLiteral("VALORST"));
    // servicos() may be null, in which case the service boxes stay without a field; the service
    // handlers repeat this test before doing anything.
    if (DataSet* s = m_nota.servicos()) {
        dblkcbServico->setCampo(s, QStringLiteral("CODENSSERVICO"));
        dbeValorServico2->setCampo(s, QStringLiteral("VALOR"));
        dbeISS->setCampo(s, QStringLiteral("ALIQUOTAISS"));
        dbeQte->setCampo(s, QStringLiteral("QUANTIDADE"));
    }
    rbSaida->setChecked(!entrada);
    rbEntrada->setChecked(entrada);
    // Directions: labels, tabs and the rights items of the buttons.
    const QString quem = entrada ? QStringLiteral("Nota de Entrada") : QStringLiteral("Nota de Saída");
    // These texts are more than hints: direito and AtualizaBotoesNota pass a button's tool tip as
    // the name of the right to look up. Rewording one changes which right is asked for, and that
    // is why they include the direction.
    btnNovo->setToolTip(QStringLiteral("Incluir ") + quem);
    btnAlterar->setToolTip(QStringLiteral("Alterar ") + quem);
    btnExcluir->setToolTip(QStringLiteral("Excluir ") + quem);
    btnImprimir->setToolTip(QStringLiteral("Imprimir ") + quem);
    btnEncerrar->setToolTip(QStringLiteral("Encerrar ") + quem);
    btnAtivar->setToolTip(QStringLiteral("Ativar ") + quem);
    btnAltParcial->setToolTip(QStringLiteral("Alterar Parcial ") + quem);
    btnCancelarNF->setToolTip(QStringLiteral("Cancelar ") + quem);
    btnEspelho->setToolTip(QStringLiteral("Espelho ") + quem);
    lblCli->setText(entrada ? QStringLiteral("Nome do Fornecedor") : QStringLiteral("Nome do Cliente"));
    if (auto* l = findChild<QLabel*>(QStringLiteral("lblDtEntrada"))) l->setText(entrada ? QStringLiteral("Dt.Entrada") : QStringLiteral("Dt.Saída"));
    dbeValorServico->setEnabled(false);
    dbrgCustos->setEnabled(entrada && !m_nota.emprestimo && ligado("ES_ACESSA_ATU_CUSTO"));
    sbSimulaCusto->setVisible(entrada && !m_nota.emprestimo);
    atualizaBotaoGrade();
    sbDesconto->setVisible(entrada);
    // The page is taken out of the tab bar but not deleted, so the service widgets and their list
    // remain valid for the code that goes on touching them. The index is looked up through the
    // page's object name, and -1 means it is already out.
    if (entrada || m_nota.emprestimo) {
        const int servicos = pcNota->indexOf(findChild<QWidget*>(QStringLiteral("tsServicos")));
        if (servicos >= 0) pcNota->removeTab(servicos);
    }
    // A loan has no instalments, so that page goes too. On a purchase the page stays but moves up
    // one place after the services left, and its title gets &3 so that Alt+3 matches what is seen.
    if (m_nota.emprestimo) {
        const int parcelas = pcNota->indexOf(findChild<QWidget*>(QStringLiteral("tsParcelas")));
        if (parcelas >= 0) pcNota->removeTab(parcelas);
        pcNota->setTabText(0, QStringLiteral("Empréstimo"));
    } else if (entrada) {
        pcNota->setTabText(pcNota->indexOf(findChild<QWidget*>(QStringLiteral("tsParcelas"))), QStringLiteral("&3 - Parcelas"));
    }
    btnImprimir->setVisible(ligado("GE_NF_FORMULARIO") && !m_nota.emprestimo);
    btnCancelarNF->setVisible(ligado("GE_NF_FORMULARIO") && !m_nota.emprestimo);
    btnEspelho->setVisible(!m_nota.emprestimo);
    btnCentroCustoConta->setVisible(entrada && ligado("ES_CC_NF"));
    pnComprador->setVisible(ligado("ES_NF_COMPLEMENTO"));
    dbeComprador->setCampo(mov, QStringLiteral("COMPRADOR"));
    dmENS->qryImpMercTag = entrada ? 2 : 1;
    // The fiscal code of the product can be typed only with this parameter on; otherwise the box
    // just shows it.
    const bool naoEdita = !ligado("ES_NCM_XML_IMP");
    dbeNCM->setReadOnly(naoEdita);
}

// First work after the window is visible. It fixes the date used by the note, checks that an
// outgoing note can get a kind, loads the requested note or begins a new one, and only then
// applies rights and button states. With no id and view mode, nothing is loaded. The queue's
// capture comes last, as it opens another window over a note that is fully shown.
void TformNotaFiscalCadastro::inicia()
{
    m_nota.dataJanela = DataServidor();
    if (!m_nota.entrada()) {
        const int tipo = PegaParametro(QStringLiteral("ES_TIPO_NF_SAIDA")).Inteiro(0);
        // A user without this right works with the kind fixed by parameter, so the kind box is
        // closed to them. If the parameter gives no kind there is nothing the note could be saved
        // with, and the window ends. QDialog::reject is called directly, since this class's own
        // reject first looks at open editors.
        if (!AcessoLiberado(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("* Aceitar qualquer tipo lançamento"))) {
            dblTipoLan->setEnabled(false);
            if (tipo < 1) {
                Dialogos::Mensagem(QStringLiteral("Configure o parâmetro 421 do Estoque!"));
                QDialog::reject();
                return;
            }
        }
    }
    if (IdMovimento != 0) {
        m_nota.Carrega(IdMovimento);
        CarregaNota();
    } else if (!m_visualizar) {
        btnNovoClick();
    }
    // The general rights are laid over the buttons first; AtualizaBotoesNota then sets the states
    // that follow from the note and narrows them by right once more.
    AplicaAcessoBotoes(FormularioNotaFiscal, this);
    AtualizaBotoesNota();
    if (IdMovimento != 0) capturaDaFila();
}

// --- loading and showing ---------------------------------------------------------------------------

void TformNotaFiscalCadastro::CarregaNota()
{
    // Redraws everything from what m_nota holds; it does not read the note, so Carrega must have
    // run when the stored data changed. The party is loaded before the header is shown because the
    // window title contains its name.
    if (m_visualizar) pnlBotoes->setVisible(false);
    abreItens();
    abreServicos();
    lNV->setText(QStringLiteral("NV: ") + m_nota.OrdensServico().join(QLatin1Char('/')));
    CarregaCliFor();
    mostraCabecalho();
    abreParcelas();
    abreCupons();
}

// Opens the linked coupons of the current note. A note not yet stored has no positive id, and -1
// then matches no row, so the grid still gets its columns but stays empty.
void TformNotaFiscalCadastro::abreCupons()
{
    cdsCupons->Close();
    cdsCupons->setParametro(QStringLiteral("ID"), m_nota.idMovimento() > 0 ? m_nota.idMovimento() : -1);
    cdsCupons->Open();
    dbgECF->modelo()->defineColunas({QStringLiteral("ID_MOVIMENTO"), QStringLiteral("ECF"), QStringLiteral("COO"), QStringLiteral("CODECF")});
}

// Insert and change: the printer and the coupon number in the panel below the list.
void TformNotaFiscalCadastro::editaCupom(bool novo)
{
    // One panel at a time, on a stored note, and for a change only with a row to change. Save and
    // Cancel of the note are switched off while the panel is open; fechaCupom recomputes them
    // through AtualizaBotoesNota.
    if (m_nota.idMovimento() <= 0 || pnECF->isVisible() || (!novo && cdsCupons->IsEmpty())) return;
    dblECF->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODECF, NOME, NUMERO_SERIE_ECF FROM ECF_IMPRESSORA ORDER BY NOME"));
    while (q.next())
        dblECF->addItem(q.value(1).toString().trimmed() + QStringLiteral(" - ") + q.value(2).toString().trimmed(), q.value(0).toInt());
    // A link has no number of its own: printer and coupon together with the note identify it. The
    // old pair is kept because both parts can be edited. Changing coupon 150 of printer 2 into 151
    // updates the row where the values are still 2 and 150. The pair 0, 0 marks an insertion.
    m_cupomEditado = novo ? std::pair<int, int>{0, 0}
                          : std::pair<int, int>{int(f(*cdsCupons, "CODECF").AsInteger()), int(f(*cdsCupons, "COO").AsInteger())};
    // If the printer of an old link is no longer registered, findData gives -1 and no item is
    // selected; the confirmation then reads 0 and asks for a printer.
    dblECF->setCurrentIndex(novo ? -1 : dblECF->findData(m_cupomEditado.first));
    eCOO->setText(novo ? QString() : QString::number(m_cupomEditado.second));
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    pnECF->setVisible(true);
    dblECF->setFocus();
}

// Writes the link straight to its table with an UPDATE or INSERT, apart from the note's datasets,
// so it needs no change of the note to be open. No selection and an empty number both read as 0
// and are refused, with the panel left open for correction.
void TformNotaFiscalCadastro::BitBtn4Click()
{
    const int ecf = dblECF->currentData().toInt();
    const int coo = eCOO->text().toInt();
    if (ecf <= 0 || coo <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Dados incompletos!!!\rImpressora e número do cupom são obrigatórios!"));
        dblECF->setFocus();
        return;
    }
    const int id = m_nota.idMovimento();
    if (m_cupomEditado.first > 0)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_CUPOMFISCAL SET CODECF = ?, COO = ? WHERE ID_MOVIMENTO = ? AND CODECF = ? AND COO = ?"),
                       {ecf, coo, id, m_cupomEditado.first, m_cupomEditado.second});
    else
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_CUPOMFISCAL (ID_MOVIMENTO, CODECF, COO) VALUES (?, ?, ?)"), {id, ecf, coo});
    fechaCupom();
}

// Ends the panel after a confirmation and after a cancel alike. It must be hidden before
// AtualizaBotoesNota runs, because that method keeps the coupon buttons disabled for as long as
// pnECF is visible.
void TformNotaFiscalCadastro::fechaCupom()
{
    pnECF->setVisible(false);
    abreCupons();
    dbgECF->setFocus();
    AtualizaBotoesNota();
}

// Deletes by the full key of note, printer and coupon, so other coupons of the same note stay. It
// is refused while the panel is open, as the row being edited could be the one removed.
void TformNotaFiscalCadastro::sbGridExcluiCFClick()
{
    if (pnECF->isVisible() || cdsCupons->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_CUPOMFISCAL WHERE ID_MOVIMENTO = ? AND CODECF = ? AND COO = ?"),
                   {m_nota.idMovimento(), f(*cdsCupons, "CODECF").Value(), f(*cdsCupons, "COO").Value()});
    abreCupons();
}

// Shows the instalments and, beside them, the value of the note for comparison. Without a note the
// value is left blank rather than shown as 0.00.
void TformNotaFiscalCadastro::abreParcelas()
{
    gbParcelas->Abre(m_nota.idMovimento());
    const bool tem = m_nota.temNota();
    lVlNota->setText(tem ? FormataFloat(QStringLiteral("#,##0.00"), f(m_nota.mov(), "VALORNOTA").AsFloat()) : QString());
    mostraHistoricoParcela();
}

// The history text is not among the grid's data, so it is fetched for the current instalment by
// its id. An empty or closed list clears the label, so no text of an earlier note remains.
void TformNotaFiscalCadastro::mostraHistoricoParcela()
{
    DataSet* c = gbParcelas->cdsContas;
    QString historico;
    if (c->Active() && !c->IsEmpty()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT HISTORICO FROM CNT_CONTA WHERE ID_CONTA = ?"), {f(*c, "ID_CONTA").Value()});
        if (q.next()) historico = q.value(0).toString().trimmed();
    }
    lHistorico->setText(historico);
}

// Works on a stored note at rest. With instalments it opens the accounts register on them; without
// any it offers to create them, unless GE_SOMENTE_FI is on. The 0 says that no employee was
// identified for a settlement. The note is read again afterwards, since the windows opened here
// can change its condition and document.
void TformNotaFiscalCadastro::sbGridAlteraParcClick()
{
    const int id = m_nota.idMovimento();
    if (id <= 0 || m_nota.editando()) return;
    if (m_nota.Parcelas().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Nota não possui parcelas vinculadas!"));
        if (!ligado("GE_SOMENTE_FI") && Dialogos::Confirma(QStringLiteral("Gerar Parcelas?"))) criaParcelas(0);
    } else {
        abreContasDaNota(id);
    }
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// The counterpart of sbGridAlteraParcClick for a note being changed: the instalments are edited in
// their own window, then the note itself is stored and its change ends.
void TformNotaFiscalCadastro::MenuItem1Click()
{
    if (!m_nota.editando() || m_nota.emprestimo || m_nota.idMovimento() <= 0) return;
    const int id = m_nota.idMovimento();
    {
        TformNotaFiscalAlteraParcelas editor(this, id, f(m_nota.mov(), "VALORNOTA").AsFloat());
        Dialogos::Modal(editor);
    }
    // The note is stored as it stands, which ends the change.
    DataSet& m = m_nota.mov();
    // The fiscal part is posted before the movement, and the movement's ApplyUpdates then sends
    // the pending rows. A result above 0 counts refused rows: the method leaves without reloading,
    // so what was typed is still in memory.
    if (m_nota.nota().emEdicao()) m_nota.nota().Post();
    m.Post();
    if (m.ApplyUpdates(0) > 0) return;
    m_nota.parcial = false;
    m_alterada = true;
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// Lists the goods as they stand in the database. The query has to be closed to take the new id,
// and -1 gives an empty list for a note not yet stored. Titles and formats are set after every
// opening, which is why the column sort also calls this method afterwards.
void TformNotaFiscalCadastro::abreItens()
{
    DataSet* ds = cdsItensNota;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), m_nota.idMovimento() > 0 ? m_nota.idMovimento() : -1);
    ds->Open();
    const struct {
        const char* campo;
        const char* titulo;
        const char* formato;
    } colunas[] = {{"CODIGOMERCADORIA", "Código", nullptr}, {"MERCADORIA", "Produto", nullptr},      {"FABRICANTE", "Fabricante", nullptr},
                   {"QUANTIDADE", "Qtidade", "#,##0.00"},
                   {"VALORMERCADORIA", "Valor", "#,##0.00"}, {"VALORTOTAL", "Total", "#,##0.00"},   {"CFOP", "CFOP", nullptr},
                   {"ICMABREVIACAO", "ICM", nullptr},       {"CODCST", "CST", nullptr},             {"BASEICMS", "Base ICMS", "#,##0.00"},
                   {"VALORICMS", "Vlr.ICMS", "#,##0.00"},   {"VALORIPI", "IPI", "#,##0.00"},        {"VALORST", "ICMS ST", "#,##0.00"},
                   {"PRECOCUSTO", "PC atual", "#,##0.00"},  {"PRECOVENDA", "PV atual", "#,##0.00"}, {"SIMULAPC", "PC Simul.", "#,##0.00"},
                   {"SIMULAPV", "PV Simul.", "#,##0.00"}};
    QStringList campos;
    for (const auto& c : colunas) {
        Campo& cp = ds->FieldByName(QLatin1String(c.campo));
        cp.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (c.formato) cp.setDisplayFormat(QLatin1String(c.formato));
        campos << QLatin1String(c.campo);
    }
    // The simulated prices belong to purchases only; on an outgoing note both columns are dropped.
    if (!m_nota.entrada()) campos.removeAll(QStringLiteral("SIMULAPC")), campos.removeAll(QStringLiteral("SIMULAPV"));
    // The manufacturer's name beside the product only where the shop asks for it.
    if (!ligado("ES_NOMEFAB_NF")) campos.removeAll(QStringLiteral("FABRICANTE"));
    dbgProdutos->modelo()->defineColunas(campos);
    // Column 1 is the product name. None of the columns that may be dropped stands before it, so
    // the index holds for both directions and with or without the manufacturer.
    dbgProdutos->setColumnWidth(1, 280);
    lValorBruto->setText(m_nota.MostraValorBruto());
    lIcmsItens->setText(TextoIcmsItens(m_nota.SomaICMSItens()));
}

// The same pattern as the goods list: close, set the id or -1, open, then titles, formats and
// columns again.
void TformNotaFiscalCadastro::abreServicos()
{
    DataSet* ds = cdsServicosNota;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), m_nota.idMovimento() > 0 ? m_nota.idMovimento() : -1);
    ds->Open();
    const std::pair<const char*, const char*> colunas[] = {{"CODENSSERVICO", "Cód. Serviço"}, {"NOME", "Serviço"},     {"QUANTIDADE", "Qtidade"},
                                                          {"VALOR", "Valor"},                  {"VALORTOTAL", "Valor Total"}, {"ALIQUOTAISS", "Alíq.ISS"},
                                                          {"CODPREFEITURA", "Pref."}};
    QStringList campos;
    for (const auto& [c, t] : colunas) {
        ds->FieldByName(QLatin1String(c)).setDisplayLabel(QString::fromUtf8(t));
        campos << QLatin1String(c);
    }
    for (const char* c : {"QUANTIDADE", "VALOR", "VALORTOTAL", "ALIQUOTAISS"}) ds->FieldByName(QLatin1String(c)).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgServicos->modelo()->defineColunas(campos);
}

// Shows the values that are not bound to a box: title, nature of the operation, the two pairs of
// radio buttons and the conference value. It writes nothing into the note, so it can be called
// after any change. In view mode the title is left alone.
void TformNotaFiscalCadastro::mostraCabecalho()
{
    const bool tem = m_nota.temNota();
    QString titulo = QStringLiteral("Nota nº: ") + (tem ? f(m_nota.mov(), "NUMERO").AsString().trimmed() : QString()) + QStringLiteral(" ");
    if (!m_nota.parte().nome.isEmpty()) titulo += QStringLiteral(" - ") + m_nota.parte().nome;
    if (!m_visualizar) setWindowTitle(titulo);
    // The fiscal part may be missing although the movement exists. It counts as present when its
    // dataset is open and either has a row or is being inserted, since an insertion is not yet a
    // stored row.
    const bool temNf = tem && m_nota.nota().Active() && (!m_nota.nota().IsEmpty() || m_nota.nota().emEdicao());
    const int cfop = temNf ? int(f(m_nota.nota(), "CODCFOP").AsInteger()) : 0;
    QString natureza;
    // The nature is searched in the header's CFOP list, so the filter of that list must be off
    // here; a code outside the filtered range would be shown without its text.
    if (cfop > 0) natureza = cdsListaCFOP->Lookup(QStringLiteral("CODCFOP"), cfop, QStringLiteral("NATUREZA")).toString().trimmed();
    dbeNaturezaOP->setText(natureza);
    const QVariant custos = temNf ? f(m_nota.nota(), "ALTERARPRECOS").Value() : QVariant();
    rbCustosSim->setChecked(custos.isValid() && custos.toInt() == 0);
    rbCustosNao->setChecked(custos.isValid() && custos.toInt() != 0);
    const int frete = temNf ? int(f(m_nota.nota(), "CODTIPOFRETE").AsInteger()) : 0;
    // Qt does not let the checked button of an exclusive pair be unchecked. The exclusivity is
    // lifted for a moment so that a note whose freight type is neither 1 nor 2 can show both
    // buttons empty, and it is then restored for the user's clicks.
    rbFreteEmitente->setAutoExclusive(false);
    rbFreteDestinatario->setAutoExclusive(false);
    rbFreteEmitente->setChecked(frete == 1);
    rbFreteDestinatario->setChecked(frete == 2);
    rbFreteEmitente->setAutoExclusive(true);
    rbFreteDestinatario->setAutoExclusive(true);
    lConferencia->setText(tem ? QStringLiteral("Valor da Conferência: ") + FormataFloat(QStringLiteral("#,##0.00"), m_nota.conferencia()) : QString());
}

// Loads the party of the note and shows it, then derives from it how substitution tax may be used
// on the goods rows. It must run again whenever ID_CLIFOR changes, as m_stPadrao and the checkbox
// depend on the party's state.
void TformNotaFiscalCadastro::CarregaCliFor()
{
    m_nota.CarregaParte();
    const NotaFiscal::Parte& p = m_nota.parte();
    eCli->setText(p.nome);
    // The modified flag tells text typed by the user from text put there by the program; with it
    // off, leaving the box does not start a search.
    eCli->setModified(false);
    DataSet* e = dmENS->cdsEndClifor;
    const bool temEnd = e->Active() && !e->IsEmpty();
    QStringList endereco;
    // Blank parts are left out so that no separators hang: a street, no district and a city give
    // "street - city".
    if (temEnd)
        for (const QString& parte : {f(*e, "LOGRADOURO").AsString().trimmed(), f(*e, "BAIRRO").AsString().trimmed(), f(*e, "CIDADE").AsString().trimmed()})
            if (!parte.isEmpty()) endereco << parte;
    lblEndereco->setText(endereco.join(QStringLiteral(" - ")));
    dbeEstado->setText(p.uf);
    lblCpfCnpj->setText(temEnd ? f(*e, "CPFCNPJ").AsString().trimmed() : QString());
    // The ST choice of the goods editor.
    bool st = p.stCompleto || p.id <= 0;
    if (!p.uf.isEmpty() && p.uf != NotaFiscal::UfCasa()) st = true;
    dbcCalcST->setEnabled(st);
    m_stPadrao = (!p.uf.isEmpty() && p.uf != NotaFiscal::UfCasa()) ? 1 : 0;
}

// --- buttons ---------------------------------------------------------------------------------------

bool TformNotaFiscalCadastro::direito(QPushButton* b)
{
    // Tests the right named by the button's tool tip and then notes which employee granted it, for
    // use on the goods rows. The master user is recorded as 0. The local f hides the field helper
    // of the same name inside this method.
    const bool ok = TemAcesso(b, FormularioNotaFiscal, QStringLiteral("BOTAO"), b->toolTip());
    const int f = sessao().TagFuncionario;
    m_nota.funcionarioItens = f == UsuarioMestre ? 0 : f;
    return ok;
}

// The one place where the state of the window's controls is decided, to be called after any change
// of note, mode or open editor. The order matters: states from the note first, then the partial
// change and the rights, which only take away. Enabling something after those steps would go round
// them.
void TformNotaFiscalCadastro::AtualizaBotoesNota()
{
    const bool ed = m_nota.editando();
    const bool tem = m_nota.temNota() && m_nota.idMovimento() > 0;
    const bool aberta = tem && !m_nota.fechada();
    // While a goods or service row is open the note can be neither saved nor cancelled; the row
    // has to be settled first, otherwise it would be left half typed in its dataset.
    const bool linha = m_linhaAberta || m_servicoAberto;
    btnNovo->setEnabled(!ed && !m_umaNota);
    btnAlterar->setEnabled(!ed && aberta);
    btnExcluir->setEnabled(!ed && aberta);
    btnSalvar->setEnabled(ed && !linha);
    btnCancelar->setEnabled(ed && !linha);
    btnEncerrar->setEnabled(!ed && aberta);
    btnCancelarNF->setEnabled(!ed && aberta);
    btnAtivar->setEnabled(!ed && tem && m_nota.fechada());
    btnAltParcial->setEnabled(!ed && tem);
    // Follows from the two buttons above: any stored note that is not being changed can be
    // printed, open or closed. It is computed before the rights are applied, so lacking the right
    // to change does not by itself take away printing.
    btnImprimir->setEnabled(btnAlterar->isEnabled() || btnAtivar->isEnabled());
    btnEspelho->setEnabled(!ed && tem);
    btnCentroCustoConta->setEnabled(!ed && tem && m_nota.fechada());
    const bool navegavel = !ed && !linha && !m_umaNota && m_lista && m_lista->Active() && !m_lista->IsEmpty();
    // Notes before and after the current one, reading at most the packet that tells (not the
    // whole list): the rows after it, or above it in a list read from its end.
    bool antes = false, depois = false;
    if (navegavel) {
        DataSet& l = *m_lista;
        // The search list arrives in packets, and the last row read need not be the last row. With
        // 100 rows read and the cursor on row 100, one more packet is fetched; if 150 are there
        // afterwards, 100 < 150 and Next stays enabled. In a list read from its end the missing
        // rows lie above, so the test is made at row 1.
        if (l.temMaisLinhas() && (l.leituraDoFim() ? l.RecNo() <= 1 : l.RecNo() >= l.linhasLidas())) l.buscaMaisLinhas();
        antes = l.RecNo() > 1;
        depois = l.RecNo() < l.linhasLidas();
    }
    btnPrimeiro->setEnabled(antes);
    btnAnterior->setEnabled(antes);
    btnProximo->setEnabled(depois);
    btnUltimo->setEnabled(depois);
    gbDados->setEnabled(ed && !linha);
    // These boxes are outside gbDados, so enabling that group does not reach them and they are set
    // one by one.
    for (QWidget* w : {static_cast<QWidget*>(dbeFrete), static_cast<QWidget*>(dbeSeguro), static_cast<QWidget*>(dbeOutras),
                       static_cast<QWidget*>(dbeDesconto), static_cast<QWidget*>(dbeSTFora), static_cast<QWidget*>(dbeFreteFora),
                       static_cast<QWidget*>(dbeTotalNota), static_cast<QWidget*>(dbeTotalProdutos), static_cast<QWidget*>(dbeBaseICMS),
                       static_cast<QWidget*>(dbeValorICMS), static_cast<QWidget*>(dbeBaseST), static_cast<QWidget*>(dbeValorST),
                       static_cast<QWidget*>(dbeIPI)})
        w->setEnabled(ed && !linha);
    pnRodapeProd->setEnabled(ed && !linha);
    // The instalments do not depend on the note being changed; view mode and an open row editor
    // are what close them.
    gbParcelas->Habilita(!m_visualizar && !linha && tem);
    const bool cupons = !m_visualizar && tem && !pnECF->isVisible();
    sbGridInsereCF->setEnabled(cupons);
    sbGridAlteraCF->setEnabled(cupons && !cdsCupons->IsEmpty());
    sbGridExcluiCF->setEnabled(cupons && !cdsCupons->IsEmpty());
    // These two buttons sit inside pnRodapeProd, so they work only when the footer and the button
    // are both enabled: the first says a change is open, the second that there is a row.
    sbGridAlteraProd->setEnabled(!cdsItensNota->IsEmpty());
    sbGridExcluiProd->setEnabled(!cdsItensNota->IsEmpty());
    pnRodapeServ->setEnabled(ed && !linha && !m_nota.entrada());
    sbGridAlteraServ->setEnabled(!cdsServicosNota->IsEmpty());
    sbGridExcluiServ->setEnabled(!cdsServicosNota->IsEmpty());
    // The partial change leaves only a few fields open.
    if (m_nota.parcial && ed)
        for (QWidget* w : camposParciais()) w->setEnabled(false);
    // Rights are only ever taken away here: a button already disabled by the state of the note is
    // not looked up. The clicks test the right again through direito, which also records the
    // employee.
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnImprimir, btnEncerrar, btnAtivar, btnAltParcial, btnEspelho})
        if (b->isEnabled() && !AcessoLiberado(b, FormularioNotaFiscal, QStringLiteral("BOTAO"), b->toolTip())) b->setEnabled(false);
    // "Cancelar NF" goes with the right of Delete.
    if (btnCancelarNF->isEnabled() && !AcessoLiberado(btnExcluir, FormularioNotaFiscal, QStringLiteral("BOTAO"), btnExcluir->toolTip()))
        btnCancelarNF->setEnabled(false);
    ColoreCampos(this, ed ? CorEdicao : CorNavegacao);
}

// Begins a note after a warning about documents not yet sent and the test of the right. The screen
// is redrawn even when Novo refuses, so that it shows what m_nota now holds; only the steps that
// help typing are skipped then. An outgoing note may have its number box closed by parameter.
void TformNotaFiscalCadastro::btnNovoClick()
{
    if (m_linhaAberta || m_servicoAberto || m_umaNota) return;
    if (AtualizaPainelPendentes()) Dialogos::Mensagem(QStringLiteral("ATENÇÃO - Existe documento fiscal não enviado - ATENÇÃO"));
    if (!direito(btnNovo)) return;
    resetaMemoriaTeclas();
    const bool seguiu = m_nota.Novo();
    CarregaNota();
    pcNota->setCurrentIndex(0);
    AtualizaBotoesNota();
    if (!seguiu) return;
    dblMod->setFocus();
    if (m_nota.entrada())
        Dialogos::Pergunta(QStringLiteral("IMPORTANTE!"), QStringLiteral("ATENÇÃO! Para dar entrada em NFe faça leitura do XML!"), QStringLiteral("OK"));
    else
        dbeNumero->setReadOnly(ligado("ES_BLOQUEAR_NUMERO"));
}

// Opens the loaded note for change. The label is put back to the note's own party type, because
// btnBuscaClick may have changed it. btnAltParcialClick also comes through here, so a partial
// change passes this right as well as its own.
void TformNotaFiscalCadastro::btnAlterarClick()
{
    if (m_linhaAberta || m_servicoAberto) return;
    lblCli->setText(m_nota.entrada() ? QStringLiteral("Nome do fornecedor") : QStringLiteral("Nome do cliente"));
    if (!direito(btnAlterar)) return;
    resetaMemoriaTeclas();
    if (!m_nota.Alterar()) return;
    mostraCabecalho();
    AtualizaBotoesNota();
    dbeNumero->setFocus();
}

// Stores the note and reads it again. It returns nothing: callers such as gravaLinhasNovas learn
// the outcome from whether the note is still in edit, so a refused save must leave without ending
// the edit.
void TformNotaFiscalCadastro::btnSalvarClick()
{
    if (m_linhaAberta || m_servicoAberto || !m_nota.editando()) return;
    // Pressing Save does not take the focus from the party box, so a name typed last has not been
    // searched yet. A name that leads to no party stops the save.
    if (eCli->isModified() && !eCliExit()) return;
    TformPadraoCad::btnSalvarClick();   // the base checks
    pcNota->setCurrentIndex(0);
    // The refusals for dates and CFOP send the user to the box concerned. For the total and for a
    // database refusal there is no single box to go to, so only the header and its conference
    // value are shown again.
    switch (m_nota.Salvar()) {
    case NotaFiscal::RecusaSalvar::Nenhuma:
        break;
    case NotaFiscal::RecusaSalvar::Datas:
        dbeDataEntrada->setFocus();
        return;
    case NotaFiscal::RecusaSalvar::Cfop:
        dblkcbCFOP->setFocus();
        return;
    case NotaFiscal::RecusaSalvar::Total:
    case NotaFiscal::RecusaSalvar::Banco:
        mostraCabecalho();
        return;
    }
    // Remembers the stored note, so that cancelling a later new note comes back to this one. With
    // a single note the id was fixed by the caller and stays.
    if (!m_umaNota) IdMovimento = m_nota.idMovimento();
    m_alterada = true;
    // Kept before the flag is cleared, as the test after the reload still needs to know what kind
    // of change this was.
    const bool eraParcial = m_nota.parcial;
    m_nota.parcial = false;
    m_nota.Carrega(m_nota.idMovimento());
    CarregaNota();
    AtualizaBotoesNota();
    // A partial change of the kind moves the stock of the note's goods.
    if (eraParcial && int(f(m_nota.mov(), "CODTIPONOTA").AsInteger()) != m_nota.tipoAntesParcial && !cdsItensNota->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("O tipo de lançamento foi modificado e esta nota possui mercadorias!\r\rOs saldos de estoque serão alterados!"));
        ReprocessaEstoqueNota();
    }
}

// Leaves the change after a confirmation, which is asked only if one is open. A cancelled new note
// leaves no note in memory, and then the last one shown, held in IdMovimento, is loaded again.
void TformNotaFiscalCadastro::btnCancelarClick()
{
    if (m_linhaAberta || m_servicoAberto) return;
    if (m_nota.editando() &&
        !Dialogos::Confirma(QStringLiteral("Tem certeza que deseja abandonar as Modificações\rfeitas nesta Nota Fiscal?")))
        return;
    m_nota.Cancelar();
    m_nota.parcial = false;
    if (!m_nota.temNota() && IdMovimento > 0) m_nota.Carrega(IdMovimento);
    CarregaNota();
    AtualizaBotoesNota();
}

// Deletion has three outcomes. Done, it marks the list for refreshing and shows the now empty
// note. Refused, nothing on the screen changes. Held up by instalments, it opens them in the
// accounts register, and the note remains; the user must ask for the deletion again afterwards.
void TformNotaFiscalCadastro::btnExcluirClick()
{
    if (m_nota.editando() || m_nota.idMovimento() <= 0) return;
    if (!direito(btnExcluir)) return;
    switch (m_nota.Excluir()) {
    case NotaFiscal::Exclusao::Feita:
        m_alterada = true;
        break;
    case NotaFiscal::Exclusao::Recusada:
        return;
    case NotaFiscal::Exclusao::VerParcelas:
        abreContasDaNota(m_nota.idMovimento());
        m_nota.Carrega(m_nota.idMovimento());
        break;
    }
    CarregaNota();
    AtualizaBotoesNota();
}

// A row of gates before the transport window, from which the documents are issued: stored and at
// rest, right, closing, line of business, stock. The first one that fails ends the action. On
// return the note is loaded again, since issuing can change it.
void TformNotaFiscalCadastro::btnImprimirClick()
{
    if (m_nota.idMovimento() <= 0 || m_nota.editando()) return;
    if (!direito(btnImprimir)) return;
    const int id = m_nota.idMovimento();
    if (ligado("VE_NFE_ENCERRADA") && !m_nota.fechada()) {
        Dialogos::Mensagem(QStringLiteral("Execute o encerramento do documento para emissão de NF-e e NFC-e"));
        return;
    }
    dmENS->qryFoneTag = m_nota.entrada() ? 1 : 0;
    const QString ramo = PegaRamoAtividade();
    if (ramo.contains(QStringLiteral("MEDICINA DO TRABALHO"))) {
        // The note enters the issuing batch once: an existing row only gives a message. In both
        // cases the method goes on to the remaining gates.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM ENS_LOTENOTA WHERE ID_MOVIMENTO = ?"), {id});
        if (q.next()) {
            Dialogos::Mensagem(QStringLiteral("Nota já se encontra no lote de emissão!"));
        } else {
            dmSYS->Executa(QStringLiteral("INSERT INTO ENS_LOTENOTA (ID_MOVIMENTO, STATUS) VALUES (?, 'E')"), {id});
            Dialogos::Mensagem(QStringLiteral("Nota adicionada ao lote de emissão!"));
        }
    }
    if (ramo.contains(QStringLiteral("SOFTWARE"))) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Lançamento:"), QStringLiteral("Nota Venda"),
                                         QStringLiteral("Nota Fiscal"), QStringLiteral("*"));
        // 0 gives up and 1 prints a sale note and ends here; any other answer goes on as an
        // invoice.
        if (r == 0) return;
        if (r == 1) {
            // Printed as a sale note by the sale print form.
            OrigemImpressao().clear();
            TformVendaImpVenda janela(this, id);
            Dialogos::Modal(janela);
            return;
        }
    }
    if (!liberaEstoque()) return;
    if (ligado("GE_NFE_ENCERRADA") && !m_nota.fechada()) {
        Dialogos::Mensagem(QStringLiteral("Nota não encerrada, encerre a nota fiscal para gerar a NF-e"));
        return;
    }
    {
        TformNotaFiscalTransportadoraCad janela(this, this);
        Dialogos::Modal(janela);
    }
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// The stock gate of issuing (ES_MERC_SEM_SALDO_NF 2 or more): an open outgoing note with goods
// short of stock is not issued (with 2, unless the user goes on); an authorised note or a closed
// one always passes.
bool TformNotaFiscalCadastro::liberaEstoque()
{
    const int modo = PegaParametro(QStringLiteral("ES_MERC_SEM_SALDO_NF")).Inteiro(0);
    if (modo < 2 || m_nota.entrada() || m_nota.fechada()) return true;
    // The status is read from the table, not from the loaded note, so an authorisation recorded
    // since the note was opened is seen.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT STATUS_NFE_NFCE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {m_nota.idMovimento()});
    if (q.next() && q.value(0).toString().trimmed() == QStringLiteral("A")) return true;
    if (!m_nota.TemItemSemSaldo()) return true;
    Dialogos::MostraErro(QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão!"));
    // With a mode of 3 or more the shortage is final. With 2 the user may go on, and only that
    // answer returns true. If they decline and GE_CAPTURAR_MERC is 2, the goods can be turned into
    // used goods, but the result is still false: this note is not issued now, because those goods
    // must first come in.
    if (modo != 2) return false;
    if (Dialogos::Confirma(QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão.\r\rProsseguir?"))) return true;
    if (PegaParametro(QStringLiteral("GE_CAPTURAR_MERC")).Inteiro(0) == 2 &&
        Dialogos::Confirma(QStringLiteral("Esta NF possui mercadoria(s) sem saldo para emissão.\r\rSão mercadorias usadas?")))
        converteUsadas();
    return false;
}

// The goods short of stock sold as used goods: they must come in through an incoming note first,
// which takes them from the clipboard.
void TformNotaFiscalCadastro::converteUsadas()
{
    // The rules object answers with the reason for a refusal, and an empty text means success.
    if (const QString recusa = m_nota.ConverteUsadas(); !recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        return;
    }
    Dialogos::Mensagem(QStringLiteral("A nota de entrada deve ser emitida imediatamente!!!\r\rAs mercadorias estão na área de transferência!!!"));
    CarregaNota();
    AtualizaBotoesNota();
}

// The split of a closed note over cost centres and plans of accounts, typed before its
// instalments exist: the instalments take it over when they are made.
void TformNotaFiscalCadastro::btnCentroCustoContaClick()
{
    const int id = m_nota.idMovimento();
    if (id <= 0) return;
    // Instalments marked as excluded do not count. A single live one is enough to refuse, because
    // the split typed here is meant to be taken over by instalments still to be made.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_CONTA FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {id});
    if (q.next()) {
        Dialogos::Mensagem(QStringLiteral("Nota já possui parcelas com C.Custo/P.Conta!"));
        return;
    }
    // These two lists feed the lookups of the split and must outlive it. They are declared before
    // its owner, and locals are destroyed in reverse order, so the split goes first.
    DataSet centros(dmSYS->SQLConn,
                    QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY NOME"));
    DataSet planos(dmSYS->SQLConn, QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY NOME"));
    centros.Open();
    planos.Open();
    DataSet* rateio = NovoRegistro(nullptr, QStringLiteral("cdsEditaPCCC"),
                                   QStringLiteral("SELECT ID_MOVIMENTO, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR FROM ENS_CONTAPCCC "
                                                  "WHERE ID_MOVIMENTO = :ID ORDER BY CODCENTROCUSTO, CODPLANOCONTA"),
                                   QStringLiteral("ENS_CONTAPCCC"), QStringLiteral("ID_MOVIMENTO"));
    const std::unique_ptr<DataSet> dono(rateio);
    // The three fields together identify a row, so one note can have several centres and plans but
    // each pair of them once.
    rateio->setCamposChave({QStringLiteral("ID_MOVIMENTO"), QStringLiteral("CODCENTROCUSTO"), QStringLiteral("CODPLANOCONTA")});
    rateio->BeforePost = [](DataSet& d) {
        // Both codes are the row's key; the share is a percentage of the note.
        if (d.FieldByName(QStringLiteral("CODCENTROCUSTO")).AsInteger() <= 0 || d.FieldByName(QStringLiteral("CODPLANOCONTA")).AsInteger() <= 0)
            throw ErroDados(QStringLiteral("Informe o Centro de Custo e o Plano de Conta!"));
        const double p = d.FieldByName(QStringLiteral("PERCENTUAL")).AsFloat();
        // Zero is refused and 100 accepted: 0.5 and 100 pass, 0 and 100.01 raise the error. The
        // exception stops the post, so the row stays open for correction.
        if (p <= 0 || p > 100) throw ErroDados(QStringLiteral("Percentual inválido: informe de 0,01 a 100!"));
    };
    // The note's id is not a column of the grid, so a new row receives it here; without it the row
    // would lack part of its key.
    rateio->OnNewRecord = [id](DataSet& d) { d.FieldByName(QStringLiteral("ID_MOVIMENTO")).SetAsInteger(id); };
    rateio->adicionaLookup(QStringLiteral("CENTROCUSTO"), TipoCampo::Texto, &centros, QStringLiteral("CODCENTROCUSTO"), QStringLiteral("NOME"),
                           QStringLiteral("CODCENTROCUSTO"))
        .setDisplayLabel(QStringLiteral("Centro de Custo"));
    rateio->adicionaLookup(QStringLiteral("PLANOCONTA"), TipoCampo::Texto, &planos, QStringLiteral("CODPLANOCONTA"), QStringLiteral("NOME"),
                           QStringLiteral("CODPLANOCONTA"))
        .setDisplayLabel(QStringLiteral("Plano de Conta"));
    Campo& percentual = rateio->adicionaCampo(QStringLiteral("PERCENTUAL"), TipoCampo::Moeda);
    percentual.setDisplayLabel(QStringLiteral("Percentual"));
    percentual.setDisplayFormat(QStringLiteral("#,##0.00"));
    rateio->adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda).setVisible(false);
    rateio->setParametro(QStringLiteral("ID"), id);
    rateio->Open();
    AbreCadGrid(QStringLiteral("Centro de Custo por Conta"), rateio);
}

// Prints a text mirror of the note. Choice 1 goes straight to the printer port; the other two
// write a file first and then open the report viewer on it.
void TformNotaFiscalCadastro::btnEspelhoClick()
{
    if (m_nota.idMovimento() <= 0 || m_nota.editando()) return;
    if (!direito(btnEspelho)) return;
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"),
                                           QStringLiteral("Imp.Matricial"), QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
    if (escolha == 0) return;
    const bool modelo2 = PegaParametro(QStringLiteral("ES_MOD_ESPELHO")).Inteiro(0) == 2;
    const EspelhoNota espelho = MontaEspelhoNota(m_nota.idMovimento(), modelo2);
    DocumentoTexto doc(escolha == 1 ? QStringLiteral("LPT1") : QStringLiteral("c:\\rel.txt"));
    for (int i = 0; i < espelho.linhas.size(); ++i) {
        if (i == espelho.condensaAntes) doc.controle(QByteArray(1, '\x0F'));
        doc.linha(espelho.linhas[i]);
        if (i == espelho.normalDepois) doc.controle(QByteArray(1, '\x12'));
    }
    // The document is closed before the viewer is opened, so that the file is complete when it is
    // read.
    doc.fecha();
    if (escolha == 1) return;
    TformRelVideo video(this);
    if (escolha == 2) {
        video.Modo = QStringLiteral("V");
    } else {
        video.Modo = modelo2 ? QStringLiteral("IMnota") : QStringLiteral("I");
        // For printing, the lines are read back from the file and handed over, leaving out those
        // that are just "IN".
        for (const QString& l : TformRelVideo::lerArquivoRelatorio())
            if (l != QStringLiteral("IN")) video.Linhas << l;
    }
    Dialogos::Modal(video);
}

// Closes the note in three stages: questions and rights, then one transaction for everything that
// must stand or fall together, then the ECF balance and the instalments. An exception or refusal
// in the second stage leaves the note open as stored; a problem in the third does not undo the
// closing.
void TformNotaFiscalCadastro::btnEncerrarClick()
{
    if (m_linhaAberta || m_servicoAberto || m_nota.editando() || m_nota.idMovimento() <= 0) return;
    // Instalments settled at once are settled by the employee whose password closed the note.
    int funcionarioBaixa = 0;
    sessao().FuncionarioBaixa = 0;
    // The right is tested through a callback, so PodeEncerrar decides at which point of its own
    // checks to ask. The employee found there is kept in a local, because later right checks may
    // change the session's tag; the master user counts as none.
    const bool pode = m_nota.PodeEncerrar([&] {
        if (!direito(btnEncerrar)) return false;
        const int tag = sessao().TagFuncionario;
        if (tag > 0 && tag != UsuarioMestre) funcionarioBaixa = tag;
        return true;
    });
    if (!pode) {
        mostraCabecalho();
        AtualizaBotoesNota();
        return;
    }
    const bool compra = m_nota.entrada() && !m_nota.emprestimo;
    // The question about labels is put before the transaction is begun; only the answer is used
    // inside it.
    const bool etiquetas = compra && ligado("ES_ETIQ_PROD_ACUM") && !ligado("GE_SOMENTE_FI") &&
                           Dialogos::Confirma(QStringLiteral("Lançar as mercadorias desta Nota no lote para\remissão de Etiquetas?"));
    sessao().FuncionarioBaixa = funcionarioBaixa;
    const int id = m_nota.idMovimento();
    // The closing stamp, the stock, the costs and the labels: all or nothing.
    emTransacao(id, [&] {
        // The stamp comes first and the note is read again at once, so that the stock run below
        // works on a note that is already closed.
        if (!m_nota.GravaEncerramento(sessao().IdUsuario)) return false;
        m_nota.Carrega(id);
        CarregaNota();
        if (ligado("GE_TRABALHA_GRADE")) {
            // Makes sure every product of the note has its grade rows before the stock is
            // recomputed. Rows without a product, with code 0, are passed over.
            DataSet* it = cdsItensNota;
            for (it->First(); !it->Eof(); it->Next())
                if (const int produto = int(f(*it, "CODIGOMERCADORIA").AsInteger()); produto > 0) CompletaGradeMercadoria(produto);
        }
        ReprocessaEstoqueNota();
        if (compra) m_nota.AtualizaCustosMercadorias(false);
        if (etiquetas) m_nota.LoteEtiquetas(1);
        return true;
    });
    // The outcome is read from the reloaded note rather than from the result of the transaction.
    // The session's settling employee is cleared on this path too, so it cannot pass to a later
    // action.
    if (!m_nota.fechada()) {
        sessao().FuncionarioBaixa = 0;
        CarregaNota();
        AtualizaBotoesNota();
        return;
    }
    m_alterada = true;
    m_nota.AtualizaSaldoECF();
    parcelasNoEncerramento(funcionarioBaixa);
    sessao().FuncionarioBaixa = 0;
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// Runs the writing of an action in one transaction; on a refusal or an error nothing of it stays
// and the note is shown as stored.
bool TformNotaFiscalCadastro::emTransacao(int id, const std::function<bool()>& trabalho)
{
    // The transaction object lives inside the try block. When the work returns false or throws, it
    // is destroyed without a commit before the note is loaded again, so Carrega reads the stored
    // state and not the abandoned one. An exception is passed on to the caller after that reload.
    bool feito = false;
    try {
        Transacao t(dmSYS->SQLConn);
        feito = trabalho();
        if (feito) t.commit();
    } catch (...) {
        m_nota.Carrega(id);
        throw;
    }
    if (!feito) m_nota.Carrega(id);
    return feito;
}

// The accounts register on the note's instalments, where a settlement can be undone.
void TformNotaFiscalCadastro::abreContasDaNota(int idMovimento)
{
    TformContaCadastro::AbreContas(this, m_nota.entrada() ? QStringLiteral("P") : QStringLiteral("R"), QStringLiteral("NF"), 0, idMovimento);
}

// Opens a closed note again, undoing what the closing did in one transaction. Two checks come
// first: the Sintegra rule with its own right, given as a callback, and PodeAtivar, which may ask
// for the accounts register to be opened so that instalments can be dealt with before another try.
void TformNotaFiscalCadastro::btnAtivarClick()
{
    if (m_linhaAberta || m_servicoAberto || m_nota.editando() || m_nota.idMovimento() <= 0) return;
    if (!direito(btnAtivar)) return;
    if (!m_nota.VerificaSintegra([this] {
            return TemAcesso(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Alterar notas enviadas para o Sintegra"));
        }))
        return;
    const int id = m_nota.idMovimento();
    bool abrirContas = false;
    if (!m_nota.PodeAtivar(&abrirContas)) {
        if (abrirContas) abreContasDaNota(id);
        AtualizaBotoesNota();
        return;
    }
    // The message about costs is held back until the transaction has ended, so it appears only
    // when the reopening was really stored.
    bool custoDesligado = false;
    const bool ativou = emTransacao(id, [&] {
        if (!m_nota.GravaAtivacao(sessao().IdUsuario, &custoDesligado)) return false;
        // The same call as at closing with the opposite sign: 1 puts the goods in the label batch
        // and -1 takes them out.
        if (m_nota.entrada() && ligado("ES_ETIQ_PROD_ACUM")) m_nota.LoteEtiquetas(-1);
        m_nota.Carrega(id);
        CarregaNota();
        ReprocessaEstoqueNota();
        return true;
    });
    if (ativou) {
        m_alterada = true;
        if (custoDesligado) m_nota.AvisaCustoDesligado();
        m_nota.AtualizaSaldoECF();
    }
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// Cancels the invoice by giving it another kind, not by deleting it. It uses the right of Delete.
// The kind asked for comes back as a code, and 0 or less means the user gave up; kind and stock
// are then written together.
void TformNotaFiscalCadastro::btnCancelarNFClick()
{
    if (m_linhaAberta || m_servicoAberto || m_nota.editando() || m_nota.idMovimento() <= 0) return;
    if (!direito(btnExcluir)) return;
    const int novo = m_nota.PerguntaCancelamentoNF();
    if (novo <= 0) return;
    const int id = m_nota.idMovimento();
    // The kind and the stock it moves: together.
    if (emTransacao(id, [&] {
            if (!m_nota.GravaTipoNF(novo)) return false;
            m_nota.Carrega(id);
            CarregaNota();
            ReprocessaEstoqueNota();
            return true;
        }))
        m_alterada = true;
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

// The controls closed during a partial change. The two footers are containers, so naming them
// closes their buttons as well. What is not named stays as the normal change leaves it, among them
// dates, number, kind, CFOP and the ICMS base and value.
QList<QWidget*> TformNotaFiscalCadastro::camposParciais() const
{
    return {dbeFatura, dblcbPlano, dbeValorServico, dbeBaseST, dbeValorST, dbeSTFora, dbeTotalProdutos, dbeFrete, dbeFreteFora,
            dbeSeguro, dbeOutras, dbeIPI, dbeDesconto, dbeTotalNota, dbrgCustos, pnRodapeServ, pnRodapeProd};
}

// The flag is set before btnAlterarClick because that method recomputes the buttons and must
// already see it. If the change does not open, for lack of a right or a refusal, the flag is taken
// back, otherwise the next full change would be treated as partial.
void TformNotaFiscalCadastro::btnAltParcialClick()
{
    if (m_linhaAberta || m_servicoAberto || m_nota.editando() || m_nota.idMovimento() <= 0) return;
    if (!direito(btnAltParcial)) return;
    if (!m_nota.VerificaSintegra([this] {
            return TemAcesso(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Alterar notas enviadas para o Sintegra"));
        }))
        return;
    Dialogos::Mensagem(QStringLiteral("Será permitido a alteração de apenas alguns campos!\r\rOs demais somente ativando a nota fiscal, pois "
                                      "influenciará\rno processamento final."));
    m_nota.parcial = true;
    btnAlterarClick();
    if (!m_nota.editando()) m_nota.parcial = false;
    AtualizaBotoesNota();
}

// Moves the cursor of the search window's own list and loads the note it lands on, so that list
// follows. It does nothing with a single note, an open edit or an open row. IdMovimento moves
// along, which makes a later cancel return to the note now shown.
void TformNotaFiscalCadastro::navega(const std::function<void(DataSet&)>& mover)
{
    if (!m_lista || m_umaNota || m_nota.editando() || m_linhaAberta || m_servicoAberto || !m_lista->Active() || m_lista->IsEmpty()) return;
    mover(*m_lista);
    const int id = int(m_lista->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    if (id <= 0) return;
    IdMovimento = id;
    m_nota.Carrega(id);
    CarregaNota();
    AtualizaBotoesNota();
}

void TformNotaFiscalCadastro::btnPrimeiroNotaClick() { navega([](DataSet& l) { l.First(); }); }
void TformNotaFiscalCadastro::btnAnteriorNotaClick() { navega([](DataSet& l) { l.Prior(); }); }
void TformNotaFiscalCadastro::btnProximoNotaClick() { navega([](DataSet& l) { l.Next(); }); }
void TformNotaFiscalCadastro::btnUltimoNotaClick() { navega([](DataSet& l) { l.Last(); }); }

// OrigemBaixa must be set before the form opens, as it tells where the request comes from; the
// form reaches the goods rows through ItensNotaFiscalAberta. The product search is refreshed
// afterwards, because balances may have changed.
void TformNotaFiscalCadastro::ReprocessaEstoqueNota()
{
    OrigemBaixa = QStringLiteral("NF");
    AbreFormModal<TformEstoqueReprocessaSaldo>(this);
    AtualizaBuscaMercadoria();
}

// Decides what becomes of the instalments once the note is closed. Existing ones are kept, with
// their values adjusted, unless the user picks the first answer; dismissing the question therefore
// keeps them. If they are to be made again, they are deleted and the question about generating is
// not asked a second time.
void TformNotaFiscalCadastro::parcelasNoEncerramento(int funcionarioBaixa)
{
    bool gerarNovamente = false;
    if (!m_nota.Parcelas().isEmpty()) {
        pcNota->setCurrentWidget(findChild<QWidget*>(QStringLiteral("tsParcelas")));
        Dialogos::Mensagem(QStringLiteral("Já existem parcelas geradas para esta nota!\r\rNão houve alteração no valor da nota!"));
        if (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Em relação às parcelas da nota:"),
                               QStringLiteral("Gerá-las novamente"), QStringLiteral("Manter as existentes")) != 1) {
            m_nota.AjustaValorParcelas();
            return;
        }
        m_nota.ExcluiParcelas();
        gerarNovamente = true;
    }
    DataSet& m = m_nota.mov();
    // Instalments need a document number and a party. The two further tests leave out a line of
    // business and a setting in which this window does not create them.
    const bool temFatura = m_nota.nota().Active() && !m_nota.nota().IsEmpty() &&
                           !f(m_nota.nota(), "NUMEROFATURA").AsString().trimmed().isEmpty();
    if (!temFatura || f(m, "ID_CLIFOR").IsNull() || PegaRamoAtividade().contains(QStringLiteral("MEDICINA DO TRABALHO")) ||
        ligado("GE_SOMENTE_FI"))
        return;
    if (!gerarNovamente && !Dialogos::Confirma(QStringLiteral("Gerar Parcelas?"))) return;
    criaParcelas(funcionarioBaixa);
}

// Hands the note's data to the account window and, when instalments come out of it, brings the
// condition and document back to the note. The employee is the one who closed the note, or 0 when
// the call comes from the instalments tab.
void TformNotaFiscalCadastro::criaParcelas(int funcionarioBaixa)
{
    DataSet& m = m_nota.mov();
    const int id = m_nota.idMovimento();
    const int tipoNota = int(f(m, "CODTIPONOTA").AsInteger());
    TformContaInclui conta(this);
    conta.SetTipoConta(m_nota.entrada() ? QStringLiteral("P") : QStringLiteral("R"));
    conta.Origem.clear();
    conta.IdMovimento = id;
    conta.IdCliFor = int(f(m, "ID_CLIFOR").AsInteger());
    conta.DataEmissao = f(m, "DTEMISSAO").AsDate();
    conta.TipoContabil = cdsTipoNota->Lookup(QStringLiteral("CODTIPONOTA"), tipoNota, QStringLiteral("BAIXASALDO")).toString().trimmed() ==
                         QStringLiteral("S");
    conta.ValorNota = f(m, "VALORNOTA").AsCurrency();
    // -1 stands for no condition, so that it is not confused with a code read from the field.
    conta.CodCondicao = f(m, "CODCONDICAOPAGAMENTO").IsNull() ? -1 : int(f(m, "CODCONDICAOPAGAMENTO").AsInteger());
    conta.Documento = f(m_nota.nota(), "NUMEROFATURA").AsString().trimmed();
    conta.SetCategoria(QStringLiteral("C"));
    conta.IdFuncionario = funcionarioBaixa;
    Dialogos::Modal(conta);
    // The note follows the condition and the document of its first instalment.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODCONDICAOPAGAMENTO, DOCORIGINAL FROM CNT_CONTA WHERE ID_MOVIMENTO = ? "
                                                "AND (STATUS IS NULL OR STATUS <> 'E') ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {id});
    // No live instalment means the window was left without creating any, and the note stays
    // untouched.
    if (!q.next()) return;
    Transacao t(dmSYS->SQLConn);
    // IS DISTINCT FROM also compares nulls: a note without a condition is updated to 3, while one
    // that already has 3 is not written at all. An empty value of the instalment never erases what
    // the note has.
    if (!q.value(0).isNull())
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ? WHERE ID_MOVIMENTO = ? AND "
                                      "CODCONDICAOPAGAMENTO IS DISTINCT FROM ?"),
                       {q.value(0), id, q.value(0)});
    if (!q.value(1).toString().trimmed().isEmpty())
        dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET NUMEROFATURA = ? WHERE ID_MOVIMENTO = ? AND "
                                      "NUMEROFATURA IS DISTINCT FROM ?"),
                       {q.value(1).toString().trimmed(), id, q.value(1).toString().trimmed()});
    t.commit();
    // The new instalments in the accounts register.
    abreContasDaNota(id);
}

// Escape and the close request arrive here and undo one layer at a time: an open goods row, then
// an open service row. A note being changed cannot be left this way; it has to be saved or
// cancelled first. Only a window at rest closes.
void TformNotaFiscalCadastro::reject()
{
    if (m_linhaAberta) {
        btnCancelarProdClick();
        return;
    }
    if (m_servicoAberto) {
        btnCancelarServClick();
        return;
    }
    if (m_nota.editando()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Ediçao!"));
        return;
    }
    QDialog::reject();
}

void TformNotaFiscalCadastro::somaimpostos()
{
    m_nota.somaimpostos();
    mostraCabecalho();
}

// The goods are added up into the note by m_nota; the header is then shown again because the
// conference value follows from those totals.
void TformNotaFiscalCadastro::TotalizaItens()
{
    lIcmsItens->setText(TextoIcmsItens(m_nota.TotalizaItens()));
    mostraCabecalho();
}

// --- party ----------------------------------------------------------------------------------------

bool TformNotaFiscalCadastro::eCliExit()
{
    // Returns true also when there was nothing to do, so callers can read false as "do not go on":
    // a name was typed and no party came of it.
    if (!m_nota.editando() || !eCli->isModified()) return true;
    // Cleared before the search, because the search may move the focus and bring this method in
    // again; the second call then finds nothing to do.
    eCli->setModified(false);
    const QString texto = eCli->text().trimmed();
    if (texto.isEmpty()) return true;
    // The type chosen with the filter button wins over the note's own, so an outgoing note can be
    // addressed to a supplier.
    const int id = ServicosCliFor::Acha(texto, m_tipoBusca.isEmpty() ? m_nota.tipoCliFor() : m_tipoBusca);
    if (id <= 0) {
        eCli->setFocus();
        return false;
    }
    f(m_nota.mov(), "ID_CLIFOR").SetValue(id);
    // The party is loaded first because the suggested CFOP depends on it, and the header comes
    // last to show the nature of that CFOP.
    CarregaCliFor();
    m_nota.PresetCFOP();
    mostraCabecalho();
    // A company customer of an NF-e without an answer on ICMS credit.
    if (ligado("GE_NFE") && !m_nota.entrada() && m_nota.parte().pessoa == QStringLiteral("J") && m_nota.parte().creditoIcms.isEmpty()) {
        const int r = Dialogos::Pergunta(QStringLiteral("Cliente gera crédito de ICMS"),
                                         QStringLiteral("- Informação obrigatória para NF Eletrônica.\r- A responsabilidade é do usuário do sistema."),
                                         QStringLiteral("Sim"), QStringLiteral("Não"));
        if (r == 1 || r == 2) {
            // The answer goes into the customer's record, not the note, so it is asked once per
            // customer. The party is loaded again so that the next pass sees it; leaving the
            // question without an answer writes nothing.
            dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIFOR SET CREDITO_ICMS = ? WHERE ID_CLIFOR = ?"),
                           {r == 1 ? QStringLiteral("S") : QStringLiteral("N"), id});
            CarregaCliFor();
        }
    }
    return true;
}

// Chooses the party from a register window, which writes the id into the movement's field itself.
// The steps after it are the same as for a typed name, then the focus goes on to the CFOP.
void TformNotaFiscalCadastro::btnCadCliForClick()
{
    if (!m_nota.editando()) return;
    const bool entrada = m_nota.entrada();
    if (!ServicosCliFor::Escolhe(this, entrada ? 2 : 1, entrada ? QStringLiteral("Buscar Fornecedores") : QStringLiteral("Buscar Clientes"),
                                 m_nota.mov(), QStringLiteral("ID_CLIFOR")))
        return;
    CarregaCliFor();
    m_nota.PresetCFOP();
    mostraCabecalho();
    dblkcbCFOP->setFocus();
}

// Changes only how the next typed name is searched and the label above it. The party already on
// the note is not touched.
void TformNotaFiscalCadastro::btnBuscaClick()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Filtrar:"), QStringLiteral("Cliente"), QStringLiteral("Fornecedor"));
    if (r != 1 && r != 2) return;
    m_tipoBusca = r == 1 ? QStringLiteral("C") : QStringLiteral("F");
    lblCli->setText(r == 1 ? QStringLiteral("Nome do cliente") : QStringLiteral("Nome do fornecedor"));
}

// --- freight row ----------------------------------------------------------------------------------

void TformNotaFiscalCadastro::C1Click()
{
    if (m_nota.idMovimento() <= 0 || m_linhaAberta) return;
    // Fills a plain combo with a leading empty item, so that "none" can be chosen and reads as 0.
    // These combos are not bound to fields because the freight row is handed over as values when
    // confirmed.
    const auto enche = [](QComboBox* cb, DataSet* ds, const char* chave, const char* texto) {
        cb->clear();
        cb->addItem(QString(), QVariant());
        for (ds->First(); !ds->Eof(); ds->Next())
            cb->addItem(ds->FieldByName(QLatin1String(texto)).AsString().trimmed(), ds->FieldByName(QLatin1String(chave)).Value());
    };
    enche(cbCstFrete, cdsCST, "CODCST", "CODCST");
    enche(cbAliquotaFrete, cdsAliquota, "CODALIQUOTA", "ABREVIACAO");
    // The CFOP list may still be narrowed by the goods editor, and filling the combo from it then
    // would miss codes.
    cdsListaCFOPItem->setFiltered(false);
    enche(cbCfopFrete, cdsListaCFOPItem, "CODCFOP", "CFOP");
    eBaseFrete->setText(QStringLiteral("0"));
    eValorFrete->setText(QStringLiteral("0"));
    pcNota->setCurrentWidget(dbgProdutos->parentWidget()->parentWidget());
    gbFrete->setVisible(true);
    cbCstFrete->setFocus();
}

// The freight is passed on as plain values; a combo left on its empty item arrives as 0 or as an
// empty text. If GravaFrete refuses, the box stays open with what was typed.
void TformNotaFiscalCadastro::btnConfirmaFreteClick()
{
    const auto valor = [](QLineEdit* e) { return Currency::deTextoOuZero(e->text()); };
    if (!m_nota.GravaFrete(cbCstFrete->currentText().trimmed(), cbAliquotaFrete->currentData().toInt(), cbCfopFrete->currentData().toInt(),
                           valor(eBaseFrete), valor(eValorFrete)))
        return;
    abreItens();
    gbFrete->setVisible(false);
}

// Narrows a CFOP list to the range that fits this note. The range is computed when the box is
// entered and copied into the filter, so it reflects the party at that moment. It is lifted on
// leaving, because the texts of codes outside the range are looked up in these same lists.
void TformNotaFiscalCadastro::filtraCfop(DataSet* lista, bool filtra)
{
    if (!filtra) {
        lista->setFiltered(false);
        return;
    }
    const FaixaCfop faixa = m_nota.FaixaCFOP();
    lista->OnFilterRecord = [faixa](DataSet& ds) { return faixa.contem(ds.FieldByName(QStringLiteral("CFOP")).AsString().trimmed().toInt()); };
    lista->setFiltered(true);
}

// Rules of leaving the number box: it proposes the invoice document, refuses a repeated number,
// asks for the cities of a CT-e and decides whether the number can be typed. The order counts,
// since a repeated number ends the method before the later steps.
void TformNotaFiscalCadastro::numeroExit()
{
    DataSet& m = m_nota.mov();
    if (!m.emEdicao()) return;
    const QString numero = f(m, "NUMERO").AsString().trimmed();
    DataSet& n = m_nota.nota();
    // An empty document number takes the note's own, so note 000123 gets document 000123. A
    // document already typed is left alone, and "PENDENTE" is a placeholder, not a number to copy.
    if (numero != QStringLiteral("PENDENTE") && n.emEdicao() && f(n, "NUMEROFATURA").AsString().trimmed().isEmpty() && !numero.isEmpty())
        f(n, "NUMEROFATURA").SetValue(numero);
    const int modelo = int(f(n, "CODMODELONF").AsInteger());
    // Only outgoing notes are tested, as incoming numbers are given by different suppliers. A
    // number counts as repeated within the same model, and the note's own id is excluded so that a
    // change does not clash with itself.
    if (!m_nota.entrada() && !numero.isEmpty() && numero != QStringLiteral("PENDENTE") && modelo > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO FROM VW_NOTAFISCAL M WHERE NOT M.NUMERO IS NULL AND M.NUMERO = ? AND "
                                                    "M.ID_MOVIMENTO <> ? AND M.CODMODELONF = ? AND M.TIPO = 'SAIDA'"),
                                     {numero, m_nota.idMovimento(), modelo});
        if (q.next()) {
            const QString nome = cdsModelo->Lookup(QStringLiteral("CODMODELONF"), modelo, QStringLiteral("NOME")).toString().trimmed();
            Dialogos::Mensagem(QStringLiteral("Número \"") + numero + QStringLiteral("\" repetido para o modelo \"") + nome + QStringLiteral("\" !"));
            f(m, "NUMERO").Clear();
            dbeNumero->setFocus();
            return;
        }
    }
    // A CT-e carries the cities of its transport.
    const int cte = PegaParametroInteiro(QStringLiteral("ES_MODELO_CTE_SPED"));
    if (cte > 0 && modelo == cte) {
        // The list of cities is read the first time a CT-e is met and stays open for the life of
        // the window.
        if (!cdsCidadesCTe->Active()) cdsCidadesCTe->Open();
        Dialogos::Mensagem(QStringLiteral("Informe a Cidade Origem/Destino para continuar com o cadastro"));
        gbCidadeCTe->show();
        dblCidadeOrigem->setFocus();
    } else {
        gbCidadeCTe->hide();
    }
    const QString nomeModelo = modelo > 0 ? cdsModelo->Lookup(QStringLiteral("CODMODELONF"), modelo, QStringLiteral("NOME")).toString().trimmed() : QString();
    // Models 55 and 65 are the electronic ones, recognised by the beginning of the model's name,
    // and their number is not typed by hand. For others the parameter decides, on outgoing notes
    // only.
    dbeNumero->setReadOnly(nomeModelo.startsWith(QStringLiteral("55")) || nomeModelo.startsWith(QStringLiteral("65")) ||
                           (!m_nota.entrada() && ligado("ES_BLOQUEAR_NUMERO")));
}

// Models 55 and 57 must have a series, and a blank one sends the user back. Otherwise the series
// is brought to its normal form and written only if that differs, so merely passing through the
// box does not alter the row.
void TformNotaFiscalCadastro::serieExit()
{
    DataSet& n = m_nota.nota();
    if (!n.emEdicao()) return;
    const QString serie = f(n, "SERIE").AsString();
    const int modelo = int(f(n, "CODMODELONF").AsInteger());
    const QString nome = modelo > 0 ? cdsModelo->Lookup(QStringLiteral("CODMODELONF"), modelo, QStringLiteral("NOME")).toString().trimmed() : QString();
    if ((nome.startsWith(QStringLiteral("55")) || nome.startsWith(QStringLiteral("57"))) && serie.trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Série inválida!"));
        dbSerie->setFocus();
        return;
    }
    const QString normal = NormalizaSerie(serie);
    if (normal != serie) f(n, "SERIE").SetValue(normal);
}

// --- goods rows -----------------------------------------------------------------------------------

void TformNotaFiscalCadastro::sbGridInsereProdClick()
{
    if (m_linhaAberta || !m_nota.editando()) return;
    // True means the matter was dealt with another way, by a capture, a message or the capture
    // box, and no row is to be opened by hand.
    if (ofereceCaptura()) return;
    if (PegaRamoAtividade().contains(QStringLiteral("MEDICINA DO TRABALHO"))) {
        Dialogos::Mensagem(QStringLiteral("Módulo de Estoque não incluso neste sistema!"));
        return;
    }
    // Clears what is remembered of the previous row. Without it, typing the same code as before
    // would look unchanged and codigoSaiu would not load the product into the new row.
    m_qtAnterior = 0;
    m_produtoAntes = 0;
    m_codigoLembrado.clear();
    edtCodigo->clear();
    dbeProduto3->clear();
    dbeNCM->clear();
    m_descricaoAoEntrar.clear();
    m_nota.itens().Append();
    // The flag must be set before the focus moves, because itemEntrou ignores the boxes as long as
    // no editor is open.
    m_linhaAberta = true;
    pnProdutos->setVisible(true);
    AtualizaBotoesNota();
    atualizaPainelSt();
    if (PegaParametro(QStringLiteral("ES_FOCO_PREFERIDO")).Texto().trimmed().startsWith(QLatin1Char('D'))) dbeProduto3->setFocus();
    else edtCodigo->setFocus();
}

// The first goods row of an outgoing note may be captured from sale documents instead.
bool TformNotaFiscalCadastro::ofereceCaptura()
{
    // A number the billing queue left over is not captured by a row begun by hand.
    CapturaOS::NumeroFila().clear();
    if (m_nota.entrada()) return ofereceAreaTransferencia();
    // The offer is made only for the first row: with goods already in the note it is never
    // repeated, which also keeps it out of the way when row after row is typed.
    if (!ligado("ES_CAPTURAR_MERC") || !m_nota.itens().IsEmpty()) return false;
    const int modo = PegaParametro(QStringLiteral("GE_CAPTURAR_MERC")).Inteiro(0);
    if (modo != 1 && modo != 2) return false;
    const int r = modo == 1 ? Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Capturar Mercadorias de:"),
                                                 QStringLiteral("Pedido de Venda"), QStringLiteral("Orçamento"), QStringLiteral("Não capturar"))
                            : Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Capturar Mercadorias?"), QStringLiteral("Sim"),
                                                 QStringLiteral("Não"));
    // In mode 1 the answers 1 and 2 are both captures, of orders and of budgets; in mode 2 only 1
    // is. So answer 2 goes on in mode 1 and falls back to typing in mode 2.
    if (r != 1 && (modo == 2 || r != 2)) return false;
    if (f(m_nota.mov(), "ID_CLIFOR").IsNull() || f(m_nota.nota(), "CODCFOP").IsNull()) {
        Dialogos::MostraAviso(QStringLiteral("Dados incompletos!!!\rCliente e CFOP obrigatórios!"));
        // Returns true although nothing was captured: the user has to fill in customer and CFOP
        // first, and no row is opened meanwhile.
        return true;
    }
    if (modo == 2) {
        capturaPelaJanela(QString());
        return true;
    }
    // "N" and "S" tell the search by number which kind of document to look for;
    // btnAdicionarCapturaClick asks for a closed document only with "N".
    m_tipoCaptura = r == 1 ? QStringLiteral("N") : QStringLiteral("S");
    limpaCaptura();
    gbCapturar->setVisible(true);
    eNota->setFocus();
    return true;
}

// The first goods row of an incoming note may be the goods left in the main window's clipboard
// (the used goods of an outgoing note that could not be issued): written and stored with the note,
// and the clipboard emptied only once they are stored.
bool TformNotaFiscalCadastro::ofereceAreaTransferencia()
{
    if (!ligado("ES_CAPTURAR_MERC") || !m_nota.itens().IsEmpty()) return false;
    const QList<AreaTransferenciaMercadorias::Linha> linhas = AreaTransferenciaMercadorias::Linhas();
    if (linhas.isEmpty() || !Dialogos::Confirma(QStringLiteral("Capturar Mercadorias da área de transferência?"))) return false;
    if (f(m_nota.nota(), "CODCFOP").IsNull()) {
        Dialogos::MostraAviso(QStringLiteral("Dados incompletos!!!\rCFOP obrigatório!"));
        return true;
    }
    gravaLinhasNovas([&] { m_nota.CapturaAreaTransferencia(linhas); });
    // A note still in edit means the save was refused and the rows were undone, so the goods stay
    // in the clipboard for another try.
    if (!m_nota.editando()) AreaTransferenciaMercadorias::Esvazia();
    return true;
}

// The capture window writes the rows; the note is then stored with them (nothing of them is
// kept when the store is refused).
void TformNotaFiscalCadastro::capturaPelaJanela(const QString& numeroFila)
{
    TformNotaFiscalCapturar janela(this, m_nota, numeroFila);
    Dialogos::Modal(janela);
    // Any other tag means the window was left without a capture, and the note remains in change.
    if (janela.Tag != 99) return;
    // The window has already put the rows into the note, so there is nothing left to fill in; the
    // call is made for the save, the transaction and the undoing on refusal.
    gravaLinhasNovas([] {});
}

// A new invoice the billing queue made for a sale: the sale's goods captured at once.
void TformNotaFiscalCadastro::capturaDaFila()
{
    // The number is copied, not referenced, because the shared one is cleared below while this one
    // is still in use. It is cleared whether the capture succeeds or is given up, so the next
    // invoice does not capture the same sale again.
    const QString numero = CapturaOS::NumeroFila();
    if (numero.isEmpty() || m_visualizar || m_nota.entrada() || m_nota.idMovimento() <= 0 ||
        PegaParametro(QStringLiteral("GE_CAPTURAR_MERC")).Inteiro(0) != 2)
        return;
    // The queue hands over a stored invoice, which must be in change before rows can be added.
    if (!m_nota.editando() && !m_nota.Alterar()) {
        CapturaOS::NumeroFila().clear();
        return;
    }
    mostraCabecalho();
    AtualizaBotoesNota();
    capturaPelaJanela(numero);
    CapturaOS::NumeroFila().clear();
}

// Empties the selection together with the permissions to invoice again, so neither survives into
// another capture.
void TformNotaFiscalCadastro::limpaCaptura()
{
    m_selecao.clear();
    m_refaturar.clear();
    meCapturar->clear();
    meID->clear();
    eNota->clear();
}

void TformNotaFiscalCadastro::mostraSelecao()
{
    const auto [linhas, ids] = NotaFiscal::TextosSelecao(m_selecao, 51);
    meCapturar->setPlainText(linhas);
    meID->setPlainText(ids);
    eNota->clear();
    eNota->setFocus();
}

// Adds a document by its number after four tests in turn: it exists, it is closed (or the
// parameter allows open ones), it was not invoiced before unless the user insists, and it is not
// in the selection yet. Only then does it enter the list.
void TformNotaFiscalCadastro::btnAdicionarCapturaClick()
{
    const QString numero = eNota->text().trimmed();
    if (numero.isEmpty()) return;
    const auto doc = NotaFiscal::BuscaDocumentoCaptura(numero, m_tipoCaptura);
    if (!doc) {
        Dialogos::Mensagem(QStringLiteral("Nota não encontrada!"));
        eNota->setFocus();
        return;
    }
    if (m_tipoCaptura == QStringLiteral("N") && !doc->fechado) {
        Dialogos::MostraAviso(QStringLiteral("Nota não encerrada!"));
        if (!ligado("ES_CAP_NF_ATIVA")) return;
    }
    const QString faturada = m_nota.FaturadaEm(doc->id);
    if (!faturada.isEmpty()) {
        if (!Dialogos::Confirma(QStringLiteral("Nota já faturada! Nota Fiscal nº ") + faturada + QStringLiteral(" !!!\r\rDeseja faturar novamente?")))
            return;
        // The consent to invoice again is kept per document, as the capture itself needs to know
        // for which ones it was given.
        if (!m_refaturar.contains(doc->id)) m_refaturar << doc->id;
    }
    if (NotaFiscal::PosicaoNaSelecao(m_selecao, numero) >= 0) {
        Dialogos::Mensagem(QStringLiteral("Nota já Selecionada!"));
        return;
    }
    m_selecao << *doc;
    mostraSelecao();
}

// Removes by the number typed in the box and withdraws the consent to invoice again along with it.
// An unknown number only redraws the list.
void TformNotaFiscalCadastro::btnRemoverCapturaClick()
{
    if (const int i = NotaFiscal::PosicaoNaSelecao(m_selecao, eNota->text()); i >= 0) {
        m_refaturar.removeAll(m_selecao[i].id);
        m_selecao.removeAt(i);
    }
    mostraSelecao();
}

// Brings the goods of the chosen documents into the note and stores it. With services apart, the
// capture is told to leave them out, and a second note is made for them only after this one has
// been stored.
void TformNotaFiscalCadastro::btnCapturarClick()
{
    if (m_selecao.isEmpty() || !m_nota.editando()) return;
    QList<int> ids;
    for (const NotaFiscal::DocumentoCaptura& d : std::as_const(m_selecao)) ids << d.id;
    const bool separada = ligado("ES_CAPTURA_SERV") && Dialogos::Confirma(QStringLiteral("Capturar serviços em nota fiscal separada?"));
    gbCapturar->setVisible(false);
    gravaLinhasNovas([&] { m_nota.CapturaMercadorias(ids, m_refaturar, !separada); });
    limpaCaptura();
    if (separada && !m_nota.editando() && m_nota.idMovimento() > 0) notaServicosSeparada(ids);
}

// The services of the captured documents in a new note of their own, for the same customer,
// payment condition and kind, with the services CFOP of the customer's state.
void TformNotaFiscalCadastro::notaServicosSeparada(const QList<int>& documentos)
{
    // m refers to the dataset of the current note, and after btnNovoClick that same dataset holds
    // the new one. The customer, condition, kind and state test are therefore copied into locals
    // first; read later they would be those of the empty note.
    DataSet& m = m_nota.mov();
    const int cliente = int(f(m, "ID_CLIFOR").AsInteger()), condicao = int(f(m, "CODCONDICAOPAGAMENTO").AsInteger()),
              tipo = int(f(m, "CODTIPONOTA").AsInteger());
    const bool dentro = m_nota.dentroEstado();
    btnNovoClick();
    // If the new note was refused, nothing is written; the goods note stored before is not
    // affected.
    if (!m_nota.editando()) return;
    if (cliente > 0) f(m, "ID_CLIFOR").SetValue(cliente);
    if (condicao > 0) f(m, "CODCONDICAOPAGAMENTO").SetValue(condicao);
    if (tipo > 0) f(m, "CODTIPONOTA").SetValue(tipo);
    m_nota.CarregaParte();
    // The CFOP for services comes from one of two parameters, for a customer inside or outside the
    // home state. A value of 0 leaves the field as Novo set it.
    const int cfop = PegaParametro(dentro ? QStringLiteral("ES_SERVICO_DENTRO") : QStringLiteral("ES_SERVICO_FORA")).Inteiro(0);
    if (cfop > 0) f(m_nota.nota(), "CODCFOP").SetValue(cfop);
    gravaLinhasNovas([&] { m_nota.CapturaServicos(documentos, true); });
    CarregaCliFor();
    mostraCabecalho();
}

// Rows written into the note and the note stored together; a refusal leaves nothing of them.
void TformNotaFiscalCadastro::gravaLinhasNovas(const std::function<void()>& preenche)
{
    bool gravou = false;
    // The save reports nothing, so success is read from the note having left its edit. The
    // transaction ends with the try block, before desfazCaptura loads the note again, and so the
    // rows rolled back are not read as if they existed.
    try {
        Transacao t(dmSYS->SQLConn);
        preenche();
        btnSalvarClick();
        gravou = !m_nota.editando();
        if (gravou) t.commit();
    } catch (...) {
        desfazCaptura();
        throw;
    }
    if (!gravou) desfazCaptura();
}

// Remembers only the id of the note, in a place shared by the class, so the goods can be added to
// another note later. Nothing is copied yet.
void TformNotaFiscalCadastro::CopiaItensClick()
{
    if (m_nota.idMovimento() <= 0) return;
    NotaFiscal::MovimentoCopiado() = m_nota.idMovimento();
    Dialogos::Mensagem(QStringLiteral("Ítens disponíveis na área de transferência!"));
}

// Adds the copied goods to an open note, putting it in change first if needed, and stores it at
// once through gravaLinhasNovas. The tests come before the question, so the user is not asked
// about something that cannot be done.
void TformNotaFiscalCadastro::ColaItensClick()
{
    if (m_linhaAberta || m_servicoAberto || !m_nota.temNota()) return;
    if (m_nota.fechada()) {
        Dialogos::Mensagem(QStringLiteral("Nota já encerrada!"));
        return;
    }
    if (NotaFiscal::ItensCopiados() == 0) {
        Dialogos::Mensagem(QStringLiteral("Não há ítens para serem adicionados!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja adicionar os ítens disponíveis na área de transferência?"))) return;
    if (!m_nota.editando() && !m_nota.Alterar()) return;
    gravaLinhasNovas([this] { m_nota.ColaItens(); });
}

// 1 puts the note's goods in the label batch and -1 takes them out, for both open and closed
// notes; any other answer does nothing.
void TformNotaFiscalCadastro::sbEtiqClick()
{
    if (m_nota.idMovimento() <= 0) return;
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Lote de emissão de etiquetas:"), QStringLiteral("Incluir no Lote"),
                                     QStringLiteral("Excluir do Lote"), QStringLiteral("Cancelar"));
    if (r != 1 && r != 2) return;
    m_nota.LoteEtiquetas(r == 1 ? 1 : -1);
    Dialogos::Mensagem(QStringLiteral("Processo efetuado com sucesso!!!"));
}

// Throws away the rows in memory and shows the note as it was last stored. For a new note that was
// never stored, IdMovimento still holds the earlier one, if there was one.
void TformNotaFiscalCadastro::desfazCaptura()
{
    m_nota.Cancelar();
    if (IdMovimento > 0) m_nota.Carrega(IdMovimento);
    CarregaNota();
    AtualizaBotoesNota();
}

// Finds in the editable dataset the row selected in the display list, by its id, and opens it in
// the panel. The values the row had on entry are remembered, as the checks on saving compare with
// them.
void TformNotaFiscalCadastro::sbGridAlteraProdClick()
{
    if (m_linhaAberta || !m_nota.editando() || cdsItensNota->IsEmpty()) return;
    const int id = int(cdsItensNota->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    DataSet& it = m_nota.itens();
    if (!it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), id)) return;
    const int produto = int(f(it, "ID_MERCADORIA").AsInteger());
    m_produtoAntes = produto;
    // GravaItem receives this as the earlier quantity, so that a change of a stored row can be
    // told from a new amount.
    m_qtAnterior = f(it, "QUANTIDADE").AsFloat();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {produto});
    dbeProduto3->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    m_descricaoAoEntrar = dbeProduto3->text();
    // The code is shown with at least five digits: 42 becomes 00042 and 123456 stays as it is.
    edtCodigo->setText(produto > 0 ? QStringLiteral("%1").arg(produto, 5, 10, QLatin1Char('0')) : QString());
    // With the text remembered, leaving the box unchanged is not taken as a new choice, and the
    // row's own price and taxes are not replaced by the product's.
    m_codigoLembrado = edtCodigo->text();
    it.Edit();
    m_linhaAberta = true;
    pnProdutos->setVisible(true);
    AtualizaBotoesNota();
    atualizaPainelSt();
    edtCodigo->setFocus();
}

// Deletes the selected goods row after a confirmation. The list is opened again before the totals
// are added up, and the buttons come last because the list may now be empty.
void TformNotaFiscalCadastro::sbGridExcluiProdClick()
{
    if (m_linhaAberta || !m_nota.editando() || cdsItensNota->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Mercadoria selecionada?"))) return;
    m_nota.ExcluiItem(int(cdsItensNota->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger()));
    abreItens();
    TotalizaItens();
    AtualizaBotoesNota();
}

void TformNotaFiscalCadastro::fechaEditorItem()
{
    m_linhaAberta = false;
    pnProdutos->setVisible(false);
    AtualizaBotoesNota();
    dbgProdutos->setFocus();
}

void TformNotaFiscalCadastro::btnCancelarProdClick()
{
    if (!m_linhaAberta) return;
    // The code is emptied first: hiding the panel moves the focus, and an unknown code left in the
    // box would then bring its message on a row being given up.
    edtCodigo->clear();
    DataSet& it = m_nota.itens();
    if (it.emEdicao()) it.Cancel();
    fechaEditorItem();
}

// The code box left: the product by its key (or its standard code with ES_CODIGO_PREFERIDO 2).
bool TformNotaFiscalCadastro::codigoSaiu()
{
    const QString texto = edtCodigo->text().trimmed();
    // An empty box is accepted here, since the product may be given by description instead; a
    // missing product is refused by GravaItem.
    if (texto.isEmpty() || texto == m_codigoLembrado) return true;
    DataSet& it = m_nota.itens();
    const int antes = int(f(it, "ID_MERCADORIA").AsInteger());
    int id = 0;
    // With this setting the text is a standard code. When it finds nothing directly a search is
    // offered: a negative result means it was given up and the focus returns without a message, a
    // positive one leaves the product in the Tag, and 0 falls through to "not found".
    if (PegaParametro(QStringLiteral("ES_CODIGO_PREFERIDO")).Igual(2)) {
        id = MercadoriaPorCodigoPadrao(texto);
        if (id < 0) {
            const int achou = AchaMercadoria(texto, QStringLiteral("C"));
            if (achou < 0) {
                edtCodigo->setFocus();
                return false;
            }
            id = achou > 0 ? dmEST->cdsCodigoPadrao->Tag : 0;
        }
    } else {
        bool ok = false;
        const qint64 codigo = texto.toLongLong(&ok);
        if (!ok) {
            Dialogos::MostraAviso(QStringLiteral("Código Inválido!"));
            edtCodigo->setFocus();
            return false;
        }
        // Deleted and inactive products are not accepted. An empty status or activity field counts
        // as valid, so older rows without those values can still be sold.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                    "AND (STATUS IS NULL OR STATUS <> 'E') AND (ATIVO IS NULL OR ATIVO = 1)"),
                                     {codigo});
        if (q.next()) id = q.value(0).toInt();
    }
    if (id <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Código não encontrado!"));
        edtCodigo->clear();
        edtCodigo->setFocus();
        return false;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id});
    dbeProduto3->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    m_descricaoAoEntrar = dbeProduto3->text();
    // The second argument tells whether the product really changed. Confirming the same one must
    // not overwrite price and taxes already adjusted on the row.
    m_nota.ProdutoEscolhido(id, id != antes);
    // Remembered only after success, so a refused code is checked again the next time the box is
    // left.
    m_codigoLembrado = edtCodigo->text();
    return true;
}

// The description box left: the product by the beginning of its description (bound, quotes and
// wildcards typed are plain text).
bool TformNotaFiscalCadastro::descricaoSaiu()
{
    const QString texto = dbeProduto3->text().trimmed();
    if (texto.isEmpty() || texto == m_descricaoAoEntrar) return true;
    const int achou = AchaMercadoria(texto.toUpper(), QStringLiteral("D"));
    // Three outcomes: 0 is nothing found, a negative value is a search given up, and a positive
    // one leaves the chosen product's id in the Tag.
    if (achou == 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigo->setFocus();
        return false;
    }
    if (achou < 0) {
        dbeProduto3->setFocus();
        return false;
    }
    const int id = dmEST->cdsCodigoPadrao->Tag;
    const int antes = int(f(m_nota.itens(), "ID_MERCADORIA").AsInteger());
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id});
    dbeProduto3->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    m_descricaoAoEntrar = dbeProduto3->text();
    // An empty code box also counts as a change: on a row being begun there is no product yet, and
    // its defaults have to be brought in.
    m_nota.ProdutoEscolhido(id, id != antes || edtCodigo->text().trimmed().isEmpty());
    edtCodigo->setText(QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')));
    m_codigoLembrado = edtCodigo->text();
    return true;
}

// Opens the substitution boxes when the tax code is one of the two named here, when the row asks
// for substitution in the NF-e, or when the checkbox is on. The checkbox is read as well as the
// field, since a click may not have reached the field yet.
void TformNotaFiscalCadastro::atualizaPainelSt()
{
    if (!m_nota.editando()) return;
    DataSet& it = m_nota.itens();
    const QString cst = it.emEdicao() ? f(it, "CODCST").AsString().trimmed() : QString();
    const bool st = cst == QStringLiteral("900") || cst == QStringLiteral("202") || (it.emEdicao() && f(it, "ST_NFE").AsInteger() == 1) ||
                    dbcCalcST->isChecked();
    pnST->setEnabled(st);
}

// What happens when a box of a goods editor is entered: mostly values proposed from what was
// filled in before, so the boxes are meant to be passed in order. It serves both the full editor
// and the small one of the partial change, and ignores the boxes when neither has a row in edit.
void TformNotaFiscalCadastro::itemEntrou(QObject* alvo)
{
    DataSet& it = m_nota.itens();
    if ((!m_linhaAberta && !gbCFOP->isVisible()) || !it.emEdicao()) return;
    if (alvo == edtCodigo) atualizaPainelSt();
    else if (alvo == dbeProduto3) m_descricaoAoEntrar = dbeProduto3->text().trimmed();
    else if (alvo == dbeQtdeProduto) m_nota.DefaultsCfopAliquota(m_stPadrao);
    else if (alvo == dblCST || alvo == dblCST2) {
        // The code found on entry is kept before the default is applied, because on leaving,
        // CfopAliquotaDoCst needs the earlier one to tell whether it changed.
        m_cstAoEntrar = f(it, "CODCST").AsString();
        m_nota.DefaultCST();
    } else if (alvo == dblCFOP || alvo == dblCFOP2) filtraCfop(cdsListaCFOPItem, true);
    else if (alvo == dbeBaseICMS2 || alvo == dbeBaseICMS3) m_nota.BaseIcms();
    else if (alvo == DBEdit26) m_nota.CalculaBaseSt();
    else if (alvo == DBEdit24) m_nota.CalculaValorSt();
    else if (alvo == DBEdit23 && f(it, "CODCST").AsString().trimmed() == QStringLiteral("102"))
        for (const char* c : {"BASEST", "ALIQUOTAST", "VALORST"}) f(it, c).SetValue(0);
}

// The rules of leaving a box, the counterpart of itemEntrou: the product is searched, CFOP and
// rate follow the tax code, and the percentage and value of IPI are derived from each other,
// whichever was typed last. A substitution base of 0 clears the three substitution fields
// together, so no rate or value stays without a base.
void TformNotaFiscalCadastro::itemSaiu(QObject* alvo)
{
    DataSet& it = m_nota.itens();
    if ((!m_linhaAberta && !gbCFOP->isVisible()) || !it.emEdicao()) return;
    if (alvo == edtCodigo) codigoSaiu();
    else if (alvo == dbeProduto3) descricaoSaiu();
    else if (alvo == dblCST || alvo == dblCST2) {
        m_nota.CfopAliquotaDoCst(m_cstAoEntrar);
        atualizaPainelSt();
    } else if (alvo == dblCFOP2) {
        filtraCfop(cdsListaCFOPItem, false);
    } else if (alvo == dblCFOP) {
        // The filter is taken off before the text is read, so the code shown is found in the full
        // list.
        filtraCfop(cdsListaCFOPItem, false);
        const QString t = dblCFOP->currentText().trimmed();
        // These two CFOPs are plain resale, inside and outside the state. The substitution default
        // drops to 0 and the checkbox is closed; it is opened again when the party is loaded anew.
        if (t == QStringLiteral("5102") || t == QStringLiteral("6102")) {
            m_stPadrao = 0;
            dbcCalcST->setEnabled(false);
        }
    } else if (alvo == dbePercentualIPI) m_nota.IpiDoPercentual();
    else if (alvo == dbeValorIPI) m_nota.PercentualDoIpi();
    else if ((alvo == DBEdit26 || alvo == DBEdit23 || alvo == DBEdit24) && f(it, "BASEST").AsFloat() == 0)
        for (const char* c : {"BASEST", "ALIQUOTAST", "VALORST"}) f(it, c).SetValue(0);
}

// Stores the row in the editor. The code and description rules are run here because the Ok button
// does not take the focus and their boxes may not have been left; when nothing changed they return
// true at once. A refusal keeps the editor open with the focus on the box in question.
void TformNotaFiscalCadastro::btnSalvarProdClick()
{
    if (!m_linhaAberta) return;
    // Typed values not yet confirmed are taken first.
    for (DBEdit* e : {dbeQtdeProduto, dbeValorProduto, dbeBaseICMS2, dbePercentualIPI, dbeValorIPI, DBEdit26, DBEdit23, DBEdit24})
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    if (!codigoSaiu() || !descricaoSaiu()) return;
    DataSet& it = m_nota.itens();
    // Asked before GravaItem, because storing the row ends its insertion state.
    const bool nova = it.State() == DataSet::Estado::Insercao;
    NotaFiscal::EditorItem e;
    int idGravado = 0;
    e.codigo = edtCodigo->text();
    e.cfopTexto = m_nota.CfopTexto(int(f(it, "CODCFOP").AsInteger()));
    e.cstTexto = f(it, "CODCST").AsString();
    e.quantidadeAnterior = m_qtAnterior;
    e.ncm = dbeNCM->text();
    switch (m_nota.GravaItem(e)) {
    case NotaFiscal::RecusaItem::Nenhuma:
        // The id is taken at once, while the stored row is still the current one of the dataset;
        // the steps below move on.
        idGravado = int(f(it, "ID_ITENSMOVIMENTO").AsInteger());
        break;
    case NotaFiscal::RecusaItem::Cfop:
        dblCFOP->setFocus();
        return;
    case NotaFiscal::RecusaItem::Estoque:
        dbeQtdeProduto->setFocus();
        return;
    default:
        edtCodigo->setFocus();
        return;
    }
    // The editor is closed before the list is read again, so that the focus changes caused by
    // hiding it no longer run row rules.
    m_linhaAberta = false;
    pnProdutos->setVisible(false);
    abreItens();
    // The list is ordered by id, so the last row is where a newly inserted one appears.
    cdsItensNota->Last();
    mostraCabecalho();
    AtualizaBotoesNota();
    if (ligado("GE_TRABALHA_GRADE")) lancamentosGrade(idGravado);
    dbgProdutos->setFocus();
    const QString cst = e.cstTexto.trimmed();
    // Looks at the second and third characters of the tax code, leaving out the first: "040" and
    // "140" both give "40".
    if (cst.mid(1, 2) == QStringLiteral("40"))
        Dialogos::Mensagem(QStringLiteral("Produto vendido com CST final 40, favor informar os seguintes dados:"));
    CompletaItemNota(this, idGravado, cst, e.cfopTexto);
    // After a new row the next one is opened directly, so goods can be typed in sequence;
    // cancelling the empty row ends it. A changed row does not lead on.
    if (nova) sbGridInsereProdClick();
}

// The selected row of the goods list, in the note's rows (0 when none).
int TformNotaFiscalCadastro::itemSelecionado() const
{
    if (!cdsItensNota->Active() || cdsItensNota->IsEmpty()) return 0;
    return int(cdsItensNota->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
}

// Shows the complement of the row's description, or the product's name when there is none, or
// nothing without a row.
void TformNotaFiscalCadastro::AtualizaComplemento()
{
    const int id = itemSelecionado();
    const QString complemento = m_nota.Complemento(id);
    lComplemento->setText(!complemento.isEmpty() ? complemento
                          : id > 0               ? cdsItensNota->FieldByName(QStringLiteral("MERCADORIA")).AsString().trimmed()
                                                 : QString());
}

// The grade button: the description complement of an outgoing row (GE_DESCRICAO_MERC_NF), else
// the row's grade quantities when the note's kind moves grade stock (GE_TRABALHA_GRADE).
void TformNotaFiscalCadastro::atualizaBotaoGrade()
{
    const bool complemento = !m_nota.entrada() && ligado("GE_DESCRICAO_MERC_NF");
    // Depends on the kind of the loaded note, so the button is worked out again when the goods
    // grid is entered, not just when the window opens.
    const bool grade = ligado("GE_TRABALHA_GRADE") && m_nota.temNota() && m_nota.baixaGrade();
    sbGridGrade->setVisible(complemento || grade);
    sbGridGrade->setText(complemento ? QStringLiteral("Complemento") : QStringLiteral("Grade"));
    sbGridGrade->setToolTip(complemento ? QStringLiteral("Complemento da Descrição") : QStringLiteral("Lançamentos por Grade - Atalho: \"G\""));
}

void TformNotaFiscalCadastro::sbGridGradeClick()
{
    if (m_nota.parcial || m_linhaAberta || itemSelecionado() <= 0) return;
    // The same choice the button's caption shows: the complement goes before the grade when both
    // would apply.
    if (!m_nota.entrada() && ligado("GE_DESCRICAO_MERC_NF")) {
        eDescricaoAvulsa->setText(m_nota.Complemento(itemSelecionado()));
        gbAvulsa->setVisible(true);
        eDescricaoAvulsa->setFocus();
        return;
    }
    if (ligado("GE_TRABALHA_GRADE")) lancamentosGrade(itemSelecionado());
}

// "Lançamentos por Grade": the grade rows of one goods row typed in the generic grid register
// (with ES_GRADE_POR_TIPO only the grades of the product's grade type are offered). They are
// stored with the note when it is being changed, at once otherwise.
void TformNotaFiscalCadastro::lancamentosGrade(int idItem)
{
    DataSet& it = m_nota.itens();
    // The row must be stored and found first: a row still in edit would be disturbed by moving the
    // cursor to another one.
    if (idItem <= 0 || it.emEdicao() || !it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) return;
    int tipoGrade = 0;
    if (ligado("ES_GRADE_POR_TIPO")) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOGRADE FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {f(it, "ID_MERCADORIA").Value()});
        if (q.next()) tipoGrade = q.value(0).toInt();
    }
    // The grade dataset is the note's and holds the grades of all its rows, so it is filtered to
    // this one for the time of the window.
    DataSet& g = m_nota.grade();
    dmENS->qryMovimentoGradeSaidaTag = idItem;
    dmENS->ListaGradesNota(tipoGrade);
    g.setFilter(QStringLiteral("ID_ITENSMOVIMENTO = ") + QString::number(idItem));
    g.setFiltered(true);
    // Puts the filter, the list of grades and the tag back as they were. It is called on both ways
    // out, after a normal return and before an exception goes on; a filter left on would hide the
    // grades of the other rows from the rest of the note.
    const auto restaura = [&] {
        g.setFiltered(false);
        dmENS->ListaGradesNota(0);
        dmENS->qryMovimentoGradeSaidaTag = 0;
    };
    try {
        AbreCadGrid(QStringLiteral("Lançamentos por Grade"), &g);
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

// A blank text is refused with a message and nothing is written. Otherwise the complement of the
// selected row is stored and the label under the grid follows.
void TformNotaFiscalCadastro::btnConfirmaAvulsaClick()
{
    if (eDescricaoAvulsa->text().trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Digite a Descrição!"));
        eDescricaoAvulsa->setFocus();
        return;
    }
    m_nota.GravaComplemento(itemSelecionado(), eDescricaoAvulsa->text());
    gbAvulsa->setVisible(false);
    AtualizaComplemento();
    dbgProdutos->setFocus();
}

void TformNotaFiscalCadastro::sbDescontoClick()
{
    const int id = itemSelecionado();
    if (m_nota.parcial || m_linhaAberta || id <= 0 || !m_nota.itens().Locate(QStringLiteral("ID_ITENSMOVIMENTO"), id)) return;
    DataSet& it = m_nota.itens();
    const double desconto = f(it, "DESCONTO").AsFloat(), qtd = f(it, "QUANTIDADE").AsFloat(), unit = f(it, "VALORMERCADORIA").AsFloat();
    // The percentage is worked back from the stored amount: a discount of 5.00 on 2 units of 50.00
    // is 5 / 100 * 100 = 5%. With any of the three at 0 it is 0, which also keeps the division
    // from running on nothing.
    const double percentual = desconto > 0 && qtd > 0 && unit > 0 ? desconto / (qtd * unit) * 100 : 0;
    eProdutoDesc->setText(cdsItensNota->FieldByName(QStringLiteral("MERCADORIA")).AsString().trimmed());
    ePrecoBrutoDesc->setText(FormataFloat(QStringLiteral("#,##0.00"), f(it, "PRECOBRUTO").AsFloat()));
    ePercentualDesc->setText(FormataFloat(QStringLiteral("#0.00"), percentual));
    eDescontoDesc->setText(FormataFloat(QStringLiteral("#,##0.00"), desconto));
    gbDesc->setVisible(true);
    ePercentualDesc->setFocus();
    ePercentualDesc->selectAll();
}

void TformNotaFiscalCadastro::percentualDescExit()
{
    const int id = itemSelecionado();
    // The visibility is tested because the box also reports the end of editing when it loses the
    // focus as the group is hidden.
    if (!gbDesc->isVisible() || !m_nota.itens().Locate(QStringLiteral("ID_ITENSMOVIMENTO"), id)) return;
    DataSet& it = m_nota.itens();
    const double percentual = QString(ePercentualDesc->text()).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    eDescontoDesc->setText(FormataFloat(QStringLiteral("#,##0.00"),
                                        NotaFiscal::DescontoDoPercentual(f(it, "QUANTIDADE").AsFloat(), f(it, "VALORMERCADORIA").AsFloat(), percentual)));
}

void TformNotaFiscalCadastro::btnConfirmaDescClick()
{
    // The confirm button does not take the focus, so a percentage typed last has not been turned
    // into an amount yet; this makes the amount that is stored match it.
    percentualDescExit();
    const auto valor = [](const QLineEdit* e) { return QString(e->text()).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
    m_nota.GravaDescontoItem(itemSelecionado(), valor(eDescontoDesc), valor(ePrecoBrutoDesc));
    gbDesc->setVisible(false);
    mostraCabecalho();
    dbgProdutos->setFocus();
}

// Reached with the + key on the goods grid. Has its own right, and fills the box with the
// product's present markup and price.
void TformNotaFiscalCadastro::novoPrecoClick()
{
    if (itemSelecionado() <= 0) return;
    if (!AcessoLiberado(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Remarcar preço das mercadorias"))) {
        Dialogos::Mensagem(QStringLiteral("Este perfil não tem permissão para remarcar mercadorias!"));
        return;
    }
    eMarkupNovo->setText(FormataFloat(QStringLiteral("#0.00"), cdsItensNota->FieldByName(QStringLiteral("MARKUP_MER")).AsFloat()));
    ePrecoNovo->setText(FormataFloat(QStringLiteral("#0.00"), cdsItensNota->FieldByName(QStringLiteral("PRECOVENDA")).AsFloat()));
    gbNovoPreco->setVisible(true);
    // The grid is closed while the box is open, so the row the price is meant for cannot change;
    // fechaNovoPreco opens it again.
    dbgProdutos->setEnabled(false);
    ePrecoNovo->setFocus();
    ePrecoNovo->selectAll();
}

void TformNotaFiscalCadastro::fechaNovoPreco()
{
    gbNovoPreco->setVisible(false);
    dbgProdutos->setEnabled(true);
}

// Changes the price of the product itself, not the value in the note's row, which is why the
// product's code is passed and not the row's id. The list is read again to show it, and the cursor
// returns to its earlier position.
void TformNotaFiscalCadastro::btnConfirmaPrecoClick()
{
    const auto valor = [](const QLineEdit* e) { return QString(e->text()).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); };
    const double preco = valor(ePrecoNovo);
    if (!(preco > 0)) {
        Dialogos::Mensagem(QStringLiteral("Informe o preço de venda!"));
        ePrecoNovo->setFocus();
        return;
    }
    const int linha = cdsItensNota->RecNo();
    NotaFiscal::RemarcaPreco(int(cdsItensNota->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger()), preco, valor(eMarkupNovo));
    fechaNovoPreco();
    abreItens();
    if (linha > 0) cdsItensNota->setRecNo(linha);
    dbgProdutos->setFocus();
}

// "Alterar CFOP/ICMS" of the partial change: the selected row opened in the box.
void TformNotaFiscalCadastro::AlteraCfopIcmsClick()
{
    if (!m_nota.parcial || !m_nota.editando() || m_linhaAberta || gbCFOP->isVisible()) return;
    const int id = itemSelecionado();
    DataSet& it = m_nota.itens();
    if (id <= 0 || it.emEdicao() || !it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), id)) return;
    it.Edit();
    eProdutoCFOP->setText(QStringLiteral("%1 - %2").arg(f(it, "ID_MERCADORIA").AsInteger()).arg(
        cdsItensNota->FieldByName(QStringLiteral("MERCADORIA")).AsString().trimmed()));
    gbCFOP->setVisible(true);
    // The selected row and the row in edit must stay the same one, so the grid is closed until the
    // box is confirmed or cancelled.
    dbgProdutos->setEnabled(false);
    dblCST2->setFocus();
}

// "&Confirmar": the row and the note's sums stored, the note still in its partial change.
void TformNotaFiscalCadastro::BitBtn1Click()
{
    DataSet& it = m_nota.itens();
    if (!gbCFOP->isVisible() || !it.emEdicao()) return;
    // The base may still hold typed text, because the button did not take the focus from it; it
    // goes into the field before the row is stored.
    for (DBEdit* e : {dbeBaseICMS3})
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    // Kept before storing, as the list is opened again afterwards and the cursor has to find the
    // same row.
    const int id = int(f(it, "ID_ITENSMOVIMENTO").AsInteger());
    if (!m_nota.GravaCfopIcmsItem()) return;
    gbCFOP->setVisible(false);
    dbgProdutos->setEnabled(true);
    abreItens();
    cdsItensNota->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), id);
    mostraCabecalho();
    dbgProdutos->setFocus();
}

// Gives up the row's change only; the partial change of the note goes on.
void TformNotaFiscalCadastro::BitBtn2Click()
{
    DataSet& it = m_nota.itens();
    if (it.emEdicao()) it.Cancel();
    gbCFOP->setVisible(false);
    dbgProdutos->setEnabled(true);
    dbgProdutos->setFocus();
}

void TformNotaFiscalCadastro::CadastroMercadoriaClick()
{
    if (itemSelecionado() <= 0) return;
    if (!AcessoLiberado(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Acesso ao Cadastro de Mercadoria"))) {
        Dialogos::Mensagem(QStringLiteral("Este perfil não tem permissão para acessar mercadorias!"));
        return;
    }
    const int linha = cdsItensNota->RecNo();
    TformEstoqueMercadoria cadastro(this);
    cadastro.MercadoriaInicial = int(cdsItensNota->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    Dialogos::Modal(cadastro);
    // Description, cost and price in the list come from the product, so they are read again after
    // its register was open, with the cursor put back on the same position.
    abreItens();
    if (linha > 0) cdsItensNota->setRecNo(linha);
}

// Works out the costs and prices this purchase would lead to, without closing the note. It needs a
// stored purchase that is allowed to change costs, at least one goods row and the parameter that
// enables simulation.
void TformNotaFiscalCadastro::SimulaCustoClick()
{
    if (!m_nota.entrada() || m_nota.idMovimento() <= 0) return;
    // A note that keeps the products' costs has nothing to simulate.
    if (f(m_nota.nota(), "ALTERARPRECOS").AsInteger() == 1) {
        Dialogos::MostraErro(QStringLiteral("Simulação não pode ser realizada!\r\rOpção: Alterar todos os custos = 'Não'"));
        return;
    }
    if (cdsItensNota->IsEmpty() || !ligado("ES_TRABALHA_SIMULADO")) return;
    // The calculation runs on the stored note, so a change in progress is saved first, and a
    // refused save ends the action.
    if (m_nota.editando() && m_nota.Salvar() != NotaFiscal::RecusaSalvar::Nenhuma) return;
    m_nota.AtualizaCustosMercadorias(true);
    m_nota.Carrega(m_nota.idMovimento());
    // An open note is left in change after the simulation; a closed one is only shown.
    if (!m_nota.fechada()) m_nota.Alterar();
    CarregaNota();
    AtualizaBotoesNota();
    Dialogos::Mensagem(QStringLiteral("Simulação realizada com sucesso!"));
}

// --- services -------------------------------------------------------------------------------------

void TformNotaFiscalCadastro::sbGridInsereServClick()
{
    // Opens an empty service row in the panel. The flag is set before the buttons are recomputed,
    // so Save and Cancel of the note are closed until the row is settled.
    DataSet* s = m_nota.servicos();
    if (!s || m_servicoAberto || !m_nota.editando()) return;
    s->Append();
    m_servicoAberto = true;
    pnServico->setVisible(true);
    AtualizaBotoesNota();
    dblkcbServico->setFocus();
}

void TformNotaFiscalCadastro::sbGridAlteraServClick()
{
    DataSet* s = m_nota.servicos();
    if (!s || m_servicoAberto || !m_nota.editando() || cdsServicosNota->IsEmpty()) return;
    // The grid and the editable rows are two datasets, so the row is matched by its id; if it is
    // not found, nothing is opened.
    if (!s->Locate(QStringLiteral("ID_SERVICOSOS"), cdsServicosNota->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger())) return;
    s->Edit();
    m_servicoAberto = true;
    pnServico->setVisible(true);
    AtualizaBotoesNota();
    dblkcbServico->setFocus();
}

void TformNotaFiscalCadastro::sbGridExcluiServClick()
{
    DataSet* s = m_nota.servicos();
    if (!s || m_servicoAberto || !m_nota.editando() || cdsServicosNota->IsEmpty()) return;
    if (!s->Locate(QStringLiteral("ID_SERVICOSOS"), cdsServicosNota->FieldByName(QStringLiteral("ID_SERVICOSOS")).AsInteger())) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    // The ISS total is worked out again from the remaining rows, then the note is stored and put
    // back in change. The deletion is therefore in the database at once, and the list, which reads
    // from there, can show it.
    s->Delete();
    m_nota.SomaISS();
    m_nota.Salvar();
    m_nota.Alterar();
    abreServicos();
    mostraCabecalho();
    AtualizaBotoesNota();
}

void TformNotaFiscalCadastro::fechaEditorServico()
{
    m_servicoAberto = false;
    pnServico->setVisible(false);
    AtualizaBotoesNota();
    dbgServicos->setFocus();
}

// Stores the service row and, with it, the whole note, which then goes back into change so that
// further services can be added. A row refused by GravaServico keeps the panel open.
void TformNotaFiscalCadastro::btnSalvarServClick()
{
    if (!m_servicoAberto) return;
    for (DBEdit* e : {dbeValorServico2, dbeISS, dbeQte})
        if (e->ligacao()->pendente()) e->ligacao()->confirma();
    if (!m_nota.GravaServico()) {
        dblkcbServico->setFocus();
        return;
    }
    // The note is stored with its service rows (nothing typed is left only in memory).
    if (m_nota.Salvar() == NotaFiscal::RecusaSalvar::Nenhuma) m_nota.Alterar();
    abreServicos();
    mostraCabecalho();
    fechaEditorServico();
}

// Gives up the row only; services stored before it are not affected.
void TformNotaFiscalCadastro::btnCancelarServClick()
{
    if (!m_servicoAberto) return;
    if (DataSet* s = m_nota.servicos(); s && s->emEdicao()) s->Cancel();
    fechaEditorServico();
}

// --- keys and focus ---------------------------------------------------------------------------------

bool TformNotaFiscalCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    // The focus reason exists only in focus events, so the cast is made for those two types alone.
    // Opening a combo's list or switching to another window also moves the focus; those two
    // reasons are ignored, otherwise the exit rules would run in the middle of typing.
    const auto razao = (e->type() == QEvent::FocusOut || e->type() == QEvent::FocusIn) ? static_cast<QFocusEvent*>(e)->reason()
                                                                                       : Qt::OtherFocusReason;
    const bool real = razao != Qt::PopupFocusReason && razao != Qt::ActiveWindowFocusReason;
    if (e->type() == QEvent::FocusIn && real) {
        if (alvo == dblkcbCFOP) filtraCfop(cdsListaCFOP, true);
        if (alvo == dbgProdutos) ExecutaAcao([this] { atualizaBotaoGrade(); });
        ExecutaAcao([this, alvo] { itemEntrou(alvo); });
    }
    if (e->type() == QEvent::FocusOut && real) {
        // A value typed in a data box is written into its field before the box's exit runs.
        if (auto* ed = qobject_cast<DBEdit*>(alvo); ed && ed->ligacao()->pendente())
            ExecutaAcao([ed] { ed->ligacao()->confirma(); });
        if (alvo == eCli) ExecutaAcao([this] { eCliExit(); });
        else if (alvo == dbeNumero) ExecutaAcao([this] { numeroExit(); });
        else if (alvo == dbSerie) ExecutaAcao([this] { serieExit(); });
        else if (alvo == dblkcbCFOP) {
            // The filter is lifted before the header is shown, because the nature of the operation
            // is looked up in this very list.
            filtraCfop(cdsListaCFOP, false);
            mostraCabecalho();
        } else if (alvo == dbeDataEntrada && m_nota.editando()) {
            DataSet& m = m_nota.mov();
            // Both dates must be filled in before they are compared. The return of the focus waits
            // for the event loop, as the focus is still on its way to the next box while this
            // event is being handled.
            if (!f(m, "DTEMISSAO").IsNull() && !f(m, "DTENTRADA").IsNull() && f(m, "DTEMISSAO").AsDate() > f(m, "DTENTRADA").AsDate()) {
                Dialogos::Mensagem(QStringLiteral("Dt.Movimento é menor que Dt.Emissão!"));
                QTimer::singleShot(0, dbeDataEntrada, [this] { dbeDataEntrada->setFocus(); });
            }
        } else if (alvo == dbeFrete || alvo == dbeSeguro || alvo == dbeOutras || alvo == dbeDesconto || alvo == dbeSTFora ||
                   alvo == dbeFreteFora || alvo == dbeTotalProdutos || alvo == dbeBaseST || alvo == dbeValorST || alvo == dbeIPI ||
                   alvo == dbeBaseICMS || alvo == dbeValorICMS) {
            ExecutaAcao([this] { somaimpostos(); });
        } else {
            ExecutaAcao([this, alvo] { itemSaiu(alvo); });
        }
    }
    // From here on only key presses matter; everything else goes to the base form, which also
    // receives the focus events handled above.
    if (e->type() != QEvent::KeyPress) return TformPadraoCad::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (TeclaPerfilBotoes(*k, FormularioNotaFiscal, this)) return true;
    const int tecla = k->key();
    if (alvo == dbgProdutos || alvo == dbgServicos) {
        // Swallowed so that the grid does not act on them itself; deleting a row goes through the
        // letter E and its confirmation.
        if (tecla == Qt::Key_Delete || tecla == Qt::Key_Shift || tecla == Qt::Key_Control) return true;
        const QString t = k->text().toUpper();
        if (alvo == dbgProdutos && t == QStringLiteral("+")) {
            ExecutaAcao([this] { novoPrecoClick(); });
            return true;
        }
        const bool prod = alvo == dbgProdutos;
        QWidget* rodape = prod ? pnRodapeProd : pnRodapeServ;
        // The grids take single letters as shortcuts for the footer buttons. G works only for
        // goods and only while its button is visible.
        QPushButton* b = t == QStringLiteral("I")   ? (prod ? sbGridInsereProd : sbGridInsereServ)
                         : t == QStringLiteral("A") ? (prod ? sbGridAlteraProd : sbGridAlteraServ)
                         : t == QStringLiteral("E") ? (prod ? sbGridExcluiProd : sbGridExcluiServ)
                         : t == QStringLiteral("G") && prod && sbGridGrade->isVisible() ? sbGridGrade
                                                    : nullptr;
        if (b) {
            // The key is used up even when the button is disabled, so the letter does not reach
            // the grid. A click through the button passes the same handler and the same state as
            // the mouse.
            if (rodape->isEnabled() && b->isEnabled()) b->click();
            return true;
        }
        return TformPadraoCad::eventFilter(alvo, e);
    }
    // In these two boxes Escape gives up the row instead of reaching the dialog.
    if ((alvo == edtCodigo || alvo == dbeProduto3) && tecla == Qt::Key_Escape) {
        ExecutaAcao([this] { btnCancelarProdClick(); });
        return true;
    }
    if (alvo == edtCodigo && tecla == Qt::Key_F10) {
        ExecutaAcao([this] {
            const int id = BuscaMercadoria(this);
            if (id <= 0) return;
            edtCodigo->setText(QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')));
            // The remembered text is cleared so that codigoSaiu treats the chosen product as new
            // and loads it, even if it is the one already there.
            m_codigoLembrado.clear();
            if (codigoSaiu()) dbeQtdeProduto->setFocus();
        });
        return true;
    }
    if (alvo == eCli && tecla == Qt::Key_F10) {
        ExecutaAcao([this] { btnCadCliForClick(); });
        return true;
    }
    if (alvo == edtCodigo && PegaParametro(QStringLiteral("ES_CODIGO_PREFERIDO")).Texto().trimmed() == QStringLiteral("CODIGO DO SISTEMA")) {
        const QString t = k->text();
        // With the system's own code as preference, the box takes digits only and no more than
        // five typed: after 12345 a further digit is dropped. Keys without a printable character,
        // such as Backspace, pass.
        if (!t.isEmpty() && t.at(0).isPrint() && (!t.at(0).isDigit() || edtCodigo->text().size() >= 5)) return true;
    }
    // On an incoming note the asterisk asks for a number from the program's own counter, written
    // with at least six digits: 123 becomes 000123. The character itself is not typed.
    if (alvo == dbeNumero && k->text() == QStringLiteral("*") && m_nota.entrada() && m_nota.editando()) {
        ExecutaAcao([this] {
            const int n = dmSYS->NovoCodigo(QStringLiteral("CODNOTAFISCAL"));
            f(m_nota.mov(), "NUMERO").SetValue(QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')));
        });
        return true;
    }
    return TformPadraoCad::eventFilter(alvo, e);
}
