/*
 * Edits one purchase order: header, items, grades, receipt and forecast payables. Changes go into
 * the nested datasets of dmENT, while the item grid shows a list read separately, so after item
 * changes are applied the list is reopened and its row found again by CODITENSPEDIDO. A new order
 * is saved to get its key before an item is added. The total is summed from the stored items, so
 * items are applied before it is recomputed. Saving compares total, payment condition and expected
 * date with a snapshot and replaces the forecast payables when one differs.
 */
#include "purchasing/formPedidoCadastro.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/formContaInclui.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Registros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmGER.h"
#include "framework/dmSYS.h"
#include "framework/formCadGrid.h"
#include "framework/geFuncoes.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/CadastrosAuxiliares.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/dmEST.h"
#include "purchasing/dmENT.h"
#include "purchasing/formPedidoFecha.h"
#include "purchasing/formPedidoImpressao.h"
#include "purchasing/formPedidoItemNovo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Three views of one order: pedido() is the header under edit, itensPedido() its nested item rows,
// which are the ones that get changed, and lista() the item list for the grid, opened on its own.
// Changing an item does not change the list, so callers reopen it with AbreItens.
DataSet* pedido() { return dmENT->cdsPedido; }
DataSet* itensPedido() { return dmENT->cdsItensPedido; }
DataSet* lista() { return dmENT->cdsItens; }

bool ligado(const char* parametro) { return PegaParametro(QLatin1String(parametro)).Ligado(); }
// Gives 0 both for a missing parameter and for one whose text cannot be read as a number. Callers
// test for a value they know, such as 2, or for more than 0, so an unusable setting does not stop
// the window.
int inteiro(const char* parametro)
{
    try {
        return PegaParametro(QLatin1String(parametro)).Inteiro(0);
    } catch (const std::exception&) {
        return 0;
    }
}

DBEdit* edit(QWidget* dono, const char* nome, DataSet* ds, const char* campo)
{
    auto* e = new DBEdit(dono);
    e->setObjectName(QLatin1String(nome));
    e->setCampo(ds, QLatin1String(campo));
    return e;
}

DBLookupComboBox* lookup(QWidget* dono, const char* nome, const char* campo, DataSet* listaDs, const char* chave, const char* exibe)
{
    auto* c = new DBLookupComboBox(dono);
    c->setObjectName(QLatin1String(nome));
    c->setCampo(pedido(), QLatin1String(campo));
    c->setLista(listaDs, QLatin1String(chave), QLatin1String(exibe));
    return c;
}

QPushButton* botaoPequeno(QWidget* dono, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    SetHint(b, dica);
    return b;
}

QWidget* comBotao(QWidget* dono, QWidget* campo, QPushButton* botao)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(campo, 1);
    l->addWidget(botao);
    return w;
}

// Opens a dataset when it is closed.
void abre(DataSet* ds)
{
    if (!ds->Active()) ds->Open();
}

// Posts the order (which applies its nest) and puts it back in edit.
void gravaEEdita()
{
    // A header in edit carries its nested changes along with its post. When it is not in edit
    // there is nothing to post, and ApplyUpdates sends the changes still waiting. Edit at the end
    // keeps the item buttons usable, since ajustaEstado disables the groups outside edit; an empty
    // dataset has no row to edit.
    DataSet* p = pedido();
    if (p->emEdicao()) p->Post();
    else p->ApplyUpdates(0);
    if (!p->IsEmpty()) p->Edit();
}

} // namespace

// Builds the controls and connections and loads no order; FormShow does that by AbreExistente,
// with 1 for the current order of the search list and any other value for a new one. The lists
// behind the lookups are opened first, so that the combos have rows when they are bound.
TformPedidoCadastro::TformPedidoCadastro(QWidget* owner, int abreExistente) : TformPadraoCad(owner), AbreExistente(abreExistente)
{
    setObjectName(QStringLiteral("formPedidoCadastro"));
    setWindowTitle(QStringLiteral("Cadastro de Pedidos"));
    DataSet* ds = pedido();
    abre(dmGER->cdsCondicaoPagamento);
    abre(dmGER->cdsFormaPagamento);
    abre(dmGER->cdsTipoFrete);
    abre(dmEST->cdsFabricante);
    abre(dmENT->cdsGrade);

    // Extra toolbar buttons, under the rights of the buttons.
    auto extra = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica, void (TformPedidoCadastro::*acao)()) {
        b = new QPushButton(texto, pnlBotoes);
        b->setObjectName(QLatin1String(nome));
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        SetHint(b, dica);
        SetTag(b, 1);
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
        auto* l = static_cast<QHBoxLayout*>(pnlBotoes->layout());
        // Counting from the end puts each new button before the last two items of the toolbar and
        // behind the one added before it: with 10 items the first goes to index 8, then with 11
        // the next goes to 9. So the buttons appear in the order of the calls below.
        l->insertWidget(l->count() - 2, b);
    };
    extra(btnImprimir, "btnImprimir", QStringLiteral("Im&primir"), QStringLiteral("Imprimir Nota"), &TformPedidoCadastro::btnImprimirClick);
    extra(btnStatus, "btnStatus", QStringLiteral("Stat&us"), QStringLiteral("Mudar Status do Pedido"), &TformPedidoCadastro::btnStatusClick);
    extra(btnParcelas, "btnParcelas", QStringLiteral("Parce&las"), QStringLiteral("Gerar previsão para pagamento"),
          &TformPedidoCadastro::sbParcelasClick);

    pcPedido = new QTabWidget(pnlDados);
    pcPedido->setObjectName(QStringLiteral("pcPedido"));
    pnlDados->layout()->addWidget(pcPedido);

    // --- page "Dados Principais" -----------------------------------------------------------------
    auto* principal = new QWidget(pcPedido);
    auto* lp = new QVBoxLayout(principal);
    pcPedido->addTab(principal, QStringLiteral("Dados Principais"));
    gbPedido = new QGroupBox(QStringLiteral(" Dados do Pedido "), principal);
    gbPedido->setObjectName(QStringLiteral("gbPedido"));
    auto* g = new QGridLayout(gbPedido);
    dbeCodigo = edit(gbPedido, "dbeCodigo", ds, "CODPEDIDO");
    dbeCodigo->setReadOnly(true);
    SetTag(dbeCodigo, -1);
    edtFornecedor = new QLineEdit(gbPedido);
    edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
    edtFornecedor->installEventFilter(this);
    btnCadFornecedor = botaoPequeno(gbPedido, "btnCadFornecedor", QStringLiteral("..."), QStringLiteral("Buscar Fornecedores"));
    dblCondicao = lookup(gbPedido, "dblCondicao", "CODCONDICAOPAGAMENTO", dmGER->cdsCondicaoPagamento, "CODCONDICAOPAGAMENTO", "NOME");
    btnCadCondicao = botaoPequeno(gbPedido, "btnCadCondicao", QStringLiteral("..."), QStringLiteral("Cadastro de Condições de Pagamento"));
    dblForma = lookup(gbPedido, "dblForma", "CODFORMAPAGAMENTO", dmGER->cdsFormaPagamento, "CODFORMAPAGAMENTO", "NOME");
    btnCadForma = botaoPequeno(gbPedido, "btnCadForma", QStringLiteral("..."), QStringLiteral("Cadastro de Formas de Pagamento"));
    dblFrete = lookup(gbPedido, "dblFrete", "CODTIPOFRETE", dmGER->cdsTipoFrete, "CODTIPOFRETE", "NOME");
    btnCadFrete = botaoPequeno(gbPedido, "btnCadFrete", QStringLiteral("..."), QStringLiteral("Cadastro de Tipo de Frete"));
    dblFabricante = lookup(gbPedido, "dblFabricante", "CODFABRICANTE", dmEST->cdsFabricante, "CODFABRICANTE", "NOME");
    dbeNumero = edit(gbPedido, "dbeNumero", ds, "NUMERO");
    dbeData = edit(gbPedido, "dbeData", ds, "DTPEDIDO");
    dbePrevisao = edit(gbPedido, "dbePrevisao", ds, "DTPREVISAO");
    dbeFrete = edit(gbPedido, "dbeFrete", ds, "VALORFRETE");
    dbeDesconto = edit(gbPedido, "dbeDesconto", ds, "DESCONTO");
    dbeDespesa = edit(gbPedido, "dbeDespesa", ds, "DESPESA");
    dbeVendedor = edit(gbPedido, "dbeVendedor", ds, "VENDEDOR");
    dbeTransportadora = edit(gbPedido, "dbeTransportadora", ds, "TRANSPORTADORA");
    dbeTotal = edit(gbPedido, "dbeTotal", ds, "TOTAL");
    dbeTotal->setReadOnly(true);
    SetTag(dbeTotal, -1);
    dbeDtBaixa = edit(gbPedido, "dbeDtBaixa", ds, "DTBAIXA");
    dbeDtBaixa->setReadOnly(true);
    SetTag(dbeDtBaixa, -1);
    for (DBEdit* e : {dbeVendedor, dbeTransportadora})
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            // textEdited comes from typing and not from setText, so the handler does not call
            // itself. setText moves the cursor to the end, so its place is kept and restored;
            // otherwise it would jump while the user types in the middle of a word.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
    rgStatus = new QGroupBox(QStringLiteral(" Status do Pedido "), gbPedido);
    rgStatus->setObjectName(QStringLiteral("rgStatus"));
    auto* ls = new QHBoxLayout(rgStatus);
    rbAberto = new QRadioButton(QStringLiteral("Aberto"), rgStatus);
    rbFechado = new QRadioButton(QStringLiteral("Fechado"), rgStatus);
    rbCancelado = new QRadioButton(QStringLiteral("Cancelado"), rgStatus);
    // The three buttons show the status and are not for changing it: mouse clicks pass through
    // them and they take no focus. ajustaEstado checks them from SITUACAO, and the change itself
    // goes through btnStatusClick.
    for (QRadioButton* r : {rbAberto, rbFechado, rbCancelado}) {
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
        r->setFocusPolicy(Qt::NoFocus);
        ls->addWidget(r);
    }
    int linha = 0;
    auto rotulo = [&](const QString& texto, QWidget* campo, int coluna, int larg = 1) {
        auto* l = new QLabel(texto, gbPedido);
        l->setBuddy(campo);
        g->addWidget(l, linha, coluna);
        g->addWidget(campo, linha, coluna + 1, 1, larg);
    };
    rotulo(QStringLiteral("Código"), dbeCodigo, 0);
    rotulo(QStringLiteral("Número"), dbeNumero, 2);
    rotulo(QStringLiteral("Data"), dbeData, 4);
    rotulo(QStringLiteral("Prev.Cheg"), dbePrevisao, 6);
    ++linha;
    rotulo(QStringLiteral("Fornecedor"), comBotao(gbPedido, edtFornecedor, btnCadFornecedor), 0, 3);
    rotulo(QStringLiteral("Fabricante"), dblFabricante, 4, 3);
    ++linha;
    rotulo(QStringLiteral("Condição Pagamento"), comBotao(gbPedido, dblCondicao, btnCadCondicao), 0, 3);
    rotulo(QStringLiteral("Forma de Pagamento"), comBotao(gbPedido, dblForma, btnCadForma), 4, 3);
    ++linha;
    rotulo(QStringLiteral("Frete"), comBotao(gbPedido, dblFrete, btnCadFrete), 0, 3);
    rotulo(QStringLiteral("Transportadora"), dbeTransportadora, 4, 3);
    ++linha;
    rotulo(QStringLiteral("Valor Frete"), dbeFrete, 0);
    rotulo(QStringLiteral("Desconto"), dbeDesconto, 2);
    rotulo(QStringLiteral("Despesas"), dbeDespesa, 4);
    rotulo(QStringLiteral("Total"), dbeTotal, 6);
    ++linha;
    rotulo(QStringLiteral("Vendedor"), dbeVendedor, 0, 3);
    rotulo(QStringLiteral("Dt.Baixa"), dbeDtBaixa, 4);
    g->addWidget(rgStatus, linha, 6, 1, 2);
    lp->addWidget(gbPedido);
    connect(btnCadFornecedor, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!pedido()->emEdicao()) return;
            if (ServicosCliFor::Escolhe(this, 2, QStringLiteral("Buscar Fornecedores"), *pedido(), QStringLiteral("ID_CLIFOR")))
                mostraFornecedor();
        });
    });
    connect(btnCadForma, &QPushButton::clicked, this, [] {
        ExecutaAcao([] {
            CadastrosFinanceiros::Abre(QStringLiteral("actCadFormaPagamentoExecute"));
            dmGER->cdsFormaPagamento->Refresh();
        });
    });
    connect(btnCadCondicao, &QPushButton::clicked, this, [] {
        ExecutaAcao([] {
            CadastrosFinanceiros::AbreCondicaoPagamento();
            dmGER->cdsCondicaoPagamento->Refresh();
        });
    });
    connect(btnCadFrete, &QPushButton::clicked, this, [] {
        ExecutaAcao([] {
            CadastrosAuxiliares::Abre(QStringLiteral("actCadTipoFreteExecute"));
            dmGER->cdsTipoFrete->Refresh();
        });
    });

    // --- items ------------------------------------------------------------------------------------
    gbItens = new QGroupBox(QStringLiteral(" Ítens do Pedido "), principal);
    gbItens->setObjectName(QStringLiteral("gbItens"));
    auto* li = new QVBoxLayout(gbItens);
    dbgItens = new DBGrid(gbItens);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setDataSet(lista());
    // The product's name is what the buyer reads: its column shows the 40 characters it is given.
    dbgItens->defineLargura(QStringLiteral("MERCADORIA"), dbgItens->fontMetrics().averageCharWidth() * 40 + 12);
    dbgItens->installEventFilter(this);
    connect(dbgItens, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { sbGridAlteraProdClick(); }); });
    li->addWidget(dbgItens, 1);
    auto* botoesItem = new QHBoxLayout;
    auto botaoItem = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica,
                         void (TformPedidoCadastro::*acao)()) {
        b = botaoPequeno(gbItens, nome, texto, dica);
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
        botoesItem->addWidget(b);
    };
    botaoItem(sbGridInsereProd, "sbGridInsereProd", QStringLiteral("Inserir"),
              QStringLiteral("Inserir um ítem de Produto - Atalho: \"I\""), &TformPedidoCadastro::sbGridInsereProdClick);
    botaoItem(sbGridAlteraProd, "sbGridAlteraProd", QStringLiteral("Alterar"),
              QStringLiteral("Alterar um ítem de Produto - Atalho: \"A\""), &TformPedidoCadastro::sbGridAlteraProdClick);
    botaoItem(sbGridExcluiProd, "sbGridExcluiProd", QStringLiteral("Excluir"),
              QStringLiteral("Excluir um ítem de Produto - Atalho: \"E\""), &TformPedidoCadastro::sbGridExcluiProdClick);
    botaoItem(sbGridGrade, "sbGridGrade", QStringLiteral("Grade"), QStringLiteral("Lançamentos por Grade"),
              &TformPedidoCadastro::sbGridGradeClick);
    botaoItem(sbGridBaixa, "sbGridBaixa", QStringLiteral("Grade atendida"), QString(), &TformPedidoCadastro::sbGridBaixaClick);
    botaoItem(sbGridTodas, "sbGridTodas", QStringLiteral("Gravar todo pedido como atendido"), QString(),
              &TformPedidoCadastro::sbGridTodasClick);
    lblHint = new QLabel(gbItens);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    botoesItem->addWidget(lblHint, 1);
    li->addLayout(botoesItem);

    // The editing panel of one item.
    pnlItem = new QWidget(gbItens);
    pnlItem->setObjectName(QStringLiteral("pnlItem"));
    auto* lpi = new QGridLayout(pnlItem);
    pgItem = new QStackedWidget(pnlItem);
    pgItem->setObjectName(QStringLiteral("pgItem"));
    auto* paginaProduto = new QWidget(pgItem);
    auto* lprod = new QGridLayout(paginaProduto);
    lprod->setContentsMargins(0, 0, 0, 0);
    lblCodigo = new QLabel(QStringLiteral("Código"), paginaProduto);
    lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
    edtCodigo = new QLineEdit(paginaProduto);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    edtCodigo->setMaxLength(22);
    lblCodigo->setBuddy(edtCodigo);
    auto* lblDescricao = new QLabel(QStringLiteral("Descrição do Produto [F10]"), paginaProduto);
    edtDescricao = new QLineEdit(paginaProduto);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setMaxLength(50);
    lblDescricao->setBuddy(edtDescricao);
    btnBuscaProduto = botaoPequeno(paginaProduto, "btnBuscaProduto", QStringLiteral("..."), QStringLiteral("Busca de mercadorias"));
    connect(btnBuscaProduto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnBuscaProdutoClick(); }); });
    lprod->addWidget(lblCodigo, 0, 0);
    lprod->addWidget(lblDescricao, 0, 1);
    lprod->addWidget(edtCodigo, 1, 0);
    lprod->addWidget(edtDescricao, 1, 1);
    lprod->addWidget(btnBuscaProduto, 1, 2);
    lprod->setColumnStretch(1, 1);
    pgItem->addWidget(paginaProduto);
    auto* paginaAvulso = new QWidget(pgItem);
    auto* lav = new QVBoxLayout(paginaAvulso);
    lav->setContentsMargins(0, 0, 0, 0);
    auto* lblAvulso = new QLabel(QStringLiteral("Descrição do Produto (Avulso)"), paginaAvulso);
    dbeAvulso = edit(paginaAvulso, "dbeAvulso", dmENT->cdsMercadoriaAvulsa, "DESCRICAO");
    lblAvulso->setBuddy(dbeAvulso);
    connect(dbeAvulso, &QLineEdit::textEdited, dbeAvulso, [e = dbeAvulso](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    lav->addWidget(lblAvulso);
    lav->addWidget(dbeAvulso);
    pgItem->addWidget(paginaAvulso);
    lpi->addWidget(pgItem, 0, 0, 2, 1);
    dbeQuantidade = edit(pnlItem, "dbeQuantidade", itensPedido(), "QUANTIDADE");
    dbeValor = edit(pnlItem, "dbeValor", itensPedido(), "VALOR");
    dbeDescontoItem = edit(pnlItem, "dbeDescontoItem", itensPedido(), "DESCONTO");
    dbeIPI = edit(pnlItem, "dbeIPI", itensPedido(), "PERCENTUALIPI");
    int col = 1;
    for (auto [texto, campo] : {std::pair{"Qte", dbeQuantidade}, std::pair{"Pr.Unitário", dbeValor},
                                std::pair{"Vl.Desc.Unit.", dbeDescontoItem}, std::pair{"IPI %", dbeIPI}}) {
        auto* l = new QLabel(QString::fromUtf8(texto), pnlItem);
        l->setBuddy(campo);
        lpi->addWidget(l, 0, col);
        lpi->addWidget(campo, 1, col++);
    }
    btnSemCadastro = botaoPequeno(pnlItem, "btnSemCadastro", QStringLiteral("Mercadoria sem cadastro"), QString());
    btnSalvarProd = botaoPequeno(pnlItem, "btnSalvarProd", QStringLiteral("Salvar ítem"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCancelarProd = botaoPequeno(pnlItem, "btnCancelarProd", QStringLiteral("Cancelar ítem"),
                                   QStringLiteral("Cancelar a inclusão ou alteração"));
    connect(btnSemCadastro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbSemCadastroClick(); }); });
    connect(btnSalvarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvarProdClick(); }); });
    connect(btnCancelarProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelarProdClick(); }); });
    lpi->addWidget(btnSemCadastro, 0, col);
    lpi->addWidget(btnSalvarProd, 1, col++);
    lpi->addWidget(btnCancelarProd, 1, col);
    pnlItem->hide();
    li->addWidget(pnlItem);
    for (QWidget* w : {static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(edtDescricao), static_cast<QWidget*>(dbeQuantidade),
                       static_cast<QWidget*>(dbeValor), static_cast<QWidget*>(dbeDescontoItem), static_cast<QWidget*>(dbeIPI),
                       static_cast<QWidget*>(dbeAvulso)})
        w->installEventFilter(this);

    // "Quantidade Atendida".
    pnlAtendida = new QGroupBox(QStringLiteral("Quantidade Atendida"), gbItens);
    pnlAtendida->setObjectName(QStringLiteral("pnlAtendida"));
    auto* lat = new QHBoxLayout(pnlAtendida);
    lblMercadoriaAtendida = new QLabel(pnlAtendida);
    lblMercadoriaAtendida->setObjectName(QStringLiteral("lblMercadoriaAtendida"));
    lblQuantidadeAtendida = new QLabel(pnlAtendida);
    lblQuantidadeAtendida->setObjectName(QStringLiteral("lblQuantidadeAtendida"));
    dbeAtendida = edit(pnlAtendida, "dbeAtendida", itensPedido(), "ATENDIDO");
    auto* lblAt = new QLabel(QStringLiteral("Atendida"), pnlAtendida);
    lblAt->setBuddy(dbeAtendida);
    btnConfirmaAtendida = botaoPequeno(pnlAtendida, "btnConfirmaAtendida", QStringLiteral("Confirma"), QString());
    btnCancelaAtendida = botaoPequeno(pnlAtendida, "btnCancelaAtendida", QStringLiteral("Cancela"), QString());
    connect(btnConfirmaAtendida, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaAtendidaClick(); }); });
    connect(btnCancelaAtendida, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelaAtendidaClick(); }); });
    lat->addWidget(new QLabel(QStringLiteral("Mercadoria"), pnlAtendida));
    lat->addWidget(lblMercadoriaAtendida, 1);
    lat->addWidget(new QLabel(QStringLiteral("Quantidade"), pnlAtendida));
    lat->addWidget(lblQuantidadeAtendida);
    lat->addWidget(lblAt);
    lat->addWidget(dbeAtendida);
    lat->addWidget(btnConfirmaAtendida);
    lat->addWidget(btnCancelaAtendida);
    pnlAtendida->hide();
    li->addWidget(pnlAtendida);
    lp->addWidget(gbItens, 1);

    // --- page "Dados Adicionais" -----------------------------------------------------------------
    auto* adicionais = new QWidget(pcPedido);
    auto* la = new QVBoxLayout(adicionais);
    auto* lblObs = new QLabel(QStringLiteral("Observação"), adicionais);
    dbmObservacao = new DBMemo(adicionais);
    dbmObservacao->setObjectName(QStringLiteral("dbmObservacao"));
    dbmObservacao->setCampo(ds, QStringLiteral("OBSERVACAO"));
    la->addWidget(lblObs);
    la->addWidget(dbmObservacao, 1);
    auto* gbContas = new QGroupBox(QStringLiteral("Previsão de Pagamentos"), adicionais);
    auto* lc = new QVBoxLayout(gbContas);
    dbgContas = new DBGrid(gbContas);
    dbgContas->setObjectName(QStringLiteral("dbgContas"));
    DataSet* contas = dmENT->cdsConta;
    contas->Close();
    for (const auto& [campo, titulo] : {std::pair{"DUPLICATA", "Nº Conta"}, std::pair{"DTVENCIMENTO", "Dt.Vencimento"},
                                        std::pair{"VALOR", "Valor da Conta"}})
        if (!contas->FindDefinicao(QLatin1String(campo)))
            contas->adicionaCampo(QLatin1String(campo), TipoCampo::Texto).setDisplayLabel(QString::fromUtf8(titulo));
    dbgContas->setDataSet(contas);
    dbgContas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgContas->installEventFilter(this);
    lc->addWidget(dbgContas);
    la->addWidget(gbContas, 1);
    lblAbriu = new QLabel(adicionais);
    lblAbriu->setObjectName(QStringLiteral("lblAbriu"));
    lblAutorizou = new QLabel(adicionais);
    lblAutorizou->setObjectName(QStringLiteral("lblAutorizou"));
    auto* lu = new QHBoxLayout;
    lu->addWidget(new QLabel(QStringLiteral("Usuário abriu:"), adicionais));
    lu->addWidget(lblAbriu, 1);
    lu->addWidget(new QLabel(QStringLiteral("Autorizado:"), adicionais));
    lu->addWidget(lblAutorizou, 1);
    la->addLayout(lu);
    pcPedido->addTab(adicionais, QStringLiteral("Dados Adicionais"));

    setDataSetCadastro(ds);
    // The navigation buttons move the order list and load its current order.
    const std::pair<QPushButton*, void (*)(DataSet&)> navegacao[] = {
        {btnPrimeiro, PrimeiroRegistro}, {btnAnterior, RegistroAnterior}, {btnProximo, ProximoRegistro}, {btnUltimo, UltimoRegistro}};
    for (const auto& [botao, move] : navegacao) {
        // The connections made by the base window are removed, because here the buttons walk the
        // search list and the order is loaded from its new row; left in place, both actions would
        // run on one click.
        disconnect(botao, &QPushButton::clicked, nullptr, nullptr);
        // move = move copies the function pointer: a name from a structured binding cannot be
        // captured by itself before C++20, and the copy stays valid after the loop has ended.
        connect(botao, &QPushButton::clicked, this, [this, move = move] {
            ExecutaAcao([this, move] {
                DataSet* b = dmENT->cdsBuscaPedido;
                if (!b->Active() || b->IsEmpty() || pedido()->emEdicao()) return;
                move(*b);
                CarregaPedido();
            });
        });
    }
    connect(ds, &DataSet::estadoMudou, this, [this] { ajustaEstado(); });
    connect(ds, &DataSet::recarregado, this, [this] { ajustaEstado(); });
    connect(ds, &DataSet::rolou, this, [this] { ajustaEstado(); });

    // The hint of the pointed item button shows in the label.
    m_timerDica = new QTimer(this);
    m_timerDica->setInterval(100);
    connect(m_timerDica, &QTimer::timeout, this, [this] {
        QString dica;
        for (QPushButton* b : {sbGridInsereProd, sbGridAlteraProd, sbGridExcluiProd, sbGridGrade})
            if (b->underMouse()) dica = Hint(b);
        lblHint->setText(dica);
    });
    m_timerDica->start();
    resize(980, 680);
}

TformPedidoCadastro::~TformPedidoCadastro() = default;

// Gives 0 when the dataset is closed or has no row. A row being inserted counts even if the
// dataset still reports itself empty, hence the emEdicao test before IsEmpty.
int TformPedidoCadastro::codPedido() const
{
    DataSet* p = pedido();
    return p->Active() && (p->emEdicao() || !p->IsEmpty()) ? int(p->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger()) : 0;
}

void TformPedidoCadastro::FormShow()
{
    TformPadraoCad::FormShow();
    dbeNumero->setEnabled(!ligado("ES_PEDIDO_NUMAUTO"));
    // The condition list is shared through dmGER, so this filter, active and not of type V,
    // affects other users of the list until closeEvent puts the default one back.
    dmGER->cdsCondicaoPagamento->setFilter(QStringLiteral("ativo = 'S' and tipo <> 'V'"));
    dmGER->cdsCondicaoPagamento->setFiltered(true);
    edtFornecedor->clear();
    const bool grade = ligado("GE_TRABALHA_GRADE");
    sbGridGrade->setVisible(grade);
    sbGridTodas->setVisible(!grade);
    sbGridBaixa->setText(grade ? QStringLiteral("Grade Atendida") : QStringLiteral("Qte.Atendida"));
    if (DataSet* l = lista(); l->Active() && l->FindField(QStringLiteral("PENDENTE"))) l->FieldByName(QStringLiteral("PENDENTE")).setVisible(grade);
    if (Campo* d = lista()->FindDefinicao(QStringLiteral("PENDENTE"))) d->setVisible(grade);
    Ocupado = false;
    PedidoDesdobrado = 0;
    abre(dmENT->cdsGrade);
    if (AbreExistente == 1) CarregaPedido();
    else btnNovoClick();
}

// Loads header, forecast payables and item list with one key, so that the three parts show the
// same order. Without a key it takes the current row of the search list, or -1, the key used here
// for no order, when there is no row.
void TformPedidoCadastro::CarregaPedido(int chave)
{
    if (chave <= 0) {
        DataSet* b = dmENT->cdsBuscaPedido;
        chave = b->Active() && !b->IsEmpty() ? int(b->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger()) : -1;
    }
    dmENT->AbrePedido(chave);
    dmENT->AbreContas(chave);
    dmENT->AbreItens(chave);
    if (Campo* p = lista()->FindField(QStringLiteral("PENDENTE"))) p->setVisible(ligado("GE_TRABALHA_GRADE"));
    mostraFornecedor();
    DataSet* p2 = dmENT->cdsPedido2;
    const bool tem = p2->Active() && !p2->IsEmpty();
    lblAbriu->setText(tem ? p2->FieldByName(QStringLiteral("ABRIU")).AsString().trimmed() : QString());
    lblAutorizou->setText(tem ? p2->FieldByName(QStringLiteral("AUTORIZOU")).AsString().trimmed() : QString());
    ajustaEstado();
}

// Shows the supplier's name for ID_CLIFOR, as the edit is not bound to a field. -999 stands for no
// supplier; when the address dataset then has no row, the name is cleared. The text shown is kept
// in m_textoFornecedor, by which edtFornecedorExit sees whether the user typed something else.
void TformPedidoCadastro::mostraFornecedor()
{
    DataSet* p = pedido();
    const int id = p->Active() && (p->emEdicao() || !p->IsEmpty()) && !p->FieldByName(QStringLiteral("ID_CLIFOR")).IsNull()
                       ? int(p->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger())
                       : -999;
    AbreEnderecoCliFor(id);
    DataSet* e = dmENS->cdsEndClifor;
    edtFornecedor->setText(e->Active() && !e->IsEmpty() ? e->FieldByName(QStringLiteral("NOME")).AsString() : QString());
    m_textoFornecedor = edtFornecedor->text();
}

// Sets groups, status buttons and toolbar from the order's state and the position in the search
// list. It runs on each state change, reload and row change of the order, so it must not change
// the order itself. While Ocupado is set it does nothing, because recebe then has the closing
// window open.
void TformPedidoCadastro::ajustaEstado()
{
    if (Ocupado) return;
    DataSet* p = pedido();
    const bool editando = p->Active() && p->emEdicao();
    gbPedido->setEnabled(editando);
    gbItens->setEnabled(editando);
    const int situacao = p->Active() && (editando || !p->IsEmpty()) ? int(p->FieldByName(QStringLiteral("SITUACAO")).AsInteger()) : 0;
    rbAberto->setChecked(situacao == 0);
    rbFechado->setChecked(situacao == 1);
    rbCancelado->setChecked(situacao == 2);
    // The navigation buttons follow the search list.
    DataSet* b = dmENT->cdsBuscaPedido;
    const bool lista = b->Active() && !b->IsEmpty() && !editando;
    // RecNo starts at 1. With 5 orders and the cursor on the first, first and previous are off and
    // next and last are on; on row 5 it is the other way round. In edit all four are off.
    btnPrimeiro->setEnabled(lista && b->RecNo() > 1);
    btnAnterior->setEnabled(btnPrimeiro->isEnabled());
    btnProximo->setEnabled(lista && b->RecNo() < b->RecordCount());
    btnUltimo->setEnabled(btnProximo->isEnabled());
    btnFechar->setEnabled(!editando);
    for (QPushButton* x : {btnImprimir, btnStatus, btnParcelas}) x->setEnabled(!editando && codPedido() > 0);
}

// Keeps the three values whose change makes the forecast payables outdated. btnSalvarClick
// compares the saved order with them, so they are taken before the user edits and again after a
// save.
void TformPedidoCadastro::tiraInstantaneo()
{
    DataSet* p = pedido();
    m_totalAnterior = p->FieldByName(QStringLiteral("TOTAL")).AsCurrency();
    m_condicaoAnterior = int(p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger());
    m_previsaoAnterior = p->FieldByName(QStringLiteral("DTPREVISAO")).AsDate();
}

// Starts a new order with today's dates, status 0 and zero amounts. The header has no key yet; it
// is drawn at the first save, which garanteChave forces before the first item.
void TformPedidoCadastro::btnNovoClick()
{
    DataSet* p = pedido();
    if (!p->Active()) dmENT->AbrePedido(-1);
    IncluiRegistro(*p);
    // An empty snapshot makes the first save count as changed as soon as the order has a total, a
    // condition or an expected date.
    m_totalAnterior = Currency();
    m_condicaoAnterior = 0;
    m_previsaoAnterior = QDate();
    const QDate hoje = DataServidor();
    p->FieldByName(QStringLiteral("DTPEDIDO")).SetAsDate(hoje);
    p->FieldByName(QStringLiteral("DTPREVISAO")).SetAsDate(hoje);
    p->FieldByName(QStringLiteral("SITUACAO")).SetAsInteger(0);
    for (const char* c : {"VALORFRETE", "DESPESA", "DESCONTO"}) p->FieldByName(QLatin1String(c)).SetAsCurrency(Currency());
    p->FieldByName(QStringLiteral("CODTIPOFRETE")).SetAsInteger(2);
    if (const int forma = inteiro("VE_FORMAPG_RESTANTE"); forma > 0) p->FieldByName(QStringLiteral("CODFORMAPAGAMENTO")).SetAsInteger(forma);
    dmENT->AbreItens(-1);
    m_novo = true;
    edtFornecedor->clear();
    m_textoFornecedor.clear();
    (ligado("ES_PEDIDO_NUMAUTO") ? dbeData : dbeNumero)->setFocus();
}

void TformPedidoCadastro::btnAlterarClick()
{
    DataSet* p = pedido();
    if (!p->Active() || p->IsEmpty()) return;
    tiraInstantaneo();
    const int situacao = int(p->FieldByName(QStringLiteral("SITUACAO")).AsInteger());
    if (situacao == 1 && !ligado("EN_PEDIDO_ALTERAR")) {
        Dialogos::Mensagem(QStringLiteral("Não é possível alterar pedidos com situação fechado!"));
        return;
    }
    AlteraRegistro(*p, situacao == 1 && ligado("ES_PEDIDO_NUMAUTO") ? static_cast<QWidget*>(dbeData) : dbeNumero);
}

// Saves the order after a password, then brings the forecast payables into line. If total,
// condition or expected date differ from the snapshot, the old payables are deleted; if the order
// then has a total and no payables, new ones are offered. For example, a total going from 100,00
// to 120,00 removes the old parcels and leads to sbParcelasClick.
void TformPedidoCadastro::btnSalvarClick()
{
    DataSet* p = pedido();
    if (!p->emEdicao()) return;
    const int funcionario = PedeSenha();
    if (funcionario <= 0) return;
    // The total is worked out again at the last moment, since freight, discount and expenses may
    // have been typed after the last item change.
    dmENT->RecalculaTotal();
    if (p->FieldByName(QStringLiteral("COD_USUARIO_ABRIU")).IsNull())
        p->FieldByName(QStringLiteral("COD_USUARIO_ABRIU")).SetAsInteger(funcionario);
    // Asked before the post, because afterwards the dataset is no longer in insert and a new order
    // could not be told from an old one.
    const bool novo = p->State() == DataSet::Estado::Insercao;
    TformPadraoCad::btnSalvarClick();   // posts: a new order draws its key; the nest is applied
    if (p->emEdicao()) return;          // refused
    const int chave = int(p->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger());
    if (novo) {
        DataSet* b = dmENT->cdsBuscaPedido;
        if (b->Active()) {
            // The search list does not know the new order until it is read again, and the
            // navigation buttons start from that list's cursor.
            b->Refresh();
            b->Locate(QStringLiteral("CODPEDIDO"), chave);
        }
        CarregaPedido(chave);
        m_novo = false;
    }
    Gravado = true;
    const bool mudou = p->FieldByName(QStringLiteral("TOTAL")).AsCurrency() != m_totalAnterior ||
                       int(p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger()) != m_condicaoAnterior ||
                       p->FieldByName(QStringLiteral("DTPREVISAO")).AsDate() != m_previsaoAnterior;
    if (mudou) {
        dmENT->AbreContas(chave);
        // The keys are collected first and the payables deleted afterwards, so the loop does not
        // walk a dataset whose rows are being removed.
        QList<int> contas;
        DataSet* c = dmENT->cdsConta;
        for (c->First(); !c->Eof(); c->Next()) contas << int(c->FieldByName(QStringLiteral("ID_CONTA")).AsInteger());
        for (int id : contas) dmSYS->ExcluirTupla(id, 0, QStringLiteral("CNA"));
    }
    // Reads the payables again, so that the IsEmpty test below sees the deletions; the new
    // snapshot makes the next save compare with what is stored now.
    CarregaPedido(chave);
    tiraInstantaneo();
    if (p->FieldByName(QStringLiteral("TOTAL")).AsCurrency() > Currency() && dmENT->cdsConta->IsEmpty()) sbParcelasClick();
}

// An item left open in a panel is cancelled before the header, since the panels edit rows of the
// same nest. After a cancelled new order the window would stand empty, so the list's current order
// is loaded when the window was opened on one or the list has rows.
void TformPedidoCadastro::btnCancelarClick()
{
    fechaPainel();
    TformPadraoCad::btnCancelarClick();
    if (m_novo) {
        m_novo = false;
        if (AbreExistente == 1 || (dmENT->cdsBuscaPedido->Active() && !dmENT->cdsBuscaPedido->IsEmpty())) CarregaPedido();
    }
    mostraFornecedor();
}

// Deletes by status: the row stays in the database with SITUACAO 4 and nothing of its nest is
// removed. Orders in status 1 are refused. The list is then read again and the window goes on with
// its current row, or closes when there is no row left.
void TformPedidoCadastro::btnExcluirClick()
{
    DataSet* p = pedido();
    if (!p->Active() || p->IsEmpty()) return;
    m_novo = false;
    if (p->FieldByName(QStringLiteral("SITUACAO")).AsInteger() == 1) {
        Dialogos::Mensagem(QStringLiteral("Pedido atendido!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do pedido?"))) return;
    p->Edit();
    p->FieldByName(QStringLiteral("SITUACAO")).SetAsInteger(4);
    p->Post();
    Gravado = true;
    DataSet* b = dmENT->cdsBuscaPedido;
    if (b->Active()) b->Refresh();
    if (!b->Active() || b->IsEmpty()) {
        close();
        return;
    }
    CarregaPedido();
}

void TformPedidoCadastro::btnFecharClick() { close(); }

void TformPedidoCadastro::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);
    ajustaEstado();   // the navigation buttons follow the order list, not the one order held
}

// The base class may keep the window open, so the rest runs once the close is accepted. Then
// pending edits are dropped, the shared condition filter gets back its default and the order's
// datasets are closed, because the data modules live on after the window.
void TformPedidoCadastro::closeEvent(QCloseEvent* e)
{
    TformPadraoCad::closeEvent(e);   // an order being edited: the user says whether to save it
    if (!e->isAccepted()) return;
    fechaPainel();
    if (pedido()->Active() && pedido()->emEdicao()) pedido()->Cancel();
    dmGER->cdsCondicaoPagamento->setFilter(TdmGER::FiltroCondicaoPadrao());
    dmGER->cdsCondicaoPagamento->setFiltered(true);
    for (DataSet* ds : {dmENT->cdsPedido, dmENT->cdsPedido2, dmENT->cdsItens, dmENT->cdsConta}) ds->Close();
    if (Gravado && dmENT->cdsBuscaPedido->Active()) {
        DataSet* b = dmENT->cdsBuscaPedido;
        // The key is noted before the refresh, which can change the row under the cursor; Locate
        // then looks for the same order again.
        const QVariant chave = b->IsEmpty() ? QVariant() : b->FieldByName(QStringLiteral("CODPEDIDO")).Value();
        b->Refresh();
        if (chave.isValid()) b->Locate(QStringLiteral("CODPEDIDO"), chave);
    }
    m_timerDica->stop();
}

// --- status and receipt ------------------------------------------------------------------------

void TformPedidoCadastro::btnStatusClick()
{
    DataSet* p = pedido();
    if (!p->Active() || p->IsEmpty()) return;
    if (p->FieldByName(QStringLiteral("SITUACAO")).AsInteger() == 1) {
        Dialogos::Mensagem(QStringLiteral("Pedido Atendido!"));
        return;
    }
    // The answers are numbered from 1 in the order of the buttons: 1 writes SITUACAO 0, 3 writes
    // 2, and 2 starts the receipt in recebe, which has conditions of its own. Any other answer
    // changes nothing.
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Status do Pedido:"), QStringLiteral("Aberto"),
                                           QStringLiteral("Atendido"), QStringLiteral("Cancelado"));
    if (escolha == 1 || escolha == 3) {
        p->Edit();
        p->FieldByName(QStringLiteral("SITUACAO")).SetAsInteger(escolha == 1 ? 0 : 2);
        p->Post();
        Gravado = true;
        ajustaEstado();
    } else if (escolha == 2) {
        recebe();
    }
}

// Handles the arrival of the goods. It needs a payment condition, a received quantity above zero
// and, when some items are unregistered, the user's consent; then TformPedidoFecha is shown and
// may report a new order split off. The window goes on with that order if there is one, otherwise
// with the same order.
void TformPedidoCadastro::recebe()
{
    DataSet* p = pedido();
    if (p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).IsNull()) {
        Dialogos::MostraErro(QStringLiteral("Não é possível encerrar pedidos sem Condição de Pagamento!"));
        return;
    }
    // What arrived: the received grades in grade mode, the received quantities of the items
    // otherwise (without grades no received-grade rows exist).
    const int chave = codPedido();
    const bool grade = ligado("GE_TRABALHA_GRADE");
    QSqlQuery q = dmSYS->Executa(grade ? QStringLiteral("SELECT SUM(QUANTIDADE) FROM ENT_PEDIDOGRADEATENDIDA WHERE CODPEDIDO = ?")
                                       : QStringLiteral("SELECT SUM(ATENDIDO) FROM ENT_ITENSPEDIDO WHERE CODPEDIDO = ?"),
                                 {chave});
    const double recebido = q.next() ? q.value(0).toDouble() : 0;
    if (!(recebido > 0)) {
        Dialogos::MostraErro(grade ? QStringLiteral("Informe os produtos que chegaram através do botão\nGRADE ATENDIDA na parte inferior da janela!")
                                   : QStringLiteral("Informe os produtos que chegaram através do botão\nQTE.ATENDIDA na parte inferior da janela!"));
        return;
    }
    bool semCadastro = false;
    DataSet* l = lista();
    for (l->First(); !l->Eof(); l->Next())
        if (l->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger() == 0) semCadastro = true;
    if (semCadastro && !Dialogos::Confirma(QStringLiteral("As mercadorias sem cadastro que estão neste pedido\nnão serão importadas pela NF!\n\n"
                                                          "Prosseguir mesmo assim?")))
        return;
    // Holds ajustaEstado back while the closing window is open, as changes of the order's dataset
    // would otherwise reset groups and buttons in the middle of it.
    Ocupado = true;
    PedidoDesdobrado = 0;
    TformPedidoFecha fecha(this);
    Dialogos::Modal(fecha);
    Ocupado = false;
    if (!fecha.Confirmado) {
        ajustaEstado();
        return;
    }
    PedidoDesdobrado = fecha.PedidoNovo;
    Gravado = true;
    // With a split, say order 120 giving the new order 135, 135 is opened, gets 120 as
    // CODPEDIDOORIGEM and is looked up in the refreshed list. Without one, alvo stays 120.
    const int alvo = PedidoDesdobrado > 0 ? PedidoDesdobrado : chave;
    dmENT->AbrePedido(alvo);
    p->Edit();
    p->FieldByName(QStringLiteral("SITUACAO")).SetAsInteger(0);
    if (PedidoDesdobrado > 0) p->FieldByName(QStringLiteral("CODPEDIDOORIGEM")).SetAsInteger(chave);
    p->Post();
    if (PedidoDesdobrado > 0) {
        DataSet* b = dmENT->cdsBuscaPedido;
        if (b->Active()) {
            b->Refresh();
            b->Locate(QStringLiteral("CODPEDIDO"), PedidoDesdobrado);
        }
    }
    CarregaPedido(alvo);
}

// --- forecast payables -------------------------------------------------------------------------

void TformPedidoCadastro::sbParcelasClick()
{
    // Creates the forecast payables through the account window, filled from the order. It stops
    // when condition or form of payment is missing, when the total is zero or when payables exist
    // already, so that an order does not get them twice. Besides the button, the end of a save
    // calls it.
    DataSet* p = pedido();
    if (!p->Active() || p->IsEmpty()) return;
    if (p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).IsNull() || p->FieldByName(QStringLiteral("CODFORMAPAGAMENTO")).IsNull()) {
        Dialogos::Mensagem(QStringLiteral("Condição e/ou Forma Pagamento não foram informados!"));
        return;
    }
    const Currency total = p->FieldByName(QStringLiteral("TOTAL")).AsCurrency();
    if (total.isZero()) {
        Dialogos::Mensagem(QStringLiteral("Valor zerado!"));
        return;
    }
    const int chave = codPedido();
    dmENT->AbreContas(chave);
    if (!dmENT->cdsConta->IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Parcelas já existentes!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Gerar Parcelas para previsão de pagamento?"))) return;
    TformContaInclui conta(this);
    conta.SetTipoConta(QStringLiteral("P"));
    conta.SetCategoria(QStringLiteral("C"));
    conta.IdMovimento = 0;
    conta.IdCliFor = int(p->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    // The expected date, not the order date, is given as the issue date, which is why a change of
    // DTPREVISAO also replaces the payables.
    conta.DataEmissao = p->FieldByName(QStringLiteral("DTPREVISAO")).AsDate();
    conta.TipoContabil = false;
    conta.ValorNota = total;
    conta.CodCondicao = int(p->FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger());
    conta.Documento = p->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
    // This text is what ties the payables to the order: order 123 gives IDPE:000123, and
    // AbreContas finds them by it.
    conta.Origem = TdmENT::DocumentoPrevisao(chave);
    Dialogos::Modal(conta);
    CarregaPedido(chave);
}

void TformPedidoCadastro::btnImprimirClick()
{
    if (codPedido() <= 0) return;
    AbreFormModal<TformPedidoImpressao>(this, codPedido());
}

// --- items ---------------------------------------------------------------------------------------

bool TformPedidoCadastro::localizaItem(int codItem)
{
    // Moves the nested rows to the item the user sees in the list, which has a cursor of its own;
    // editing without this step would change whatever nested row is current. False when the item
    // is not in the nest.
    return itensPedido()->Locate(QStringLiteral("CODITENSPEDIDO"), codItem);
}

// Item rows carry the order's key, so a header still in insert is saved first, password included,
// and then put back in edit. On return the order is stored and in edit; if the save or the edit
// did not happen, Abort ends the action before an item is begun.
void TformPedidoCadastro::garanteChave()
{
    DataSet* p = pedido();
    if (!p->FieldByName(QStringLiteral("CODPEDIDO")).IsNull() && p->State() != DataSet::Estado::Insercao) return;
    btnSalvarClick();
    if (p->emEdicao() || codPedido() <= 0) Abort();   // the save did not happen (no password)
    btnAlterarClick();
    if (!p->emEdicao()) Abort();
}

// RecalculaTotal needs the header in edit, and it sums the items as the database holds them, so
// callers must have applied their item changes first.
void TformPedidoCadastro::recalculaEGrava()
{
    DataSet* p = pedido();
    if (!p->emEdicao()) p->Edit();
    dmENT->RecalculaTotal();
    gravaEEdita();
}

// Drops an unfinished item or received quantity, then hides both panels. The header's save and
// cancel buttons, switched off while pnlItem is in use, follow the header's state again.
void TformPedidoCadastro::fechaPainel()
{
    if (itensPedido()->Active() && itensPedido()->emEdicao()) itensPedido()->Cancel();
    if (dmENT->cdsMercadoriaAvulsa->Active() && dmENT->cdsMercadoriaAvulsa->emEdicao()) dmENT->cdsMercadoriaAvulsa->Cancel();
    pnlItem->hide();
    pnlAtendida->hide();
    btnSalvar->setEnabled(pedido()->Active() && pedido()->emEdicao());
    btnCancelar->setEnabled(btnSalvar->isEnabled());
}

void TformPedidoCadastro::focaProduto()
{
    if (pgItem->currentIndex() == 1) dbeAvulso->setFocus();
    else if (PegaParametro(QStringLiteral("ES_FOCO_PREFERIDO")).Texto().trimmed().toUpper().startsWith(QLatin1Char('D'))) edtDescricao->setFocus();
    else edtCodigo->setFocus();
}

// Adds an item in one of two ways. With VE_GRADE_ALFA on, TformPedidoItemNovo does the writing and
// the order is read again afterwards; otherwise a nested row is appended here and edited in
// pnlItem until btnSalvarProdClick or btnCancelarProdClick. Both ways go through garanteChave, so
// the order has a key before an item exists.
void TformPedidoCadastro::sbGridInsereProdClick()
{
    if (pnlItem->isVisible() || !pedido()->emEdicao()) return;
    if (ligado("VE_GRADE_ALFA")) {
        DataSet* p = pedido();
        if (p->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger() <= 0) {
            Dialogos::Mensagem(QStringLiteral("Fornecedor obrigatório!"));
            edtFornecedor->setFocus();
            return;
        }
        if (p->FieldByName(QStringLiteral("CODFABRICANTE")).AsInteger() <= 0) {
            Dialogos::Mensagem(QStringLiteral("Fabricante obrigatório!"));
            dblFabricante->setFocus();
            return;
        }
        garanteChave();
        btnSalvar->setEnabled(false);
        btnCancelar->setEnabled(false);
        AbreFormModal<TformPedidoItemNovo>(this);
        // the item window wrote the product, the item and its grades: the order is read again
        const int chave = codPedido();
        if (pedido()->emEdicao()) pedido()->Post();
        dmENT->AbrePedido(chave);
        dmENT->AbreItens(chave);
        recalculaEGrava();
        btnSalvar->setEnabled(true);
        btnCancelar->setEnabled(true);
        return;
    }
    if (itensPedido()->emEdicao()) return;
    garanteChave();
    // Save and cancel of the order are off while the item is open, so a half-filled row does not
    // travel with the header's post.
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    edtCodigo->clear();
    edtDescricao->clear();
    pgItem->setCurrentIndex(0);
    btnSemCadastro->show();
    pnlItem->show();
    DataSet* i = itensPedido();
    i->Append();
    // The item gets its key now and not at the post, because the loose description refers to the
    // item by it while both are still being typed.
    i->FieldByName(QStringLiteral("CODITENSPEDIDO")).SetAsInteger(dmSYS->NovoCodigo(QStringLiteral("CODITENSPEDIDO")));
    // The quantity starts at 1 and can stay; the price starts at 0, which btnSalvarProdClick
    // refuses, so the user has to enter one.
    i->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(1);
    i->FieldByName(QStringLiteral("VALOR")).SetValue(0);
    i->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("C"));
    m_codigoInicial.clear();
    m_descricaoInicial.clear();
    m_produtoInicial = 0;
    m_codigoDeixado = false;
    focaProduto();
}

// Puts the item under the list's cursor into edit and fills the panel. Code and description are
// plain edits, so they are set by hand, while quantity, price, discount and IPI show through their
// binding. A loose item opens page 1 instead, with its description row in edit beside it.
void TformPedidoCadastro::sbGridAlteraProdClick()
{
    if (pnlItem->isVisible() || !pedido()->emEdicao() || itensPedido()->emEdicao() || lista()->IsEmpty()) return;
    const int codItem = int(lista()->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger());
    if (!localizaItem(codItem)) return;
    DataSet* i = itensPedido();
    i->Edit();
    btnSalvar->setEnabled(false);
    btnCancelar->setEnabled(false);
    btnSemCadastro->hide();
    m_produtoInicial = int(i->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    m_codigoDeixado = false;
    if (i->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() != QStringLiteral("C")) {
        DataSet* a = dmENT->cdsMercadoriaAvulsa;
        if (a->Locate(QStringLiteral("CODITENSPEDIDO"), codItem)) a->Edit();
        pgItem->setCurrentIndex(1);
        pnlItem->show();
        dbeAvulso->setFocus();
        return;
    }
    edtDescricao->setText(lista()->FieldByName(QStringLiteral("MERCADORIA")).AsString());
    if (inteiro("ES_CODIGO_PREFERIDO") == 2) edtCodigo->setText(lista()->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString().trimmed());
    else mostraCodigoItem();
    m_codigoInicial = edtCodigo->text();
    m_descricaoInicial = edtDescricao->text();
    pgItem->setCurrentIndex(0);
    pnlItem->show();
    focaProduto();
}

// Removes an item and the rows that hang on it: the loose description and the ordered and received
// grade rows go first, then the item, and one gravaEEdita applies what is pending.
void TformPedidoCadastro::sbGridExcluiProdClick()
{
    if (pnlItem->isVisible() || itensPedido()->emEdicao() || lista()->IsEmpty()) return;
    const int codItem = int(lista()->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger());
    const int linha = lista()->RecNo();
    if (!localizaItem(codItem)) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do ítem do pedido selecionado?"))) return;
    DataSet* p = pedido();
    if (!p->emEdicao()) p->Edit();
    if (dmENT->cdsMercadoriaAvulsa->Locate(QStringLiteral("CODITENSPEDIDO"), codItem)) dmENT->cdsMercadoriaAvulsa->Delete();
    // Locate finds one match and Delete changes the rows, so the search starts again until no row
    // of the item is left.
    for (DataSet* g : {dmENT->cdsItensGrade, dmENT->cdsItensGradeAtendida})
        while (g->Locate(QStringLiteral("CODITENSPEDIDO"), codItem)) g->Delete();
    if (localizaItem(codItem)) itensPedido()->Delete();
    gravaEEdita();
    dmENT->AbreItens(codPedido());
    // The cursor keeps its line number, cut to the new length: after deleting row 5 of 5 it goes
    // to row 4, after deleting row 2 it stands on the item that was third.
    if (!lista()->IsEmpty()) lista()->setRecNo(std::min(linha, lista()->RecordCount()));
}

// Checks the open item, stores it and brings list and total up to date. The order of steps counts:
// the item is posted, the header's post applies it, the list is read again, and the total is then
// summed from the stored items. A failed check leaves the panel open for correction.
void TformPedidoCadastro::btnSalvarProdClick()
{
    DataSet* i = itensPedido();
    if (!i->emEdicao()) return;
    // The save button takes no focus, so the field last typed in may still hold text that has not
    // reached the dataset; it is confirmed before the checks read the values.
    for (QLineEdit* e : pnlItem->findChildren<QLineEdit*>())
        if (LigacaoCampo* l = LigacaoCampo::de(e); l && l->pendente()) l->confirma();
    const int codItem = int(i->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger());
    if (i->FieldByName(QStringLiteral("TIPO")).AsString().trimmed() == QStringLiteral("A")) {
        i->FieldByName(QStringLiteral("ID_MERCADORIA")).Clear();
        DataSet* a = dmENT->cdsMercadoriaAvulsa;
        if (a->emEdicao()) {
            a->FieldByName(QStringLiteral("CODITENSPEDIDO")).SetAsInteger(codItem);
            a->Post();
        }
    } else if (i->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Digite o código da mercadoria!"));
        edtCodigo->setFocus();
        return;
    }
    // Written as not greater than zero, the test stops zero and negative values alike, and with
    // them the untouched price of a new item.
    if (!(i->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat() > 0) || !(i->FieldByName(QStringLiteral("VALOR")).AsFloat() > 0)) {
        Dialogos::Mensagem(QStringLiteral("Quantidade e valor obrigatórios!"));
        dbeQuantidade->setFocus();
        return;
    }
    i->Post();   // empty unit discount and IPI rate become 0 (data module)
    if (pedido()->emEdicao()) {
        pedido()->Post();
        dmENT->AbreItens(codPedido());
        recalculaEGrava();
    }
    if (!pedido()->emEdicao()) pedido()->Edit();
    pnlItem->hide();
    dbgItens->setFocus();
    btnSalvar->setEnabled(true);
    btnCancelar->setEnabled(true);
    dmENT->AbreItens(codPedido());
    // Opening the list again has lost its position, so it is set back on the item. With grades on,
    // the ordered grades are asked for at once, and their sum can replace the quantity just saved.
    lista()->Locate(QStringLiteral("CODITENSPEDIDO"), codItem);
    if (ligado("GE_TRABALHA_GRADE")) abreGrade(codItem, false);
}

void TformPedidoCadastro::btnCancelarProdClick()
{
    DataSet* i = itensPedido();
    if (i->emEdicao()) i->Cancel();
    if (dmENT->cdsMercadoriaAvulsa->emEdicao()) dmENT->cdsMercadoriaAvulsa->Cancel();
    pnlItem->hide();
    dbgItens->setFocus();
    btnSalvar->setEnabled(pedido()->emEdicao());
    btnCancelar->setEnabled(pedido()->emEdicao());
}

void TformPedidoCadastro::sbSemCadastroClick()
{
    // Switches the panel between the two pages. The description row is appended the first time and
    // found in insert state later, so going back and forth does not create a second one.
    if (pgItem->currentIndex() == 0) {
        DataSet* a = dmENT->cdsMercadoriaAvulsa;
        if (a->State() != DataSet::Estado::Insercao) {
            a->Append();
            a->FieldByName(QStringLiteral("CODITENSPEDIDO")).SetValue(itensPedido()->FieldByName(QStringLiteral("CODITENSPEDIDO")).Value());
        }
        itensPedido()->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("A"));
        pgItem->setCurrentIndex(1);
        dbeAvulso->setFocus();
    } else {
        pgItem->setCurrentIndex(0);
        edtDescricao->setFocus();
    }
}

// Makes a product the item's product, whichever way it was found: by code, by description or in
// the search window. The found text becomes the new starting value, so that leaving the
// description field does not search for it once more.
void TformPedidoCadastro::carregaProduto(int idMercadoria)
{
    DataSet* i = itensPedido();
    if (!i->emEdicao()) i->Edit();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {idMercadoria});
    i->FieldByName(QStringLiteral("ID_MERCADORIA")).SetAsInteger(idMercadoria);
    i->FieldByName(QStringLiteral("TIPO")).SetValue(QStringLiteral("C"));
    if (q.next()) edtDescricao->setText(q.value(0).toString());
    m_descricaoInicial = edtDescricao->text();
    mostraCodigoItem();
}

// Shows the code in the form the parameters ask for. With ES_CODIGO_PREFERIDO 2 it comes from the
// view; otherwise the product key is formatted by the mask, whose nines become zeros: mask 999999
// turns 123 into 000123, and without a mask the bare number is shown. The result counts as already
// searched.
void TformPedidoCadastro::mostraCodigoItem()
{
    const int id = int(itensPedido()->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    if (id <= 0) return;
    if (inteiro("ES_CODIGO_PREFERIDO") == 2) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIGO_PADRAO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {id});
        edtCodigo->setText(q.next() ? q.value(0).toString().trimmed() : QString());
    } else {
        const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed();
        edtCodigo->setText(mascara.isEmpty() ? QString::number(id) : FormataFloat(QString(mascara).replace(QLatin1Char('9'), QLatin1Char('0')), double(id)));
    }
    m_codigoInicial = edtCodigo->text();
}

// Looks up the typed code once per visit: the field must have been left since, be filled and
// differ from the code last shown for the product. It is called when the description gets the
// focus. Either the number is matched with the product key here, or escolheMercadoria searches by
// the text.
void TformPedidoCadastro::pesquisaCodigo()
{
    const QString codigo = edtCodigo->text().trimmed();
    if (codigo.isEmpty() || !m_codigoDeixado || codigo == m_codigoInicial) return;
    m_codigoDeixado = false;
    if (inteiro("ES_CODIGO_PREFERIDO") != 2 && lblCodigo->text() == QStringLiteral("Código")) {
        bool ok = false;
        const int id = codigo.left(std::max<int>(1, PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size()))
                           .trimmed()
                           .toInt(&ok);
        if (!ok) {
            Dialogos::Mensagem(QStringLiteral("Código Inválido!"));
            return;
        }
        // A product whose ATIVO is not 1 or whose STATUS is E counts as not found; NULL in either
        // column passes, so records without these marks can still be ordered.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                    "AND (ATIVO IS NULL OR ATIVO = 1) AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     {id});
        if (!q.next()) {
            Dialogos::MostraAviso(QStringLiteral("Código não encontrado!"));
            edtCodigo->setFocus();
            return;
        }
        carregaProduto(id);
        return;
    }
    escolheMercadoria(codigo, QStringLiteral("C"), QStringLiteral("Código não encontrado!"), edtCodigo);
}

void TformPedidoCadastro::escolheMercadoria(const QString& texto, const QString& modo, const QString& naoAchou, QWidget* seCancelar)
{
    // Zero means no match, below zero that the choice was given up, and above zero that a product
    // was chosen; its key is then read from the Tag of cdsCodigoPadrao.
    const int r = AchaMercadoria(texto, modo);
    if (r == 0) {
        Dialogos::MostraAviso(naoAchou);
        edtCodigo->setFocus();
    } else if (r < 0) {
        seCancelar->setFocus();
    } else {
        carregaProduto(dmEST->cdsCodigoPadrao->Tag);
    }
}

// The code is looked up here, on entering the next field, and the starting text is taken after it:
// a description filled in by the code search then does not pass for typed text on leaving.
void TformPedidoCadastro::edtDescricaoEnter()
{
    const int id = int(itensPedido()->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    if (id > 0) m_produtoInicial = id;
    pesquisaCodigo();
    m_descricaoInicial = edtDescricao->text();
}

void TformPedidoCadastro::edtDescricaoExit()
{
    const QString texto = edtDescricao->text();
    if (texto.trimmed().isEmpty() || texto == m_descricaoInicial) return;
    escolheMercadoria(texto, QStringLiteral("D"), QStringLiteral("Mercadoria não encontrada!"), edtDescricao);
}

void TformPedidoCadastro::btnBuscaProdutoClick()
{
    const int id = BuscaMercadoria(this);
    if (id > 0) carregaProduto(id);
}

// Edits the grade rows of one item, ordered or received, in a grid window and carries their sum to
// the item: into QUANTIDADE for ordered grades, into ATENDIDO for received ones. The order is out
// of edit while the grid is open and goes back into edit on return.
void TformPedidoCadastro::abreGrade(int codItem, bool recebida)
{
    DataSet* g = recebida ? dmENT->cdsItensGradeAtendida : dmENT->cdsItensGrade;
    dmENT->CodItemGrade = codItem;
    if (recebida) {
        // The first time, everything ordered counts as received until corrected.
        bool tem = false;
        for (g->First(); !g->Eof(); g->Next())
            if (g->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger() == codItem) tem = true;
        if (!tem) {
            // The ordered rows are copied to a list first and appended afterwards. If 3 of one
            // grade and 5 of another were ordered, the grid opens with received rows of 3 and 5,
            // and the user corrects what differs.
            QList<std::pair<QVariant, QVariant>> pedidas;
            DataSet* o = dmENT->cdsItensGrade;
            for (o->First(); !o->Eof(); o->Next())
                if (o->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger() == codItem)
                    pedidas.append({o->FieldByName(QStringLiteral("CODGRADE")).Value(), o->FieldByName(QStringLiteral("QUANTIDADE")).Value()});
            for (const auto& [grade, qtd] : pedidas) {
                g->Append();
                g->FieldByName(QStringLiteral("CODPEDIDO")).SetAsInteger(codPedido());
                g->FieldByName(QStringLiteral("CODITENSPEDIDO")).SetAsInteger(codItem);
                g->FieldByName(QStringLiteral("CODGRADEPEDIDA")).SetValue(grade);
                g->FieldByName(QStringLiteral("CODGRADE")).SetValue(grade);
                g->FieldByName(QStringLiteral("QUANTIDADEPEDIDA")).SetValue(qtd);
                g->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(qtd);
                g->Post();
            }
        }
    }
    // The filter limits both the grid and the sum to this item, so it stays on until the sum is
    // made; left on longer, it would hide the rows of the other items from later steps such as a
    // deletion.
    g->setFilter(QStringLiteral("CODITENSPEDIDO = ") + QString::number(codItem));
    g->setFiltered(true);
    const bool abertaAntes = pedido()->emEdicao();
    if (abertaAntes) pedido()->Post();   // the grid register applies each row through the order
    AbreCadGrid(recebida ? QStringLiteral("Lançamentos da Grade Atendida") : QStringLiteral("Lançamentos por Grade"), g);
    double soma = 0;
    for (g->First(); !g->Eof(); g->Next()) soma += g->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat();
    g->setFiltered(false);
    if (!pedido()->emEdicao()) pedido()->Edit();
    if (!localizaItem(codItem)) return;
    DataSet* i = itensPedido();
    const QString campo = recebida ? QStringLiteral("ATENDIDO") : QStringLiteral("QUANTIDADE");
    // Ordered quantities are compared as Currency, so noise in the floating sum does not count as
    // a change. The received sum is written even if equal, and the total is recomputed just for
    // ordered grades, since the received quantity has no part in it.
    if (recebida || Currency::deDouble(soma) != Currency::deDouble(i->FieldByName(campo).AsFloat())) {
        i->Edit();
        i->FieldByName(campo).SetAsFloat(soma);
        i->Post();
        pedido()->Post();
        dmENT->AbreItens(codPedido());
        if (!recebida) recalculaEGrava();
        if (!pedido()->emEdicao()) pedido()->Edit();
    }
    lista()->Locate(QStringLiteral("CODITENSPEDIDO"), codItem);
}

void TformPedidoCadastro::sbGridGradeClick()
{
    if (!ligado("GE_TRABALHA_GRADE") || pnlItem->isVisible() || lista()->IsEmpty()) return;
    abreGrade(int(lista()->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger()), false);
}

void TformPedidoCadastro::sbGridBaixaClick()
{
    if (pnlItem->isVisible() || itensPedido()->emEdicao() || lista()->IsEmpty()) return;
    const int codItem = int(lista()->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger());
    if (ligado("GE_TRABALHA_GRADE")) {
        abreGrade(codItem, true);
        return;
    }
    if (!localizaItem(codItem)) return;
    DataSet* i = itensPedido();
    i->Edit();
    // A first receipt proposes the whole ordered quantity, and one entered before is kept: 10
    // ordered and 0 received opens with 10, 4 received opens with 4.
    if (!(i->FieldByName(QStringLiteral("ATENDIDO")).AsFloat() > 0))
        i->FieldByName(QStringLiteral("ATENDIDO")).SetAsFloat(i->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat());
    lblMercadoriaAtendida->setText(lista()->FieldByName(QStringLiteral("MERCADORIA")).AsString());
    lblQuantidadeAtendida->setText(FormataFloat(QStringLiteral("#,##0.00"), i->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat()));
    pnlAtendida->show();
    dbeAtendida->setFocus();
    dbeAtendida->selectAll();
}

void TformPedidoCadastro::btnConfirmaAtendidaClick()
{
    DataSet* i = itensPedido();
    if (LigacaoCampo* l = LigacaoCampo::de(dbeAtendida); l && l->pendente()) l->confirma();
    const int codItem = int(i->FieldByName(QStringLiteral("CODITENSPEDIDO")).AsInteger());
    pnlAtendida->hide();
    if (i->emEdicao()) i->Post();
    gravaEEdita();
    dmENT->AbreItens(codPedido());
    lista()->Locate(QStringLiteral("CODITENSPEDIDO"), codItem);
}

void TformPedidoCadastro::btnCancelaAtendidaClick()
{
    if (itensPedido()->emEdicao()) itensPedido()->Cancel();
    pnlAtendida->hide();
}

// Copies the ordered quantity to ATENDIDO in each item, replacing partial receipts entered before.
// With the header in edit the rows wait in the nest and gravaEEdita applies them together. The
// total stays as it is, because it does not depend on ATENDIDO.
void TformPedidoCadastro::sbGridTodasClick()
{
    if (lista()->IsEmpty() || itensPedido()->emEdicao()) return;
    if (!Dialogos::Confirma(QStringLiteral("Gravar todas as mercadorias como atendidas integralmente?"))) return;
    DataSet* i = itensPedido();
    for (i->First(); !i->Eof(); i->Next()) {
        i->Edit();
        i->FieldByName(QStringLiteral("ATENDIDO")).SetAsFloat(i->FieldByName(QStringLiteral("QUANTIDADE")).AsFloat());
        i->Post();
    }
    gravaEEdita();
    dmENT->AbreItens(codPedido());
}

// Runs when the supplier field loses the focus. Text that differs from the name last shown is
// looked up: a hit is stored and shown under its registered name, an emptied field clears the
// supplier, and a miss brings the cursor back.
void TformPedidoCadastro::edtFornecedorExit()
{
    const QString texto = edtFornecedor->text().trimmed();
    if (!pedido()->emEdicao() || (texto == m_textoFornecedor.trimmed() && !m_buscaForcada)) return;
    if (texto.isEmpty()) {
        pedido()->FieldByName(QStringLiteral("ID_CLIFOR")).Clear();
        m_textoFornecedor.clear();
        return;
    }
    const int id = ServicosCliFor::Acha(texto, QStringLiteral("F"));
    if (id >= 1) {
        pedido()->FieldByName(QStringLiteral("ID_CLIFOR")).SetAsInteger(id);
        m_buscaForcada = false;
        mostraFornecedor();
        return;
    }
    // After a miss the next exit searches again even if the text equals the name last shown. The
    // focus is set back by a zero timer, since it is still on its way to the other widget while
    // FocusOut is handled.
    m_buscaForcada = true;
    QTimer::singleShot(0, edtFornecedor, [e = edtFornecedor] { e->setFocus(); });
}

bool TformPedidoCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edtFornecedor && e->type() == QEvent::FocusOut) ExecutaAcao([this] { edtFornecedorExit(); });
    if (alvo == edtCodigo && e->type() == QEvent::FocusOut) m_codigoDeixado = true;
    if (alvo == edtDescricao && e->type() == QEvent::FocusIn) ExecutaAcao([this] { edtDescricaoEnter(); });
    if (alvo == edtDescricao && e->type() == QEvent::FocusOut) ExecutaAcao([this] { edtDescricaoExit(); });
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((alvo == edtCodigo || alvo == edtDescricao) && k->key() == Qt::Key_F10) {
            ExecutaAcao([this] { btnBuscaProdutoClick(); });
            return true;
        }
        // Esc in one of these fields gives up the open item alone and is used up, so the window
        // behind does not get it as well.
        if (k->key() == Qt::Key_Escape && pnlItem->isVisible() &&
            (alvo == edtCodigo || alvo == edtDescricao || alvo == dbeQuantidade || alvo == dbeValor || alvo == dbeAvulso)) {
            ExecutaAcao([this] { btnCancelarProdClick(); });
            return true;
        }
        // A letter typed in the item grid works as the shortcut of a button, as the hints say (I,
        // A, E); keys without text, such as the arrows, stay with the grid.
        if (alvo == dbgItens && !k->text().isEmpty() &&
            AtalhoBotoesGrade(k->text().at(0), sbGridInsereProd, sbGridAlteraProd, sbGridExcluiProd))
            return true;
        if (alvo == dbgContas && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control)) return true;
    }
    return TformPadraoCad::eventFilter(alvo, e);
}
