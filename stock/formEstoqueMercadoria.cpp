/*
 * Builds and runs the window where one product is viewed, added, changed, repriced and deleted,
 * together with its codes, prices, components, procedures and grades. The constructor creates the
 * controls bound to the shared data sets of dmEST, and FormShow then loads lists, applies
 * parameters and rights, and shows a product or starts a new one. MostraMercadoria reopens the
 * product by id and salva is the path by which edits reach the database, followed by another
 * MostraMercadoria. The search list cdsBuscaMerc supplies the order for navigation and the product
 * to fall back on. Tags on several data sets pass signals to and from the other windows opened
 * here, so each is put back to 0 after use.
 */
#include "stock/formEstoqueMercadoria.h"

#include "framework/Grade.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/formCadGrid.h"
#include "framework/dmSYS.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/DataSet.h"
#include "platform/data/Editores.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/CadastrosEstoque.h"
#include "stock/CodigosMercadoria.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"
#include "stock/RotinasEstoque.h"
#include "stock/formEstoqueAcerto.h"
#include "stock/formEstoqueMovimento.h"
#include "stock/formEstoqueGrade.h"

#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Key under which the button rights are stored and asked for. The rights look-ups, the Ctrl+P
// profile key and the identification of who adjusts stock all pass this same text, so it has to
// stay equal to the form name in the profiles.
const QString Formulario = QStringLiteral("formEstoqueMercadoria");

// Gives a reference into the current row of the shared product data set. After the set is reopened
// the same call reads the newly loaded product, so values needed across a reopening must be copied
// out first.
Campo& campo(const char* nome) { return dmEST->cdsMercadoria->FieldByName(QLatin1String(nome)); }

// Gives 0 when no product is loaded, and callers treat 0 as "nothing to do".
int idAtual()
{
    DataSet* m = dmEST->cdsMercadoria;
    // A set in edit or insert state counts even if it reports itself empty, so a product being
    // added already answers with the number given to it in btnNovoClick.
    return m->Active() && (!m->IsEmpty() || m->emEdicao()) ? int(campo("ID_MERCADORIA").AsInteger()) : 0;
}

// The changes of the product being posted, one line per column ("COLUNA: antes => depois").
QString textoAlteracoes(DataSet& ds, bool inclusao)
{
    // An inclusion is logged as one line with the description, since listing each column against
    // an empty old value would say nothing more.
    if (inclusao) return QStringLiteral("INCLUSÃO DA MERCADORIA ") + ds.FieldByName(QStringLiteral("DESCRICAO")).AsString();
    QStringList linhas;
    for (int i = 0; i < ds.FieldCount(); ++i) {
        Campo& c = ds.Fields(i);
        // Only stored columns are compared. Calculated and look-up fields follow from others, and
        // binary contents have no readable before and after.
        if (c.FieldKind() != TipoConteudo::Dados || c.DataType() == TipoCampo::Binario) continue;
        // The change stamps are left out. Otherwise a save that altered nothing else would still
        // give a text, and salva writes a log entry whenever the text is not empty.
        static const QStringList carimbos = {QStringLiteral("DT_INC_ALT"), QStringLiteral("HR_INC_ALT")};
        if (carimbos.contains(c.FieldName())) continue;
        const QVariant antes = c.OldValue();
        const QVariant depois = c.Value();
        // The null test is needed beside the equality: a change from NULL to 0 or to an empty text
        // may compare equal as variants, yet it is a change of the column.
        if (antes == depois && antes.isNull() == depois.isNull()) continue;
        linhas << c.FieldName() + QStringLiteral(": ") + c.formata(antes) + QStringLiteral(" => ") + c.formata(depois);
    }
    return linhas.join(QLatin1Char('\n'));
}

// Yields 0 for no subgroup, for an unknown one and for a NULL markup alike, so the markup rule
// sees a single "not set" value.
double markupSubgrupo(int subgrupo)
{
    if (subgrupo <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MARKUP FROM EST_SUBGRUPO WHERE CODSUBGRUPO = ?"), {subgrupo});
    return q.next() ? q.value(0).toDouble() : 0;
}

// Returns the trimmed flag of the product type, or an empty text when the type does not exist.
// SalvaComponente accepts components only on "S", so an unknown type refuses them.
QString componentePermitido(int classificacao)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COMPONENTE FROM EST_CLASSIFICACAO WHERE CODCLASSIFICACAOMER = ?"),
                                 {classificacao});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

bool temLinhas(DataSet* ds) { return ds->Active() && !ds->IsEmpty(); }

} // namespace

// Creates and wires every control but leaves out what depends on parameters, rights or list
// contents, which FormShow does at the first showing. The steps depend on each other: montaPaineis
// at the end uses the tab pages, pnlBotoes and btnRemarcar created before it.
TformEstoqueMercadoria::TformEstoqueMercadoria(QWidget* parent) : TformPadraoCad(parent)
{
    setObjectName(QStringLiteral("formEstoqueMercadoria"));
    setWindowTitle(QStringLiteral("Cadastro de Mercadorias"));
    resize(798, 493);
    // Button hints are the rights items.
    for (QPushButton* b : {btnNovo, btnAlterar, btnSalvar, btnCancelar, btnExcluir}) b->setToolTip(b->text());
    btnPrimeiro->setText(QStringLiteral("Pri&meiro"));
    btnAnterior->setText(QStringLiteral("Anteri&or"));
    btnProximo->setText(QStringLiteral("&Próximo"));
    btnUltimo->setText(QStringLiteral("&Último"));
    btnFechar->setText(QStringLiteral("&Fechar"));
    // Navigation moves the search list, not the product query.
    const struct {
        QPushButton* botao;
        // Step codes understood by NavegaBusca: -2 first, -1 previous, 1 next, and 2, its default
        // branch, last.
        int passo;
    } navegacao[] = {{btnPrimeiro, -2}, {btnAnterior, -1}, {btnProximo, 1}, {btnUltimo, 2}};
    for (const auto& n : navegacao) {
        // Handlers connected earlier from these buttons to this window are removed first. Left in
        // place, one click would run both the old movement and NavegaBusca.
        disconnect(n.botao, &QPushButton::clicked, this, nullptr);
        connect(n.botao, &QPushButton::clicked, this, [this, passo = n.passo] { ExecutaAcao([this, passo] { NavegaBusca(passo); }); });
    }
    btnGrade = new QPushButton(QStringLiteral("Grade"), pnlBotoes);
    btnGrade->setToolTip(btnGrade->text());
    btnGrade->setFocusPolicy(Qt::NoFocus);
    // Each of the five buttons is inserted at position 9 and pushes the earlier ones to the right,
    // so they appear in reverse of the code: Remarcar, Movimento, Acerto, Fabricar, Grade. A new
    // button added at 9 would come before all of them.
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(9, btnGrade);
    connect(btnGrade, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGradeClick(); }); });
    btnFab = new QPushButton(QStringLiteral("Fabricar"), pnlBotoes);
    btnFab->setObjectName(QStringLiteral("btnFab"));
    btnFab->setToolTip(btnFab->text());
    btnFab->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(9, btnFab);
    connect(btnFab, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFabClick(); }); });
    btnAcerto = new QPushButton(QStringLiteral("Acerto de Estoque"), pnlBotoes);
    btnAcerto->setObjectName(QStringLiteral("btnAcerto"));
    btnAcerto->setToolTip(btnAcerto->text());
    btnAcerto->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(9, btnAcerto);
    connect(btnAcerto, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAcertoClick(); }); });
    btnMovimento = new QPushButton(QStringLiteral("&Movimento"), pnlBotoes);
    btnMovimento->setObjectName(QStringLiteral("btnMovimento"));
    btnMovimento->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(9, btnMovimento);
    connect(btnMovimento, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // Without a product on screen there is no id to show movements for, so the click does
            // nothing.
            if (idAtual() <= 0) return;
            TformEstoqueMovimento janela(this, idAtual());
            Dialogos::Modal(janela);
        });
    });
    btnRemarcar = new QPushButton(QStringLiteral("Remarcar Mercadoria"), pnlBotoes);
    btnRemarcar->setObjectName(QStringLiteral("btnRemarcar"));
    btnRemarcar->setToolTip(btnRemarcar->text());
    btnRemarcar->setFocusPolicy(Qt::NoFocus);
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(9, btnRemarcar);
    connect(btnRemarcar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnRemarcarClick(); }); });
    // Never pressed: its hint is the right asked when a sale price is below the markup price.
    auto* btnMarkup = new QPushButton(QStringLiteral("* Aceitar pr.venda menor que markup"), pnlBotoes);
    // The button's text must stay identical to the one salva passes to VerificaAcessoFuncionario,
    // because that text is the key of the right.
    btnMarkup->setObjectName(QStringLiteral("btnMarkup"));
    btnMarkup->setToolTip(btnMarkup->text());
    btnMarkup->setVisible(false);
    // The buttons whose rights the profile sets (form "formEstoqueMercadoria", group "BOTAO").
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnGrade, btnFab, btnAcerto, btnRemarcar, btnMarkup}) SetTag(b, 1);

    auto edit = [this](const char* nome) {
        auto* e = new DBEdit(this);
        e->setCampo(dmEST->cdsMercadoria, QLatin1String(nome));
        return e;
    };
    dbeDescricao = edit("DESCRICAO");
    dbeAplicacao = edit("APLICACAO");
    dbePrcVenda = edit("PRECOVENDA");
    dbePrcCusto = edit("PRECOCUSTO");
    dbePrcMedio = edit("PRECOMEDIO");
    dbeMarkup = edit("MARKUP");
    dbeDesconto = edit("DESCONTO");
    auto lista = [this](const char* nome) {
        auto* c = new DBComboBox(this);
        c->setCampo(dmEST->cdsMercadoria, QLatin1String(nome));
        return c;
    };
    dblGrupo = lista("CODGRUPO");
    dblSubGrupo = lista("CODSUBGRUPO");
    dblUnidade = lista("CODUNIDADE");
    dblFabricante = lista("CODFABRICANTE");
    dblAliquota = lista("CODALIQUOTA");
    dblCST = lista("CODCST");
    dblClas = lista("CODCLASSIFICACAO");
    dbeUnidadeFabricacao = edit("UNIDADEFABRICACAO");
    // Leaving the sale price, by Enter or by focus, runs the markup check at once. salva applies
    // the rule again, so a price that reaches the field by another way is still checked.
    connect(dbePrcVenda, &QLineEdit::editingFinished, this, [this] { dbePrcVendaExit(); });
    lblMarkupCusto = new QLabel(this);
    lblMarkupMedio = new QLabel(this);
    lblCustoTotal = new QLabel(this);
    lblVendaTotal = new QLabel(this);

    // The grid shows the data set directly; its columns are chosen later, in FormShow, when the
    // parameters that decide them are read.
    auto grade = [this](DataSet* ds) {
        auto* g = new DBGrid(this);
        g->setDataSet(ds);
        return g;
    };
    dbgCodigo = grade(dmEST->cdsCodigo);
    dbgCodigo->setObjectName(QStringLiteral("dbgCodigo"));
    dbgCodigo->setEnterAvanca(true);
    dbgPreco = grade(dmEST->cdsPreco);
    dbgCotacao = grade(dmEST->cdsCotacao);
    dbgComponente = grade(dmEST->cdsMercComponente);

    pgcPaginas = new QTabWidget(this);
    auto* geral = new QWidget;
    auto* fGeral = new QFormLayout(geral);
    fGeral->addRow(QStringLiteral("Descrição"), dbeDescricao);
    fGeral->addRow(QStringLiteral("Aplicação"), dbeAplicacao);
    fGeral->addRow(QStringLiteral("Grupo"), dblGrupo);
    fGeral->addRow(QStringLiteral("SubGrupo"), dblSubGrupo);
    fGeral->addRow(QStringLiteral("Fabricante"), dblFabricante);
    {
        edtFornecedor = new QLineEdit(this);
        edtFornecedor->setObjectName(QStringLiteral("edtFornecedor"));
        sbCadFornecedor = new QPushButton(QStringLiteral("..."), this);
        sbCadFornecedor->setObjectName(QStringLiteral("sbCadFornecedor"));
        sbCadFornecedor->setToolTip(QStringLiteral("Buscar Fornecedor"));
        sbCadFornecedor->setAutoDefault(false);
        sbCadFornecedor->setFocusPolicy(Qt::NoFocus);
        auto* linha = new QHBoxLayout;
        linha->addWidget(edtFornecedor, 1);
        linha->addWidget(sbCadFornecedor);
        fGeral->addRow(QStringLiteral("Fornecedor"), linha);
        // editingFinished also comes when the focus merely leaves the box, so edtFornecedorExit
        // checks the modified flag before it searches anything.
        connect(edtFornecedor, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { edtFornecedorExit(); }); });
        connect(sbCadFornecedor, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbCadFornecedorClick(); }); });
        // The name follows the product shown, a cancel and every change of ID_CLIFOR.
        DataSet* m = dmEST->cdsMercadoria;
        for (auto sinal : {&DataSet::rolou, &DataSet::recarregado, &DataSet::estadoMudou, &DataSet::fechado})
            connect(m, sinal, this, [this] { mostraFornecedor(); });
        // Catches changes made to the supplier key by code as well, such as the choice in the
        // search window or the data of an XML item, without each of them having to refresh the
        // name.
        connect(m, &DataSet::campoAlterado, this, [this](Campo* c) {
            if (c && c->FieldName() == QLatin1String("ID_CLIFOR")) mostraFornecedor();
        });
    }
    fGeral->addRow(QStringLiteral("Unidade"), dblUnidade);
    fGeral->addRow(QStringLiteral("Pr.Custo"), dbePrcCusto);
    fGeral->addRow(QStringLiteral("Pr.Médio"), dbePrcMedio);
    fGeral->addRow(QStringLiteral("Pr.Venda"), dbePrcVenda);
    fGeral->addRow(QStringLiteral("Markup s/ custo"), lblMarkupCusto);
    fGeral->addRow(QStringLiteral("Markup s/ médio"), lblMarkupMedio);
    fGeral->addRow(QStringLiteral("Cálculo Automático do Preço no lançamento da NF Entrada"), dbeMarkup);
    fGeral->addRow(QStringLiteral("Desc.Máx."), dbeDesconto);
    // caixaGrade fills the three button members through its reference parameters. They are
    // therefore connected only after this call; before it they point to no button.
    fGeral->addRow(QStringLiteral("Códigos"), caixaGrade(dbgCodigo, QStringLiteral("Codigo"), QStringLiteral("Código"), btnIncluiCodigo,
                                                          btnAlteraCodigo, btnExcluiCodigo));
    connect(btnIncluiCodigo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncluiCodigoClick(); }); });
    connect(btnAlteraCodigo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlteraCodigoClick(); }); });
    connect(btnExcluiCodigo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluiCodigoClick(); }); });
    pgcPaginas->addTab(geral, QStringLiteral(" Dados Gerais "));
    auto* adicional = new QWidget;
    auto* fAdicional = new QFormLayout(adicional);
    fAdicional->addRow(QStringLiteral(" Cotação "), dbgCotacao);
    dbgPreco->setObjectName(QStringLiteral("dbgPreco"));
    dbgPreco->setEnterAvanca(true);
    // The box becomes the parent of dbgPreco. FormShow relies on this when it hides the whole row
    // through dbgPreco->parentWidget(), the grid and its three buttons together.
    auto* caixaPreco = caixaGrade(dbgPreco, QStringLiteral("Preco"), QStringLiteral("Preço"), btnIncluiPreco, btnAlteraPreco, btnExcluiPreco);
    fAdicional->addRow(QStringLiteral(" Preços Promocionais "), caixaPreco);
    // The column is worked out at each click and not once here, so it follows the parameter read
    // at that moment.
    connect(btnIncluiPreco, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { incluiLinha(dbgPreco, colunaTipoPreco()); }); });
    connect(btnAlteraPreco, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { alteraLinha(dbgPreco, colunaTipoPreco()); }); });
    connect(btnExcluiPreco, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { excluiLinha(dbgPreco); }); });
    {
        gbFarmacia = new QGroupBox(QStringLiteral(" Farmácia "), this);
        gbFarmacia->setObjectName(QStringLiteral("gbFarmacia"));
        // Hidden until FormShow has found out whether the business is a pharmacy.
        gbFarmacia->setVisible(false);
        auto* f = new QFormLayout(gbFarmacia);
        DataSet* farma = dmEST->cdsMercadoriaFarma;
        // The object name also gives the column: the first three letters are dropped and the rest
        // put in capitals, so "dbcTipoPreco" is bound to TIPOPRECO. Renaming a box here therefore
        // changes the field it edits. The texts and the stored values are paired by position.
        auto escolhas = [&](const char* nome, const QString& titulo, const QStringList& itens, const QStringList& valores) {
            auto* c = new DBComboBox(gbFarmacia);
            c->setObjectName(QLatin1String(nome));
            c->setItens(itens, valores);
            c->setCampo(farma, QString::fromLatin1(nome).mid(3).toUpper());
            f->addRow(titulo, c);
        };
        escolhas("dbcGenerico", QStringLiteral("Genérico"), {QStringLiteral("Sim"), QStringLiteral("Não")},
                 {QStringLiteral("S"), QStringLiteral("N")});
        escolhas("dbcTipoPreco", QStringLiteral("Tipo Preço"),
                 {QStringLiteral("Monitorado"), QStringLiteral("Não Monitorado"), QStringLiteral("Liberado"), QStringLiteral("Relacionado")},
                 {QStringLiteral("M"), QStringLiteral("N"), QStringLiteral("L"), QStringLiteral("C")});
        escolhas("dbcTipoLista", QStringLiteral("Lista"),
                 {QStringLiteral("Positiva"), QStringLiteral("Negativa"), QStringLiteral("Neutra"), QStringLiteral("Outros")},
                 {QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("N"), QStringLiteral("O")});
        escolhas("dbcTipoProduto", QStringLiteral("Produto"), {QStringLiteral("Ético"), QStringLiteral("Bonificado")},
                 {QStringLiteral("E"), QStringLiteral("B")});
        // The same naming rule binds these edits: "dbeApresentacao" edits APRESENTACAO. The titles
        // hold accented letters and so are read as UTF-8, while the names are plain Latin letters.
        for (const auto& [nome, titulo] : {std::pair{"dbeApresentacao", "Apresentação"}, std::pair{"dbePrincipio", "Princípio Ativo"}}) {
            auto* e = new DBEdit(gbFarmacia);
            e->setObjectName(QLatin1String(nome));
            e->setCampo(farma, QString::fromLatin1(nome).mid(3).toUpper());
            f->addRow(QString::fromUtf8(titulo), e);
        }
        fAdicional->addRow(gbFarmacia);
    }
    fAdicional->addRow(QStringLiteral("Tipo de Produto"), dblClas);
    auto* tributacao = new QWidget;
    auto* fTributacao = new QFormLayout(tributacao);
    fTributacao->addRow(QStringLiteral("Situação Tributária"), dblCST);
    fTributacao->addRow(QStringLiteral("Alíquota"), dblAliquota);
    // The page order matters. Other methods reach the general page as index 0 and this one as
    // index 1, to enable, select or extend them. The component and procedure pages are found by
    // their tab text instead.
    pgcPaginas->addTab(adicional, QStringLiteral(" Dados Adicionais "));
    pgcPaginas->addTab(tributacao, QStringLiteral("Tributação"));
    auto* componentes = new QWidget;
    auto* fComp = new QFormLayout(componentes);
    fComp->addRow(dbgComponente);
    fComp->addRow(QStringLiteral("UND"), dbeUnidadeFabricacao);
    fComp->addRow(lblCustoTotal);
    fComp->addRow(lblVendaTotal);
    pgcPaginas->addTab(componentes, QStringLiteral("Componentes"));

    pnlDados->layout()->addWidget(pgcPaginas);
    // Comes after the tab pages are in place, because it adds a button to page 1 and the component
    // buttons to the page titled "Componentes".
    montaPaineis();
    setDataSetCadastro(dmEST->cdsMercadoria);
    // Every change between browsing, editing and inserting recalculates the buttons, so methods
    // that call Edit, Post or Cancel need not do it themselves.
    connect(dmEST->cdsMercadoria, &DataSet::estadoMudou, this, [this] { ajustaBotoes(); });
    // The data set belongs to dmEST and outlives this window, so its previous AfterOpen handler is
    // kept, called first by the new one, and put back by the destructor.
    m_afterOpenOriginal = dmEST->cdsMercadoria->AfterOpen;
    dmEST->cdsMercadoria->AfterOpen = [this](DataSet& ds) {
        if (m_afterOpenOriginal) m_afterOpenOriginal(ds);
        formataPrecos(ds);
    };
    // A set that is already open does not raise AfterOpen now, so its formats are applied once by
    // hand.
    if (dmEST->cdsMercadoria->Active()) formataPrecos(*dmEST->cdsMercadoria);
}

// Puts the earlier handler back, since the installed one holds a pointer to this window and the
// next opening of the data set would call into a destroyed object. The test covers dmEST having
// gone first at program end.
TformEstoqueMercadoria::~TformEstoqueMercadoria()
{
    if (dmEST) dmEST->cdsMercadoria->AfterOpen = m_afterOpenOriginal;
}

// Cost, purchase and average prices and their previous values show and take the decimals of
// GE_CASAS_PC ("#,##0." and that many zeros).
void TformEstoqueMercadoria::formataPrecos(DataSet& ds)
{
    // The count defaults to 2 and is held between 0 and 8. With 2 the format is "#,##0.00", with 0
    // it is "#,##0" without a point, and a setting of 12 gives eight zeros.
    const int casas = std::clamp(PegaParametro(QStringLiteral("GE_CASAS_PC")).Inteiro(2), 0, 8);
    const QString formato = QStringLiteral("#,##0") + (casas > 0 ? QStringLiteral(".") + QString(casas, QLatin1Char('0')) : QString());
    for (const char* nome : {"PRECOCUSTO", "PRECOCOMPRA", "PRECOMEDIO", "PRECOCUSTOANTERIOR", "PRECOCOMPRAANTERIOR",
                             "PRECOMEDIOANTERIOR"})
        if (Campo* c = ds.FindField(QLatin1String(nome))) c->setDisplayFormat(formato);
    // Sale prices do not follow the parameter: they are stored in cents, and
    // btnSalvarRemarcacaoClick and MercadoriaUsada both round them to two places.
    for (const char* nome : {"PRECOVENDA", "PRECOVENDAANTERIOR"})
        if (Campo* c = ds.FindField(QLatin1String(nome))) c->setDisplayFormat(QStringLiteral("#,##0.00"));
}

namespace {

// Makes a number box that takes no negative values unless a lower minimum is passed, as the markup
// and discount boxes do. The box itself rounds what it is given to its number of decimals.
QDoubleSpinBox* caixaNumero(QWidget* dono, int casas, double minimo = 0)
{
    auto* c = new QDoubleSpinBox(dono);
    c->setRange(minimo, 999999999);
    c->setDecimals(casas);
    return c;
}

// Items of a look-up box: the register's names, the keys as values, an empty first item.
void carregaLista(DBComboBox* lista, const QString& sql)
{
    // Both lists start with an empty entry, so index 0 means "no choice"; teclaPropria selects it
    // to clear a field. They must grow together, since a name and its key are matched by position.
    QStringList nomes{QString()}, chaves{QString()};
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) {
        // Fixed-length key columns come back padded with blanks, and a padded key would not match
        // the value the field holds.
        chaves << q.value(0).toString().trimmed();
        nomes << q.value(1).toString();
    }
    lista->setItens(nomes, chaves);
}

} // namespace

// Fills every look-up box from its table. It runs at the first showing and again after a register
// was opened with F10, so it has to be repeatable.
void TformEstoqueMercadoria::carregaListas()
{
    carregaLista(dblGrupo, QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    carregaLista(dblSubGrupo, QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    carregaLista(dblUnidade, QStringLiteral("SELECT CODUNIDADE, NOME FROM EST_UNIDADE ORDER BY NOME"));
    carregaLista(dblFabricante, QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    carregaLista(dblAliquota, QStringLiteral("SELECT CODALIQUOTA, NOME FROM EST_ALIQUOTA ORDER BY NOME"));
    // In SQL a NULL joined to a text makes the whole result NULL. COALESCE keeps the code visible
    // for a row that has no description.
    carregaLista(dblCST, QStringLiteral("SELECT CODCST, CODCST || ' - ' || COALESCE(DESCRICAO, '') FROM EST_CST ORDER BY CODCST"));
    // Types whose ATIVO was never filled in count as active. Inactive ones are left out of the
    // choice.
    carregaLista(dblClas, QStringLiteral("SELECT CODCLASSIFICACAOMER, DESCRICAO FROM EST_CLASSIFICACAO "
                                         "WHERE ATIVO = 'S' OR ATIVO IS NULL ORDER BY CODCLASSIFICACAOMER"));
    // addItem only appends, so without emptying the box each reload would list the procedures once
    // more.
    dblProcedimento->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPROCEDIMENTO, NOME FROM EST_TIPOPROCEDIMENTO ORDER BY NOME"));
    while (q.next()) dblProcedimento->addItem(q.value(1).toString(), q.value(0).toInt());
}

// Builds the side panels as hidden group boxes inside this window. They act as small entry forms:
// a button shows one, its Salvar runs the matching method and its Cancelar hides it. They are not
// modal, so the rest of the window stays usable.
void TformEstoqueMercadoria::montaPaineis()
{
    auto painel = [this](const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        g->setVisible(false);
        pnlDados->layout()->addWidget(g);
        return g;
    };
    // The group box is the context of the connection, so the handler goes away with it, and the
    // action runs through ExecutaAcao like the other buttons of the window.
    auto botao = [](QGroupBox* g, const QString& texto, std::function<void()> acao) {
        auto* b = new QPushButton(texto, g);
        QObject::connect(b, &QPushButton::clicked, g, [acao] { ExecutaAcao(acao); });
        return b;
    };

    // Repricing by cost and markup.
    pnlRemarcar = painel(QStringLiteral("Remarcar Mercadoria"));
    edtPC = caixaNumero(pnlRemarcar, 4);
    edtMarkupRemarcar = caixaNumero(pnlRemarcar, 4, -999999);
    edtMarkupRemarcar->setSuffix(QStringLiteral("%"));
    edtPV = caixaNumero(pnlRemarcar, 3);
    edtPC->setObjectName(QStringLiteral("edtPC"));
    edtMarkupRemarcar->setObjectName(QStringLiteral("edtMarkupRemarcar"));
    edtPV->setObjectName(QStringLiteral("edtPV"));
    auto* fRem = new QFormLayout(pnlRemarcar);
    fRem->addRow(QStringLiteral("Pr.Custo"), edtPC);
    fRem->addRow(QStringLiteral("Markup"), edtMarkupRemarcar);
    fRem->addRow(QStringLiteral("Pr.Venda"), edtPV);
    // The panel and the struct remarcacao are kept equal by hand: leRemarcacao copies the boxes
    // into it, the calculation works on it, and mostraRemarcacao writes the result back. Setting a
    // value by code does not raise editingFinished, so this does not loop.
    auto mostraRemarcacao = [this] {
        edtPC->setValue(remarcacao.PC);
        edtMarkupRemarcar->setValue(remarcacao.MARKUP);
        edtPV->setValue(remarcacao.PV);
    };
    auto leRemarcacao = [this] {
        remarcacao.PC = edtPC->value();
        remarcacao.MARKUP = edtMarkupRemarcar->value();
        remarcacao.PV = edtPV->value();
    };
    // Leaving the cost or the sale price recalculates the markup from the two, while leaving the
    // markup recalculates the sale price. A changed cost therefore never moves the sale price by
    // itself.
    connect(edtPC, &QDoubleSpinBox::editingFinished, this, [=, this] { leRemarcacao(); edtPCExit(); mostraRemarcacao(); });
    connect(edtPV, &QDoubleSpinBox::editingFinished, this, [=, this] { leRemarcacao(); edtPCExit(); mostraRemarcacao(); });
    connect(edtMarkupRemarcar, &QDoubleSpinBox::editingFinished, this, [=, this] { leRemarcacao(); edtMarkupExit(); mostraRemarcacao(); });
    QPushButton* salvaRemarcacao = botao(pnlRemarcar, QStringLiteral("&Salvar"), [=, this] {
        // Reads the boxes once more before saving, so that the last typed value is taken. The
        // panel stays open when the save is refused, and the values can be corrected.
        leRemarcacao();
        if (btnSalvarRemarcacaoClick()) pnlRemarcar->hide();
    });
    salvaRemarcacao->setObjectName(QStringLiteral("btnSalvarRemarcacao"));
    fRem->addRow(salvaRemarcacao, botao(pnlRemarcar, QStringLiteral("&Cancelar"), [this] { pnlRemarcar->hide(); }));
    // Qt calls the receivers of a signal in the order they were connected. The constructor
    // connected btnRemarcarClick before this, so remarcacao already holds the product's prices
    // when they are copied into the boxes.
    connect(btnRemarcar, &QPushButton::clicked, this, mostraRemarcacao);

    // Promotional prices: the sale price and the price rows, confirmed together.
    pnlPromocional = painel(QStringLiteral(" Preços Promocionais "));
    auto* lPromo = new QHBoxLayout(pnlPromocional);
    lPromo->addWidget(botao(pnlPromocional, QStringLiteral("C&onfirmar"), [this] {
        btnConfirmarPromocionalClick();
        // btnConfirmarPromocionalClick sets the Tag to 0 only when the product was stored. While
        // it is still 99 the save was refused and the panel remains for another try.
        if (dmEST->cdsPreco->Tag == 0) pnlPromocional->hide();
    }));
    lPromo->addWidget(botao(pnlPromocional, QStringLiteral("Fec&har"), [this] {
        btnFecharPromocionalClick();
        pnlPromocional->hide();
    }));

    // Promotional-price calculator of the current price row.
    pnlCalculo = painel(QStringLiteral("Preço promocional"));
    edtPCCalculo = caixaNumero(pnlCalculo, 2);
    edtPCCalculo->setReadOnly(true);
    edtDescontoCalculo = caixaNumero(pnlCalculo, 4, -999999);
    edtPVCalculo = caixaNumero(pnlCalculo, 3);
    auto* fCalc = new QFormLayout(pnlCalculo);
    fCalc->addRow(QStringLiteral("Preço"), edtPCCalculo);
    fCalc->addRow(QStringLiteral("Desconto %"), edtDescontoCalculo);
    fCalc->addRow(QStringLiteral("Preço promocional"), edtPVCalculo);
    // The calculator works like the repricing panel: the boxes mirror the struct calculadora, and
    // each edit changes one value and recomputes the other against a fixed base price.
    auto mostraCalculo = [this] {
        edtPCCalculo->setValue(calculadora.PC);
        edtDescontoCalculo->setValue(calculadora.desconto);
        edtPVCalculo->setValue(calculadora.PV);
    };
    connect(edtDescontoCalculo, &QDoubleSpinBox::editingFinished, this, [=, this] {
        calculadora.desconto = edtDescontoCalculo->value();
        edtDescontoCalculoExit();
        mostraCalculo();
    });
    connect(edtPVCalculo, &QDoubleSpinBox::editingFinished, this, [=, this] {
        calculadora.PV = edtPVCalculo->value();
        edtPVCalculoExit();
        mostraCalculo();
    });
    fCalc->addRow(botao(pnlCalculo, QStringLiteral("&Salvar"), [this] {
                      btnSalvarCalculoClick();
                      pnlCalculo->hide();
                  }),
                  botao(pnlCalculo, QStringLiteral("&Cancelar"), [this] { pnlCalculo->hide(); }));
    auto* sbCalculo = new QPushButton(QStringLiteral("Calcular Preço"), this);
    connect(sbCalculo, &QPushButton::clicked, this, [=, this] {
        // The calculated price is written into the current promotional row, so without a row there
        // is nothing to calculate for.
        if (!dmEST->cdsPreco->Active() || dmEST->cdsPreco->IsEmpty()) return;
        sbCalculoClick();
        mostraCalculo();
        pnlCalculo->show();
        edtDescontoCalculo->setFocus();
    });
    // Widget 1 is the page " Dados Adicionais ", whose layout is a form layout; the cast depends
    // on both.
    static_cast<QFormLayout*>(pgcPaginas->widget(1)->layout())->addRow(sbCalculo);

    // Component entry: code (the product id, or its standard code with ES_CODIGO_PREFERIDO 2) and quantity.
    pnlComponente = painel(QStringLiteral("Componente"));
    edtCodigoComponente = new QLineEdit(pnlComponente);
    edtQuantidadeComponente = caixaNumero(pnlComponente, 5);
    auto* fComp = new QFormLayout(pnlComponente);
    edtCodigoComponente->setObjectName(QStringLiteral("edtCodigoComponente"));
    edtDescricaoComponente = new QLineEdit(pnlComponente);
    edtDescricaoComponente->setObjectName(QStringLiteral("edtDescricaoComponente"));
    edtQuantidadeComponente->setObjectName(QStringLiteral("edtQuantidadeComponente"));
    fComp->addRow(QStringLiteral("Código"), edtCodigoComponente);
    fComp->addRow(QStringLiteral("Descrição"), edtDescricaoComponente);
    fComp->addRow(QStringLiteral("Qtidade"), edtQuantidadeComponente);
    connect(edtDescricaoComponente, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { edtDescricaoComponenteExit(); }); });
    // textEdited is raised by typing only, not by setText. A typed code thus cancels the product
    // found by description, while the code that edtDescricaoComponenteExit fills in leaves it
    // valid.
    connect(edtCodigoComponente, &QLineEdit::textEdited, this, [this] { m_componenteAchado = 0; });
    fComp->addRow(botao(pnlComponente, QStringLiteral("Salvar"), [this] {
                      const QString codigo = edtCodigoComponente->text().trimmed();
                      int id = 0;
                      // A product already identified by its description is used directly. The code
                      // text is interpreted only when there is none, and the way depends on the
                      // parameters: exact standard code, search by standard code, or product id.
                      if (m_componenteAchado > 0) {
                          if (SalvaComponente(m_componenteAchado, edtQuantidadeComponente->value())) pnlComponente->hide();
                          return;
                      }
                      if (PegaParametro(QStringLiteral("ES_CODIGO_PREFERIDO")).Igual(2) &&
                          PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) {
                          // Group-sequence codes: exactly the standard code typed.
                          QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIGO FROM VW_MERCADORIA_CODIGO_PADRAO "
                                                                      "WHERE CODIGO_PADRAO = ? AND (ATIVO IS NULL OR ATIVO = 1)"),
                                                       {codigo});
                          // With no match id stays 0, and SalvaComponente is left to answer for
                          // it.
                          if (q.next()) id = q.value(0).toInt();
                      } else if (PegaParametro(QStringLiteral("ES_CODIGO_PREFERIDO")).Igual(2)) {
                          // Standard codes beginning with the text; several: the user picks one.
                          const int achou = AchaMercadoria(codigo, QStringLiteral("C"));
                          // A negative result stops here and returns the user to the code box. On
                          // 1 the chosen product's id is read from the Tag of cdsCodigoPadrao;
                          // otherwise id remains 0.
                          if (achou < 0) {
                              edtCodigoComponente->setFocus();
                              return;
                          }
                          if (achou == 1) id = dmEST->cdsCodigoPadrao->Tag;
                      } else {
                          bool ok = false;
                          id = codigo.toInt(&ok);
                          // Product ids are typed with at most five characters, leading zeros
                          // included: "00042" is product 42, while "000042" and "12a" are both
                          // refused.
                          if (!ok || codigo.size() > 5) {
                              Dialogos::Mensagem(QStringLiteral("Código Inválido!"));
                              edtCodigoComponente->setFocus();
                              return;
                          }
                      }
                      if (SalvaComponente(id, edtQuantidadeComponente->value())) pnlComponente->hide();
                  }),
                  botao(pnlComponente, QStringLiteral("Cancelar"), [this] { pnlComponente->hide(); }));
    // addRow with two widgets puts the first, here Salvar, in the label place of the row. Taking
    // it from the last row lets it be named without holding a variable, but only as long as this
    // follows directly after that addRow.
    fComp->itemAt(fComp->rowCount() - 1, QFormLayout::LabelRole)->widget()->setObjectName(QStringLiteral("btnSalvaComponente"));
    auto* botoesComp = new QHBoxLayout;
    auto* incluiComp = new QPushButton(QStringLiteral("Incluir"), this);
    incluiComp->setObjectName(QStringLiteral("btnIncluiComponente"));
    auto* excluiComp = new QPushButton(QStringLiteral("Excluir"), this);
    connect(incluiComp, &QPushButton::clicked, this, [this] {
        edtCodigoComponente->clear();
        edtDescricaoComponente->clear();
        // Clearing the boxes by code does not raise textEdited, so the product found in an earlier
        // entry has to be forgotten explicitly. Otherwise the next save would add that one again.
        m_componenteAchado = 0;
        edtQuantidadeComponente->setValue(1);
        pnlComponente->show();
        edtCodigoComponente->setFocus();
    });
    connect(excluiComp, &QPushButton::clicked, this, [this] {
        DataSet* c = dmEST->cdsMercComponente;
        if (c->Active() && !c->IsEmpty())
            ExecutaAcao([this, c] { ExcluiComponente(int(c->FieldByName(QStringLiteral("CODCOMPONENTE")).AsInteger())); });
    });
    botoesComp->addWidget(incluiComp);
    botoesComp->addWidget(excluiComp);
    for (int i = 0; i < pgcPaginas->count(); ++i)
        if (pgcPaginas->tabText(i) == QStringLiteral("Componentes"))
            static_cast<QFormLayout*>(pgcPaginas->widget(i)->layout())->addRow(botoesComp);

    // Procedures of the product.
    dbgProcedimento = new DBGrid(this);
    dbgProcedimento->setDataSet(dmEST->cdsMercProcedimento);
    auto* paginaProc = new QWidget;
    auto* fPagina = new QFormLayout(paginaProc);
    fPagina->addRow(dbgProcedimento);
    pnlProcedimento = painel(QStringLiteral("Procedimento"));
    dblProcedimento = new QComboBox(pnlProcedimento);
    chkAgendarAutomatico = new QCheckBox(QStringLiteral("Agendamento Automático?"), pnlProcedimento);
    auto* fProc = new QFormLayout(pnlProcedimento);
    fProc->addRow(QStringLiteral("Tipo de Procedimento"), dblProcedimento);
    fProc->addRow(chkAgendarAutomatico);
    fProc->addRow(botao(pnlProcedimento, QStringLiteral("Salvar"), [this] {
                      // With no procedure in the box currentData gives 0, which SalvaProcedimento
                      // refuses, and the panel stays open.
                      if (SalvaProcedimento(dblProcedimento->currentData().toInt(), chkAgendarAutomatico->isChecked()))
                          pnlProcedimento->hide();
                  }),
                  botao(pnlProcedimento, QStringLiteral("Cancelar"), [this] { pnlProcedimento->hide(); }));
    auto* incluiProc = new QPushButton(QStringLiteral("Incluir"), paginaProc);
    auto* excluiProc = new QPushButton(QStringLiteral("Excluir"), paginaProc);
    connect(incluiProc, &QPushButton::clicked, this, [this] {
        chkAgendarAutomatico->setChecked(true);
        pnlProcedimento->show();
        dblProcedimento->setFocus();
    });
    connect(excluiProc, &QPushButton::clicked, this, [this] {
        DataSet* p = dmEST->cdsMercProcedimento;
        if (p->Active() && !p->IsEmpty())
            ExecutaAcao([this, p] { ExcluiProcedimento(int(p->FieldByName(QStringLiteral("CODPROCEDIMENTO")).AsInteger())); });
    });
    fPagina->addRow(incluiProc, excluiProc);
    pgcPaginas->addTab(paginaProc, QStringLiteral("Procedimento"));

    // Label batch.
    pnlEtiqueta = painel(QStringLiteral("Lote Etiqueta"));
    edtQuantidadeEtiqueta = new QSpinBox(pnlEtiqueta);
    edtQuantidadeEtiqueta->setRange(0, 99999);
    auto* fEtq = new QFormLayout(pnlEtiqueta);
    fEtq->addRow(QStringLiteral("Quantidade"), edtQuantidadeEtiqueta);
    fEtq->addRow(botao(pnlEtiqueta, QStringLiteral("&Salvar"), [this] {
                     SalvaEtiqueta(edtQuantidadeEtiqueta->value());
                     pnlEtiqueta->hide();
                 }),
                 botao(pnlEtiqueta, QStringLiteral("&Cancelar"), [this] { pnlEtiqueta->hide(); }));
    auto* sbEtiq = new QPushButton(QStringLiteral("Lote Etiqueta"), pnlBotoes);
    sbEtiq->setFocusPolicy(Qt::NoFocus);
    // Position 10 is just after Remarcar, which the constructor left at 9, and before Movimento.
    static_cast<QHBoxLayout*>(pnlBotoes->layout())->insertWidget(10, sbEtiq);
    connect(sbEtiq, &QPushButton::clicked, this, [this] {
        edtQuantidadeEtiqueta->setValue(1);
        pnlEtiqueta->show();
        edtQuantidadeEtiqueta->setFocus();
    });
}

// Recalculates the buttons at every showing, because FormShow does its own set-up only the first
// time.
void TformEstoqueMercadoria::showEvent(QShowEvent* e)
{
    TformPadraoCad::showEvent(e);
    ajustaBotoes();
}

// First-time set-up. The lists, the grid columns and the pharmacy switch have to be ready before
// the last step shows a product or starts an inclusion, since both fill or read them.
void TformEstoqueMercadoria::FormShow()
{
    TformPadraoCad::FormShow();
    if (m_mostrado) return;
    m_mostrado = true;
    AplicaAcessoBotoes(Formulario, this);
    carregaListas();
    // These sets are shared with other windows and may be open already, in which case they are
    // used as they are.
    for (DataSet* lista : {dmEST->cdsTpCodigo, dmEST->cdsTpPreco, dmEST->cdsCondicaoPagamento})
        if (!lista->Active()) lista->Open();
    // The price rows are named by their payment condition or by their price type.
    dbgPreco->modelo()->defineColunas({colunaTipoPreco(), QStringLiteral("PRECO"), QStringLiteral("MARKUP")});
    dbgPreco->setColumnWidth(0, 200);
    dbgCotacao->modelo()->defineColunas({QStringLiteral("LOCALCOTACAO"), QStringLiteral("DATA"), QStringLiteral("VALOR")});
    dbgComponente->modelo()->defineColunas({QStringLiteral("ID_COMPONENTE"), QStringLiteral("DESCRICAO"), QStringLiteral("QUANTIDADE"),
                                            QStringLiteral("PRECOCUSTO"), QStringLiteral("CUSTOTOTAL"), QStringLiteral("PRECOVENDA"),
                                            QStringLiteral("VENDATOTAL")});
    dbgProcedimento->modelo()->defineColunas({QStringLiteral("ID_ORDEM"), QStringLiteral("PROCEDIMENTO"),
                                              QStringLiteral("AGENDAR_AUTOMATICO")});
    // Prefix and suffix are shown only when the parameter asks for them. validaCodigos still reads
    // both fields of each row, shown or not.
    dbgCodigo->modelo()->defineColunas(PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado()
                                           ? QStringList{QStringLiteral("TIPOCODIGO"), QStringLiteral("PREFIXO"), QStringLiteral("CODIGO"),
                                                         QStringLiteral("SUFIXO")}
                                           : QStringList{QStringLiteral("TIPOCODIGO"), QStringLiteral("CODIGO")});
    // The type's name and its title read whole, a 14-digit code too; kept when the product's
    // codes are read again.
    dbgCodigo->defineLargura(QStringLiteral("TIPOCODIGO"), 200);
    for (const char* campo : {"PREFIXO", "CODIGO", "SUFIXO"}) dbgCodigo->defineLargura(QLatin1String(campo), 140);
    btnGrade->setVisible(PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado());
    btnFab->setVisible(PegaParametro(QStringLiteral("ES_TRABALHA_FAB")).Ligado());
    // Pharmacies keep the pharmacy data in place of the promotional prices.
    m_farmacia = PegaRamoAtividade().toUpper().contains(QStringLiteral("FARMACIA"));
    if (auto* f = static_cast<QFormLayout*>(pgcPaginas->widget(1)->layout())) {
        // Hiding the form row takes the title with it. Exactly one of the two rows is visible.
        f->setRowVisible(dbgPreco->parentWidget(), !m_farmacia);
        f->setRowVisible(gbFarmacia, m_farmacia);
    }
    if (m_farmacia)
        if (auto* rotulo = qobject_cast<QLabel*>(static_cast<QFormLayout*>(pgcPaginas->widget(0)->layout())->labelForField(dblFabricante)))
            rotulo->setText(QStringLiteral("Laboratório ou Fabricante"));
    for (int i = 0; i < pgcPaginas->count(); ++i) {
        if (pgcPaginas->tabText(i) == QStringLiteral("Componentes"))
            pgcPaginas->setTabVisible(i, PegaParametro(QStringLiteral("ES_EXIBIR_COMP")).Ligado());
        if (pgcPaginas->tabText(i) == QStringLiteral("Procedimento"))
            pgcPaginas->setTabVisible(i, PegaParametro(QStringLiteral("GE_PROCEDIMENTO")).Ligado());
    }
    // The opener sets MercadoriaInicial to the product wanted. With 0 the window goes straight
    // into an inclusion, as if Novo had been pressed.
    if (MercadoriaInicial != 0) {
        posicionaBusca(MercadoriaInicial);
        MostraMercadoria(MercadoriaInicial);
    } else {
        btnNovoClick();
    }
    ajustaBotoes();
}

// Asks for the right of a button of this form by its text, for instance "Alterar". The handlers
// ask before doing anything else, so the check holds however they are called.
bool TformEstoqueMercadoria::temDireito(const QString& botao) { return TemAcesso(this, Formulario, QStringLiteral("BOTAO"), botao); }

void TformEstoqueMercadoria::posicionaBusca(int id)
{
    DataSet* busca = dmEST->cdsBuscaMerc;
    // Brings the search list to the product on screen, so that navigation and the fall-back of
    // MostraMercadoria start from it.
    if (temLinhas(busca)) busca->Locate(QStringLiteral("CODIGO"), id);
}

// Shows a product and brings titles, markup labels, kit totals and buttons into line with it. The
// id comes from the argument, else from the current row of the search list, else from
// MercadoriaInicial. When none is positive or the product no longer exists, the window closes.
void TformEstoqueMercadoria::MostraMercadoria(int id)
{
    DataSet* busca = dmEST->cdsBuscaMerc;
    if (id <= 0 && temLinhas(busca)) id = int(busca->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    if (id <= 0) id = MercadoriaInicial;
    if (id <= 0) {
        reject();
        return;
    }
    // The product is read again from the database, so changes not yet applied to it have to be
    // saved or dropped before this point.
    dmEST->AbreMercadoriaPorId(id);
    if (dmEST->cdsMercadoria->IsEmpty()) {
        reject();
        return;
    }
    mostraCalculoMarkup();
    setWindowTitle(QStringLiteral("Cadastro de Mercadorias: ") + campo("DESCRICAO").AsString());
    // The totals come from the component rows and are worked out only when components are in use.
    // Outside edit this call changes labels only.
    if (PegaParametro(QStringLiteral("ES_EXIBIR_COMP")).Ligado()) AtualizaTotaisComposicao();
    ajustaBotoes();
}

void TformEstoqueMercadoria::mostraCalculoMarkup()
{
    const Currency venda = campo("PRECOVENDA").AsCurrency();
    const double custo = campo("PRECOCUSTO").AsFloat();   // costs keep 8 decimals
    const double medio = campo("PRECOMEDIO").AsFloat();
    // A markup is shown only when both the base and the sale price are above zero. Without a cost
    // there is nothing to relate the price to, and the label stays empty.
    lblMarkupCusto->setText(custo > 0 && venda > Currency() ? FormataFloat(QStringLiteral("##0.00%"), MarkupSobre(custo, venda)) : QString());
    lblMarkupMedio->setText(medio > 0 && venda > Currency() ? FormataFloat(QStringLiteral("##0.00%"), MarkupSobre(medio, venda)) : QString());
}

// Derives all button states from two facts, whether the product is in edit and whether one is
// loaded, plus the position in the search list.
void TformEstoqueMercadoria::ajustaBotoes()
{
    DataSet* m = dmEST->cdsMercadoria;
    const bool editando = m->emEdicao();
    const bool comProduto = m->Active() && !m->IsEmpty();
    btnNovo->setEnabled(!editando);
    btnAlterar->setEnabled(!editando && comProduto);
    btnSalvar->setEnabled(editando);
    btnCancelar->setEnabled(editando);
    btnFechar->setEnabled(!editando);
    btnExcluir->setEnabled(btnAlterar->isEnabled());
    btnRemarcar->setEnabled(btnAlterar->isEnabled());
    btnGrade->setEnabled(btnAlterar->isEnabled());
    DataSet* busca = dmEST->cdsBuscaMerc;
    const bool navega = !editando && temLinhas(busca);
    // Record numbers start at 1. On row 1 of 3, first and previous are off while next and last are
    // on; on row 3 it is the other way round, and with a single row all four are off.
    btnPrimeiro->setEnabled(navega && busca->RecNo() > 1);
    btnAnterior->setEnabled(btnPrimeiro->isEnabled());
    btnProximo->setEnabled(navega && busca->RecNo() < busca->RecordCount());
    btnUltimo->setEnabled(btnProximo->isEnabled());
    // The general page can be typed in only during an edit, so a product must be opened with
    // Alterar or Novo first.
    pgcPaginas->widget(0)->setEnabled(editando);
    // Must come last. The lines above enable buttons by state alone, and this switches off again
    // the ones the profile blocks.
    DesabilitaBotoesBloqueados(this);
}

// Starts an inclusion: asks how to begin, opens the data sets, takes a number, fills the defaults,
// then lays the chosen source over them. In escolha, 1 is a blank product, 2 presets group and
// type for a used one, and 4 copies the last inclusion; answer 3 goes to MercadoriaUsada and ends
// here.
void TformEstoqueMercadoria::btnNovoClick()
{
    if (!temDireito(QStringLiteral("Novo"))) return;
    if (!VerificaCodigoPadrao()) return;
    int escolha = 1;
    // Static, so it is remembered after the window closes, until the program ends. It is set when
    // the inclusion starts; if that one was cancelled the later SELECT finds no row and nothing is
    // copied.
    static int ultimaInclusao = 0;
    if (PegaParametro(QStringLiteral("ES_PERG_DUPLICA")).Ligado() && ultimaInclusao > 0) {
        // The answer is the position of the button, with 0 for none chosen. Only 1 copies the last
        // inclusion, and the question about used goods is then not asked.
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Aproveita dados da última inclusão?"),
                                         QStringLiteral("Sim"), QStringLiteral("*"), QStringLiteral("Não"));
        if (r == 0) return;
        escolha = r == 1 ? 4 : 1;   // 4: reuse the last inclusion
    } else if (PegaParametro(QStringLiteral("ES_PERG_USADA")).Ligado()) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Inclusão:"),
                                         QStringLiteral("Merc.Nova"), QStringLiteral("Usada/Duplicar"), QStringLiteral("Merc.Usada"));
        if (r == 0) return;
        if (r == 3) {
            MercadoriaUsada();
            return;
        }
        escolha = r;
    }

    dmEST->MercadoriaIncluida = true;
    // m_inserido marks the product as new: salva then refreshes the search list at once, and
    // btnCancelarClick goes back to the listed product instead of this one.
    m_inserido = true;
    // Starting values for comparison at the save: subgroup 0 and cost 0, so a subgroup or a cost
    // entered in the inclusion counts as changed.
    m_subgrupoInicial = 0;
    m_custoInicial = 0;
    // Opens the set with a lower bound taken from the number counter instead of loading the
    // register just to append one row.
    dmEST->AbreMercadoria(QStringLiteral("WHERE ID_MERCADORIA > :ID"),
                          {{QStringLiteral("ID"), dmSYS->PegaCodigo(QStringLiteral("ID_MERCADORIA")) - 1}});
    DataSet* m = dmEST->cdsMercadoria;
    m->Append();
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    // The number is kept so that btnCancelarClick can hand it back. salva sets this to 0 as soon
    // as the description is accepted, and from then on the number is not returned.
    m_chaveNova = id;
    campo("ID_MERCADORIA").SetValue(id);
    campo("ATIVO").SetValue(1);
    campo("REL_INV").SetValue(1);
    campo("UNIDADEFABRICACAO").SetValue(1);
    iniciaFarmacia();
    campo("FABRICACAO").SetValue(QStringLiteral("1"));
    campo("COMPORTAMENTO").SetValue(QStringLiteral("1"));
    // A parameter that is not set gives a null value and not 0, because 0 would be stored as a key
    // to a row of the look-up table.
    auto parametroInteiro = [](const char* chave) -> QVariant {
        const int v = TdmEST::TipoParametro(QLatin1String(chave));
        return v > 0 ? QVariant(v) : QVariant();
    };
    campo("CODCLASSIFICACAO").SetValue(parametroInteiro("ES_TP_PADRAO"));
    campo("CODUNIDADE").SetValue(parametroInteiro("ES_UND_PADRAO"));
    campo("CODALIQUOTA").SetValue(parametroInteiro("ES_ALIQ_PADRAO"));
    const QString cst = PegaParametro(QStringLiteral("ES_CST_PADRAO")).Texto().trimmed();
    if (!cst.isEmpty()) campo("CODCST").SetValue(cst);
    campo("CODIPI").SetValue(parametroInteiro("ES_CODPADRAO_IPI"));
    campo("IPI").SetValue(0);
    campo("CODPIS").SetValue(parametroInteiro("ES_CODPADRAO_PIS"));
    campo("CODCOFINS").SetValue(parametroInteiro("ES_CODPADRAO_COFINS"));
    for (const char* c : {"BASEPIS", "BASEPIS_ST", "BASECOFINS", "BASECOFINS_ST", "PERCPIS", "PERCPIS_ST", "PERCCOFINS",
                          "PERCCOFINS_ST"})
        campo(c).SetValue(0);

    if (escolha == 2) {
        campo("CODGRUPO").SetValue(parametroInteiro("ES_GRUPO_USADO"));
        campo("CODCLASSIFICACAO").SetValue(8);
    } else if (escolha == 4) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT * FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {ultimaInclusao});
        if (q.next()) {
            // Without "sempre" a value is copied only when it is above zero as a number, so a NULL
            // or 0 in the old product leaves the default set above. Text columns read as 0 in that
            // test and are therefore copied with "sempre".
            auto copia = [&](const char* nome, bool sempre) {
                const QVariant v = q.value(QLatin1String(nome));
                if (sempre || v.toDouble() > 0) campo(nome).SetValue(v);
            };
            for (const char* c : {"CODGRUPO", "CODSUBGRUPO", "CODFABRICANTE", "ID_CLIFOR", "PRECOCOMPRA", "PRECOCUSTO",
                                  "PRECOVENDA", "PRECOMEDIO", "PRECOINVENTARIO", "ESTOQUEMIM", "ESTOQUEMAX", "DESCONTO", "MARKUP",
                                  "COMISSAO", "MAXCONSIGNACAO", "CODALIQUOTA", "CODUNIDADE", "CODTIPOGRADE", "CODCLASSIFICACAO1",
                                  "CODCLASSIFICACAO2", "CODOUTLET"})
                copia(c, false);
            for (const char* c : {"DESCRICAO", "APLICACAO", "CODCST"}) copia(c, true);
        }
    }

    // Comes after the defaults and the copy, so the name and supplier of the XML item win over
    // both. The name is cut to 50 characters.
    if (InclusaoXML) {
        campo("DESCRICAO").SetValue(itemXML.nome.left(50));
        if (itemXML.idFornecedor > 0) campo("ID_CLIFOR").SetValue(itemXML.idFornecedor);
        const struct {
            const char* parametro;
            QString valor;
            bool sempre;
        } codigosXml[] = {{"ES_CODIGO_NCM", itemXML.ncm, true},
                          {"ES_CODIGO_CEST", itemXML.cest, false},
                          {"ES_CODIGO_GTIN", itemXML.ean, false},
                          {"ES_CODIGO_XML", itemXML.codigo, true}};
        for (const auto& c : codigosXml) {
            const int tipo = TdmEST::TipoParametro(QLatin1String(c.parametro));
            // A code whose type is not configured is skipped. The ones marked "sempre" get a row
            // even when the item brought no value, while the other two are added only if filled.
            if (tipo <= 0 || (!c.sempre && c.valor.trimmed().isEmpty())) continue;
            DataSet* cod = dmEST->cdsCodigo;
            cod->Append();
            cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).SetValue(tipo);
            cod->FieldByName(QStringLiteral("CODIGO")).SetValue(c.valor);
            try {
                cod->Post();
            } catch (const EAbort&) {
                cod->Cancel();   // refused by its type's rule (already told); the user completes the codes
            }
        }
    }
    // The bar code is generated from the new product number and the mask, so it can be added only
    // once the number has been taken.
    if (PegaParametro(QStringLiteral("ES_GERA_BARRA")).Ligado()) {
        DataSet* cod = dmEST->cdsCodigo;
        cod->Append();
        cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).SetValue(TdmEST::TipoParametro(QStringLiteral("ES_TIPOCOD_BARRA")));
        cod->FieldByName(QStringLiteral("CODIGO"))
            .SetValue(CodigoGerado(id, PegaParametro(QStringLiteral("ES_MASCARA_BARRA")).Texto()));
        cod->Post();
    }
    ultimaInclusao = id;
    pgcPaginas->setCurrentIndex(0);
    lblMarkupCusto->clear();
    lblMarkupMedio->clear();
    setWindowTitle(QStringLiteral("Cadastro de Mercadorias "));
    dbeDescricao->setFocus();
    ajustaBotoes();
}

// Creates a used twin of the listed product: reads the original, checks that no twin exists, then
// stores a new product with the same basic data, reduced prices and the standard code followed by
// "U". It is saved at once and shown, without passing through the edit window.
void TformEstoqueMercadoria::MercadoriaUsada()
{
    DataSet* busca = dmEST->cdsBuscaMerc;
    // The row selected in the search list comes first, and the product on screen is taken only
    // when the list is empty or closed.
    const int origem = temLinhas(busca) ? int(busca->FieldByName(QStringLiteral("CODIGO")).AsInteger()) : idAtual();
    if (origem <= 0) return;
    const int tipoPadrao = TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"));
    const int tipoNcm = TdmEST::TipoParametro(QStringLiteral("ES_CODIGO_NCM"));
    const QString codigo = dmEST->CodigoDoTipo(origem, tipoPadrao);
    // A "U" anywhere in the standard code marks the product as already used. The next query then
    // looks for the twin: for code 123 it searches 123U.
    if (codigo.contains(QLatin1Char('U'))) {
        Dialogos::MostraErro(QStringLiteral("Mercadoria já tem código de usada!"));
        return;
    }
    QSqlQuery existe = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIGO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO_PADRAO = ?"),
                                      {codigo + QLatin1Char('U')});
    if (existe.next()) {
        Dialogos::MostraErro(QStringLiteral("Mercadoria já cadastrada!"));
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO, PRECOVENDA, PRECOCUSTO, CODCLASSIFICACAO, CODCST, CODALIQUOTA, "
                                                "CODUNIDADE FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {origem});
    if (!q.next()) return;
    // Read before the data sets are reopened, while the original's codes are still at hand, and
    // left empty when no NCM type is configured.
    const QString ncm = tipoNcm > 0 ? dmEST->CodigoDoTipo(origem, tipoNcm) : QString();

    // No product has a negative id, so the set opens empty and holds only the new row.
    dmEST->AbreMercadoria(QStringLiteral("WHERE ID_MERCADORIA < 0"));
    DataSet* m = dmEST->cdsMercadoria;
    DataSet* cod = dmEST->cdsCodigo;
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIA"));
    try {
        m->Append();
        campo("ID_MERCADORIA").SetValue(id);
        const int grupoUsado = TdmEST::TipoParametro(QStringLiteral("ES_GRUPO_USADO"));
        if (grupoUsado > 0) campo("CODGRUPO").SetValue(grupoUsado);
        campo("DESCRICAO").SetValue(q.value(0));
        // The used product sells at 60% of the price of the new one, so 99.90 becomes 59.94, and
        // its cost is halved with eight decimals kept, so 45.50 becomes 22.75.
        campo("PRECOVENDA").SetAsCurrency(Multiplica(MoedaDe(q.value(1)), 0.6, 2, Desempate::Par));
        campo("PRECOCUSTO").SetValue(ArredondaDecimal(q.value(2).toDouble() * 0.5, 8, Desempate::Par));
        campo("CODCLASSIFICACAO").SetValue(q.value(3));
        campo("CODCST").SetValue(q.value(4).toString().trimmed());
        campo("CODALIQUOTA").SetValue(q.value(5));
        campo("CODUNIDADE").SetValue(q.value(6));
        campo("ATIVO").SetValue(1);
        auto adicionaCodigo = [&](int tipo, const QString& valor) {
            cod->Append();
            cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).SetValue(tipo);
            cod->FieldByName(QStringLiteral("CODIGO")).SetValue(valor);
            cod->Post();
        };
        adicionaCodigo(tipoPadrao, codigo + QLatin1Char('U'));
        if (!ncm.isEmpty()) adicionaCodigo(tipoNcm, ncm);
        m->Post();
        // The product and its log entry share one transaction, and commit is reached only when
        // both have succeeded.
        Transacao t(dmSYS->SQLConn);
        m->ApplyUpdates(0);
        dmSYS->AlterarTupla(id, sessao().IdUsuario, QStringLiteral("MER"), textoAlteracoes(*m, true));
        t.commit();
    } catch (const EAbort&) {
        // Cancel drops a row still being entered and CancelUpdates the rows posted but not
        // applied, the codes included, so nothing is left pending in the shared sets.
        if (m->emEdicao()) m->Cancel();
        m->CancelUpdates();
        return;
    }
    if (busca->Active()) {
        // The list is read again before the search, since the new product is not in it until then.
        busca->Refresh();
        posicionaBusca(id);
    }
    MercadoriaInicial = id;
    MostraMercadoria(id);
}

// Puts the product in edit and records what the save will compare against. Rights and the standard
// code setting are checked before the set is touched.
void TformEstoqueMercadoria::btnAlterarClick()
{
    if (!temDireito(QStringLiteral("Alterar"))) return;
    if (!VerificaCodigoPadrao()) return;
    DataSet* m = dmEST->cdsMercadoria;
    if (!temLinhas(m)) return;
    m->Edit();
    // A product without a type gets type 1 on its first edit. This shows up as a change in the log
    // of that save.
    if (campo("CODCLASSIFICACAO").IsNull()) campo("CODCLASSIFICACAO").SetValue(1);
    iniciaFarmacia();
    // Values before the edit. geraCodigoGrupoSeq gives a new code when the subgroup differs from
    // this one, and salva passes a changed cost on to the kits.
    m_subgrupoInicial = int(campo("CODSUBGRUPO").AsInteger());
    m_custoInicial = campo("PRECOCUSTO").AsFloat();
    dbeDescricao->setFocus();
}

// Gathers the product's markup, its subgroup's and the general one, with the base chosen by
// parameter and the current prices, and lets AvaliaMarkup decide. It reads the fields, so text
// still in an edit box must be written to them first.
RegraMarkup TformEstoqueMercadoria::RegraMarkupAtual() const
{
    return AvaliaMarkup(campo("MARKUP").AsFloat(), markupSubgrupo(int(campo("CODSUBGRUPO").AsInteger())),
                        PegaParametro(QStringLiteral("ES_MARKUP_GERAL")).Numero(0),
                        TdmEST::TipoParametro(QStringLiteral("ES_PRBASE_MARKUP")), campo("PRECOCUSTO").AsFloat(),
                        campo("PRECOMEDIO").AsFloat(), campo("PRECOVENDA").AsCurrency());
}

void TformEstoqueMercadoria::dbePrcVendaExit()
{
    DataSet* m = dmEST->cdsMercadoria;
    if (!m->emEdicao()) return;
    // The typed price is still only in the edit box. This writes it to the field, where the kit
    // totals and the markup rule read it.
    m->UpdateRecord();
    if (PegaParametro(QStringLiteral("ES_EXIBIR_COMP")).Ligado()) AtualizaTotaisComposicao(true);
    const RegraMarkup r = RegraMarkupAtual();
    if (!r.dispara) return;
    // Answering no puts the minimum price of the rule into the field and returns the cursor to it.
    // Answering yes keeps the typed price, which salva then checks against the user's right.
    if (!Dialogos::Confirma(TextoMarkupSaida(r))) {
        campo("PRECOVENDA").SetAsCurrency(r.precoMinimo);
        dbePrcVenda->setFocus();
    }
}

// Rebuilds the text column LOCALIZACAO from the location rows. Each entry starts with two sorting
// characters that are cut off at the end: type 2 with abbreviation PR and value A1 gives
// "02PR:A1", which becomes "PR:A1 " in the result.
void TformEstoqueMercadoria::reconstroiLocalizacao()
{
    DataSet* loc = dmEST->cdsMercLocalizacao;
    if (!loc->Active()) return;
    // A location still being typed is posted first, since moving through the rows below needs a
    // settled one.
    if (loc->emEdicao()) loc->Post();
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM EST_LOCALIZACAO"));
    // With a single location type its name would be the same on every entry, so only the value is
    // written. Two blanks then stand in for the type number, so the same cut works.
    const bool umTipo = n.next() && n.value(0).toInt() == 1;
    QStringList entradas;
    for (loc->First(); !loc->Eof(); loc->Next()) {
        const QString valor = loc->FieldByName(QStringLiteral("VALOR")).AsString();
        if (umTipo) {
            entradas << QStringLiteral("  ") + valor;
            continue;
        }
        QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT NOME, ABREVIACAO FROM EST_LOCALIZACAO WHERE CODLOCALIZACAO = ?"),
                                     {loc->FieldByName(QStringLiteral("CODLOCALIZACAO")).AsInteger()});
        QString nome;
        if (t.next()) nome = t.value(1).toString().trimmed().isEmpty() ? t.value(0).toString().trimmed() : t.value(1).toString().trimmed();
        // The number is padded to two digits because the entries are sorted as text: "02" comes
        // before "10", where "2" would come after it.
        entradas << QStringLiteral("%1").arg(loc->FieldByName(QStringLiteral("CODLOCALIZACAO")).AsInteger(), 2, 10, QLatin1Char('0')) +
                        nome + QLatin1Char(':') + valor;
    }
    std::sort(entradas.begin(), entradas.end());
    QString texto;
    // Skips the two sorting characters and keeps at most 30 characters of an entry; the whole text
    // is then cut to 50.
    for (const QString& e : entradas) texto += e.mid(2, 30) + QLatin1Char(' ');
    if (!dmEST->cdsMercadoria->emEdicao()) dmEST->cdsMercadoria->Edit();
    campo("LOCALIZACAO").SetValue(texto.left(50));
}

// Gives the product its sequential code of group or subgroup and returns false only when no code
// could be made, which stops the save. Mode 3 generates nothing, mode 1 counts within the group
// and the other modes within the subgroup.
bool TformEstoqueMercadoria::geraCodigoGrupoSeq()
{
    if (!PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado()) return true;
    const int modo = TdmEST::TipoParametro(QStringLiteral("ES_TIPO_GRUPOSEQ"));
    if (modo == 3) return true;
    const int tipo = TdmEST::TipoParametro(QStringLiteral("GE_CODIGO_GRUPOSEQ"));
    const QString mascara = PegaParametro(QStringLiteral("GE_MASCARA_GRUPOSEQ")).Texto();
    const int grupo = int(campo("CODGRUPO").AsInteger());
    const int subgrupo = int(campo("CODSUBGRUPO").AsInteger());
    DataSet* cod = dmEST->cdsCodigo;
    if (cod->emEdicao()) cod->Post();
    // Record numbers start at 1, so 0 means that the product has no code of this type yet. With
    // several, the last one is taken.
    int ultima = 0;
    for (cod->First(); !cod->Eof(); cod->Next())
        if (cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).AsInteger() == tipo) ultima = cod->RecNo();
    try {
        // Only mode 2 replaces an existing code, and only when the subgroup is not the one the
        // edit began with. Moving a product from subgroup 3 to 5 gives it the next code of 5,
        // while saving it again without a move keeps its code.
        if (modo == 2 && subgrupo != m_subgrupoInicial && ultima > 0) {
            cod->setRecNo(ultima);
            cod->Edit();
            cod->FieldByName(QStringLiteral("CODIGO")).SetValue(ProximoCodigoGrupoSeq(subgrupo, mascara));
            cod->Post();
        }
        if (ultima == 0) {
            cod->Append();
            cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).SetValue(tipo);
            cod->FieldByName(QStringLiteral("CODIGO")).SetValue(ProximoCodigoGrupoSeq(modo == 1 ? grupo : subgrupo, mascara));
            cod->Post();
        }
    } catch (const std::runtime_error& e) {
        // The half-filled row is dropped before the message, so a code row without a code does not
        // stay in edit.
        if (cod->emEdicao()) cod->Cancel();
        Dialogos::MostraErro(QString::fromStdString(e.what()));
        return false;
    }
    return true;
}

// Collects all codes of the product and has them checked together against their types. An empty
// text means no divergence; otherwise all divergences are shown in one message and the cursor goes
// to the code grid.
bool TformEstoqueMercadoria::validaCodigos()
{
    DataSet* cod = dmEST->cdsCodigo;
    if (cod->emEdicao()) cod->Post();
    QList<CodigoProduto> codigos;
    for (cod->First(); !cod->Eof(); cod->Next())
        codigos << CodigoProduto{int(cod->FieldByName(QStringLiteral("CODTIPOCODIGOMERCADORIA")).AsInteger()),
                                 cod->FieldByName(QStringLiteral("PREFIXO")).AsString(),
                                 cod->FieldByName(QStringLiteral("CODIGO")).AsString(),
                                 cod->FieldByName(QStringLiteral("SUFIXO")).AsString()};
    const QString linhas = DivergenciasCodigos(codigos, TiposCodigo());
    if (linhas.isEmpty()) return true;
    Dialogos::Mensagem(QStringLiteral("Código das Mercadorias possui divergência(s):\r\r") + linhas);
    dbgCodigo->setFocus();
    return false;
}

void TformEstoqueMercadoria::btnSalvarClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    if (!m->Active() || !m->emEdicao()) return;
    // The base window's checks: a typed value not yet confirmed, required fields.
    try {
        TformPadraoCad::btnSalvarClick();
    } catch (const EAbort&) {
        // The base window's save may have posted the row before it was refused. Returning to edit
        // keeps what the user typed open for correction.
        if (!m->emEdicao() && !m->IsEmpty()) m->Edit();
        return;
    }
    salva(false);
}

// Stores the product and returns true only when the database has taken it. Checks run first, then
// the post, then one transaction for data and log, and only afterwards the refresh of list and
// screen. pulaMarkup is for callers that store the product as a step of their own work, such as
// SalvaComponente.
bool TformEstoqueMercadoria::salva(bool pulaMarkup)
{
    DataSet* m = dmEST->cdsMercadoria;
    if (!m->Active()) return false;
    try {
        // The base window's save may have posted the product already: the steps below edit it.
        if (m->emEdicao()) m->UpdateRecord();
        else if (!m->IsEmpty()) m->Edit();
        if (campo("DESCRICAO").AsString().trimmed().isEmpty()) {
            Dialogos::Mensagem(QStringLiteral("Informe uma descrição para salvar"));
            dbeDescricao->setFocus();
            return false;
        }
        m_chaveNova = 0;
        reconstroiLocalizacao();
        // The code is generated before the validation, so that the new code is checked along with
        // the typed ones.
        if (!geraCodigoGrupoSeq()) return false;
        if (!validaCodigos()) return false;
        if (!pulaMarkup) {
            const RegraMarkup r = RegraMarkupAtual();
            if (r.dispara) {
                // The user is told of the low price in any case. A negative answer from the rights
                // check means that the profile may not accept it, and the save ends with the
                // product still in edit.
                Dialogos::MostraAviso(TextoMarkupGravacao(r));
                if (VerificaAcessoFuncionario(sessao().CodPerfil, Formulario, QStringLiteral("BOTAO"),
                                              QStringLiteral("* Aceitar pr.venda menor que markup")) < 0)
                    return false;
            }
        }
        // Has to be read before Post, which leaves the insert state. The update status covers a
        // new product that the base window already posted and that was put back in edit, so it is
        // still logged as an inclusion.
        const bool inclusao = m->State() == DataSet::Estado::Insercao || m->UpdateStatus() == DataSet::StatusAtualizacao::Inserido;
        // Runs before the post so that the row of the single grade is stored together with the
        // product.
        GradeUnica();
        m->Post();
        const int id = idAtual();
        // The old and new values can be told apart only while the change is pending, so the text
        // is made before ApplyUpdates.
        const QString alteracoes = textoAlteracoes(*m, inclusao);
        {
            Transacao t(dmSYS->SQLConn);
            m->ApplyUpdates(0);
            // Nothing is logged when no column of interest changed. Data and log are committed
            // together, so a stored change does not go without its entry.
            if (!alteracoes.isEmpty()) dmSYS->AlterarTupla(id, sessao().IdUsuario, QStringLiteral("MER"), alteracoes);
            t.commit();
        }
        if (InclusaoXML) dmEST->cdsCodigo->Tag = id;
        // A new product is missing from the search list, so the list is read again now. For a
        // changed one the refresh is put off to closeEvent, which spares a query at each save.
        if (m_inserido) {
            if (dmEST->cdsBuscaMerc->Active()) {
                dmEST->cdsBuscaMerc->Refresh();
                posicionaBusca(id);
            }
            MercadoriaInicial = id;
        } else {
            m_atualizaBusca = true;
        }
        const double custo = campo("PRECOCUSTO").AsFloat();
        MostraMercadoria(id);
        // Read above, before the product was reopened. Only a cost different from the one at the
        // start of the edit is passed on to the products composed with this one.
        if (PegaParametro(QStringLiteral("ES_EXIBIR_COMP")).Ligado() && custo != m_custoInicial) AtualizaCustoComposicao(id);
        ajustaBotoes();
        // An optional hook, set elsewhere. It runs after the commit, so a failure is shown but the
        // product stays saved and the result is still true.
        if (ExportaFrenteLoja) {
            try {
                ExportaFrenteLoja(id);
            } catch (const std::exception& e) {
                Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
            }
        }
        return true;
    } catch (const EAbort&) {
        // The database refused: the change stays pending and the product in edit.
        if (m->Active() && !m->emEdicao() && !m->IsEmpty()) m->Edit();
        return false;
    } catch (const std::runtime_error& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        if (m->Active() && !m->emEdicao() && !m->IsEmpty()) m->Edit();
        return false;
    }
}

// Undoes the edit or inclusion and shows a product again, or closes the window when there is none
// to show.
void TformEstoqueMercadoria::btnCancelarClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    // Taken before the cancel, which removes a new row. For an inclusion it is 0 on purpose, so
    // MostraMercadoria returns to the product of the search list.
    const int editado = m_inserido ? 0 : idAtual();
    if (m->Active()) {
        // In edit the current row is given up; otherwise the changes already posted but not yet
        // applied are dropped.
        if (m->emEdicao()) m->Cancel();
        else m->CancelUpdates();
    }
    // The number reserved by btnNovoClick goes back to the counter, provided no save has got past
    // the description check.
    if (m_chaveNova > 0) dmSYS->VoltaCodigo(QStringLiteral("ID_MERCADORIA"), m_chaveNova);
    m_chaveNova = 0;
    m_inserido = false;
    if (!temLinhas(dmEST->cdsBuscaMerc) && MercadoriaInicial <= 0 && editado <= 0) {
        reject();
        return;
    }
    MostraMercadoria(editado);
}

// Deletes the product after checking the right, the movements and the user's answer. A product
// with movements is refused before the question is asked.
void TformEstoqueMercadoria::btnExcluirClick()
{
    if (!temDireito(QStringLiteral("Excluir"))) return;
    const int id = idAtual();
    if (id <= 0) return;
    if (MercadoriaTemMovimento(id)) {
        Dialogos::Mensagem(QStringLiteral("Impossível! Mercadoria possui movimento!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Mercadoria?"))) return;
    // The deletion is done and logged by dmSYS and not through the product data set, so a pending
    // edit of that set is cancelled afterwards and the screen is reloaded.
    dmSYS->ExcluirTupla(id, sessao().IdUsuario, QStringLiteral("MER"));
    DataSet* m = dmEST->cdsMercadoria;
    if (m->emEdicao()) m->Cancel();
    m_inserido = false;
    // Reset so that MostraMercadoria cannot fall back on the id just deleted.
    MercadoriaInicial = 0;
    if (dmEST->cdsBuscaMerc->Active()) dmEST->cdsBuscaMerc->Refresh();
    if (!temLinhas(dmEST->cdsBuscaMerc)) {
        dmEST->AbreMercadoriaPorId(0);
        reject();
        return;
    }
    MostraMercadoria();
}

// Moves within the search list and shows the product reached. While one is being edited nothing
// moves, since showing another would reload the data set under the edit.
void TformEstoqueMercadoria::NavegaBusca(int passo)
{
    DataSet* busca = dmEST->cdsBuscaMerc;
    if (!temLinhas(busca) || dmEST->cdsMercadoria->emEdicao()) return;
    switch (passo) {
    case -2: busca->First(); break;
    case -1: busca->Prior(); break;
    case 1: busca->Next(); break;
    default: busca->Last(); break;
    }
    MostraMercadoria();
}

// --- repricing ---------------------------------------------------------------------------------

void TformEstoqueMercadoria::btnRemarcarClick()
{
    if (!temDireito(QStringLiteral("Remarcar Mercadoria"))) return;
    if (!temLinhas(dmEST->cdsMercadoria)) return;
    if (PegaParametro(QStringLiteral("ES_REMARCA_PROM")).Ligado()) {
        // Tag 99 marks that the sale price and the promotional rows are being changed together. It
        // goes back to 0 on confirming or closing the panel, and the panel's button reads it to
        // know whether to hide.
        dmEST->cdsPreco->Tag = 99;
        dmEST->cdsPreco->First();
        if (!dmEST->cdsMercadoria->emEdicao()) dmEST->cdsMercadoria->Edit();
        pgcPaginas->setCurrentIndex(1);
        pnlPromocional->show();
        dbePrcVenda->setFocus();
        return;
    }
    remarcacao.PC = campo("PRECOCUSTO").AsFloat();
    remarcacao.PV = campo("PRECOVENDA").AsCurrency().toDouble();
    const double markup = campo("MARKUP").AsFloat();
    // The product's own markup is offered when it has one. Otherwise the present markup is worked
    // out from its cost and sale price.
    remarcacao.MARKUP = markup > 0 ? markup : MarkupSobre(remarcacao.PC, campo("PRECOVENDA").AsCurrency());
    pnlRemarcar->show();
    edtPC->setFocus();
}

void TformEstoqueMercadoria::edtPCExit()
{
    // A zero in either price leaves the markup as it was, since no relation can be worked out.
    if (remarcacao.PC > 0 && remarcacao.PV > 0) remarcacao.MARKUP = MarkupSobre(remarcacao.PC, Currency::deDouble(remarcacao.PV));
}

void TformEstoqueMercadoria::edtMarkupExit()
{
    // A markup of zero or below leaves the sale price alone, so an empty box does not reduce the
    // price to the cost.
    if (remarcacao.PC > 0 && remarcacao.MARKUP > 0) remarcacao.PV = PrecoPorMarkup(remarcacao.PC, remarcacao.MARKUP).toDouble();
}

// Writes the panel's values to the product and saves it with the markup rule in force. Only a
// price that differs is written, together with its previous value and the date.
bool TformEstoqueMercadoria::btnSalvarRemarcacaoClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    if (!m->emEdicao()) m->Edit();
    // The edit did not begin in btnAlterarClick here, so the values that salva compares against
    // are recorded at this place too.
    m_subgrupoInicial = int(campo("CODSUBGRUPO").AsInteger());
    m_custoInicial = campo("PRECOCUSTO").AsFloat();
    const QDate hoje = DataServidor();
    if (remarcacao.PC != campo("PRECOCUSTO").AsFloat()) {
        // The old cost is copied before the new one is written. In the other order both columns
        // would hold the new cost.
        campo("PRECOCUSTOANTERIOR").SetValue(campo("PRECOCUSTO").Value());
        campo("DTREMARCACAOCUSTO").SetAsDate(hoje);
        campo("PRECOCUSTO").SetValue(remarcacao.PC);
    }
    // The panel works with three decimals; the sale price is kept in cents.
    const Currency venda = Arredonda(Currency::deDouble(remarcacao.PV), 2, Desempate::Par);
    // Compared after rounding half to even, so 12.345 counts as 12.34 and 12.355 as 12.36. A
    // difference only in the third decimal does not count as a repricing.
    if (venda != campo("PRECOVENDA").AsCurrency()) {
        campo("PRECOVENDAANTERIOR").SetValue(campo("PRECOVENDA").Value());
        campo("DTREMARCACAOVENDA").SetAsDate(hoje);
        campo("PRECOVENDA").SetAsCurrency(venda);
    }
    return salva(false);
}

void TformEstoqueMercadoria::btnConfirmarPromocionalClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    // Changes already posted by leaving a row count too, not just an open edit. With nothing
    // changed the confirmation only ends the promotional mode.
    if (m->emEdicao() || m->ChangeCount() > 0) {
        // The sale price typed here passes the markup rule and leaves its audit like any save.
        if (!salva(false)) return;
    }
    dmEST->cdsPreco->Tag = 0;
    m_atualizaBusca = true;
}

// Leaves the promotional mode without saving: an open edit of the product is given up and the mark
// on the price set is cleared.
void TformEstoqueMercadoria::btnFecharPromocionalClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    if (m->emEdicao()) m->Cancel();
    dmEST->cdsPreco->Tag = 0;
}

// Starts from the current sale price with no discount, so saving at once writes the sale price
// itself into the promotional row.
void TformEstoqueMercadoria::sbCalculoClick()
{
    calculadora.PC = campo("PRECOVENDA").AsCurrency().toDouble();
    calculadora.desconto = 0;
    calculadora.PV = calculadora.PC;
}

void TformEstoqueMercadoria::edtDescontoCalculoExit()
{
    // Zero or a negative discount leaves the promotional price as it is.
    if (calculadora.PC > 0 && calculadora.desconto > 0)
        calculadora.PV = PrecoComDesconto(Currency::deDouble(calculadora.PC), calculadora.desconto).toDouble();
}

void TformEstoqueMercadoria::edtPVCalculoExit()
{
    if (calculadora.PC > 0 && calculadora.PV > 0) calculadora.desconto = MarkupSobre(calculadora.PC, Currency::deDouble(calculadora.PV));
}

void TformEstoqueMercadoria::btnSalvarCalculoClick()
{
    DataSet* p = dmEST->cdsPreco;
    if (!temLinhas(p)) return;
    p->Edit();
    // The calculator allows three decimals, while the row gets the price in cents.
    p->FieldByName(QStringLiteral("PRECO")).SetAsCurrency(Arredonda(Currency::deDouble(calculadora.PV), 2, Desempate::Par));
    p->Post();
}

// --- kits ----------------------------------------------------------------------------------------

void TformEstoqueMercadoria::AtualizaTotaisComposicao(bool precoDigitado)
{
    // Shows the cost and sale totals of the components and, while the product is in edit, carries
    // them into its cost, price and discount. The labels are refreshed either way, so showing a
    // product never changes it.
    const int id = idAtual();
    if (id <= 0) return;
    const TdmEST::TotaisComposicao t = dmEST->qryCusto(id);
    lblCustoTotal->setText(QStringLiteral("Custo Total: ") + FormataFloat(QStringLiteral("R$ #0.00"), t.custo));
    lblVendaTotal->setText(QStringLiteral("Total P.Venda: ") + FormataFloat(QStringLiteral("R$ #0.00"), t.venda.arredonda(2, Desempate::LongeDoZero)));
    if (!dmEST->cdsMercadoria->emEdicao()) return;
    const bool fabricado = campo("CODCLASSIFICACAO").AsInteger() == TdmEST::TipoParametro(QStringLiteral("ES_FABRICACAO"));
    Composicao c{campo("PRECOCUSTO").AsFloat(), campo("PRECOVENDA").AsCurrency(), campo("DESCONTO").AsFloat()};
    // Works on copies and returns the new values. precoDigitado tells it that the user has just
    // typed the sale price, as when called from dbePrcVendaExit.
    const Composicao n = AplicaComposicao(c, t.custo, t.venda, int(campo("UNIDADEFABRICACAO").AsInteger()), fabricado, precoDigitado);
    // Each field is written only if its value differs, so that unchanged prices do not appear as
    // modified in the row or in the log.
    if (n.precoCusto != c.precoCusto) campo("PRECOCUSTO").SetValue(n.precoCusto);
    if (n.precoVenda != c.precoVenda) campo("PRECOVENDA").SetAsCurrency(n.precoVenda);
    if (n.desconto != c.desconto) campo("DESCONTO").SetValue(n.desconto);
}

// Adds a component, or changes the one given by codComponente, and returns true when the product
// has been stored again with the new totals. The product is saved before, because the component
// row needs its id, and once more after, because the component alters its prices.
bool TformEstoqueMercadoria::SalvaComponente(int idComponente, double quantidade, int codComponente)
{
    DataSet* m = dmEST->cdsMercadoria;
    if (componentePermitido(int(campo("CODCLASSIFICACAO").AsInteger())) != QStringLiteral("S")) {
        Dialogos::Mensagem(QStringLiteral("Tipo de produto não permite cadastro de Componentes!\r\rVerifique na guia \"Dados Adicionais\" "
                                          "o \"Tipo de Produto\"."));
        return false;
    }
    if (!CarregaMercadoria(idComponente, QStringLiteral("L"), nullptr, nullptr)) {
        Dialogos::Mensagem(QStringLiteral("Código não encontrado!"));
        return false;
    }
    // The product is stored before its components.
    if (m->emEdicao() || m->ChangeCount() > 0) {
        if (!salva(true)) return false;
    }
    const int id = idAtual();
    DataSet* comp = dmEST->cdsMercComp;
    // The set is closed and reopened for the new parameter to take effect.
    comp->Close();
    comp->setParametro(QStringLiteral("ID"), codComponente);
    comp->Open();
    try {
        // A code that is no longer found is treated like no code, and the component is added as a
        // new row.
        if (codComponente > 0 && !comp->IsEmpty()) {
            comp->Edit();
        } else {
            comp->Append();
            comp->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(id);
        }
        comp->FieldByName(QStringLiteral("ID_COMPONENTE")).SetValue(idComponente);
        comp->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(quantidade);
        comp->Post();
    } catch (const EAbort&) {
        if (comp->emEdicao()) comp->Cancel();
        comp->CancelUpdates();
        return false;
    }
    // Read again so that the totals include the component just stored. The edit that follows is
    // needed because AtualizaTotaisComposicao writes prices only in that state.
    dmEST->AbreMercadoriaPorId(id);
    m->Edit();
    AtualizaTotaisComposicao();
    return salva(true);
}

// Removes one component and recalculates the totals. Unlike SalvaComponente it does not save the
// product: it stays in edit with the new prices until the user saves or cancels.
void TformEstoqueMercadoria::ExcluiComponente(int codComponente)
{
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o componente selecionado?"))) return;
    const int id = idAtual();
    DataSet* comp = dmEST->cdsMercComp;
    comp->Close();
    comp->setParametro(QStringLiteral("ID"), codComponente);
    comp->Open();
    if (!comp->IsEmpty()) comp->Delete();
    dmEST->AbreMercadoriaPorId(id);
    dmEST->cdsMercadoria->Edit();
    AtualizaTotaisComposicao();
}

// Adds a procedure to the product, or replaces tipoAnterior when that is given. A pending product
// is stored first without the markup check, and afterwards it is reopened and left in edit.
bool TformEstoqueMercadoria::SalvaProcedimento(int codProcedimento, bool agendarAutomatico, int tipoAnterior)
{
    DataSet* m = dmEST->cdsMercadoria;
    if (m->emEdicao() || m->ChangeCount() > 0) {
        if (!salva(true)) return false;
    }
    const int id = idAtual();
    if (id <= 0 || codProcedimento <= 0) return false;
    DataSet* proc = dmEST->cdsMercProc;
    proc->Close();
    proc->setParametro(QStringLiteral("ID"), id);
    proc->Open();
    try {
        if (tipoAnterior > 0) {
            if (!proc->Locate(QStringLiteral("CODPROCEDIMENTO"), tipoAnterior)) return false;
            proc->Edit();
        } else {
            // The order number is the count of rows plus one, taken before the append: with three
            // procedures the next gets 4. A replaced procedure keeps its order.
            const int ordem = proc->RecordCount() + 1;
            proc->Append();
            proc->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(id);
            proc->FieldByName(QStringLiteral("ID_ORDEM")).SetValue(ordem);
        }
        proc->FieldByName(QStringLiteral("CODPROCEDIMENTO")).SetValue(codProcedimento);
        proc->FieldByName(QStringLiteral("AGENDAR_AUTOMATICO")).SetValue(agendarAutomatico ? QStringLiteral("S") : QStringLiteral("N"));
        proc->Post();
    } catch (const EAbort&) {
        if (proc->emEdicao()) proc->Cancel();
        proc->CancelUpdates();
        return false;
    }
    dmEST->AbreMercadoriaPorId(id);
    m->Edit();
    return true;
}

void TformEstoqueMercadoria::ExcluiProcedimento(int codProcedimento)
{
    const int id = idAtual();
    DataSet* proc = dmEST->cdsMercProc;
    proc->Close();
    proc->setParametro(QStringLiteral("ID"), id);
    proc->Open();
    if (proc->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir o procedimento selecionado?"))) return;
    // Asked after the confirmation, so nothing happens if the selected procedure is no longer
    // among the product's rows.
    if (!proc->Locate(QStringLiteral("CODPROCEDIMENTO"), codProcedimento)) return;
    try {
        proc->Delete();
    } catch (const EAbort&) {
        proc->CancelUpdates();
        return;
    }
    dmEST->AbreMercadoriaPorId(id);
    dmEST->cdsMercadoria->Edit();
}

void TformEstoqueMercadoria::btnFabClick()
{
    if (campo("CODCLASSIFICACAO").AsInteger() != TdmEST::TipoParametro(QStringLiteral("ES_FABRICACAO"))) {
        Dialogos::Mensagem(QStringLiteral("Configure na Guia \"Dados Adicionais\" o \"Tipo de Produto\" para fabricação!"));
        return;
    }
    dmEST->cdsMercComp->Tag = 1;   // the production window is opened from the register
    // AbreFabricacao is a hook that may be unset, in which case the button does nothing. The Tag
    // goes back to 0 whether the window opened or not.
    if (temDireito(QStringLiteral("Fabricar")) && AbreFabricacao) AbreFabricacao(this);
    dmEST->cdsMercComp->Tag = 0;
}

// Opens the balances by grade in one of two ways: with ES_TIPOLAN_GRADE 1 the rows are edited in
// the generic grid and stored from here, otherwise the colour and size window is opened for
// viewing.
void TformEstoqueMercadoria::btnGradeClick()
{
    if (!temDireito(QStringLiteral("Grade")) || idAtual() <= 0) return;
    const int id = idAtual();
    if (PegaParametro(QStringLiteral("ES_TIPOLAN_GRADE")).Igual(1)) {
        if (dmEST->cdsMercadoria->emEdicao()) {
            Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!"));
            return;
        }
        // The grade rows in the generic grid; what was changed there is checked against the lines.
        DataSet* grades = dmEST->cdsMercadoriaGrade;
        // Marks the grade set during this use of the grid; it is cleared at the end. This window
        // is disabled meanwhile so that the product cannot change underneath.
        grades->Tag = -200;
        setEnabled(false);
        AbreCadGrid(QStringLiteral("Saldos por Grade"), grades);
        setEnabled(true);
        if (grades->ChangeCount() > 0) {
            Dialogos::Mensagem(QStringLiteral("Os saldos por Grade serão checados, devido às\rmodificações efetuadas!"));
            if (grades->emEdicao()) grades->Post();
            // The grade rows are stored through the product's set, which carries them as detail.
            // Then missing grades are completed, the balances recalculated, and the product read
            // again to show the result.
            dmEST->cdsMercadoria->ApplyUpdates(0);
            CompletaGradeMercadoria(id);
            dmEST->procReprocessaGrade(id);
            MostraMercadoria(id);
        }
        grades->Tag = 0;
        return;
    }
    // The colour and size window builds its size slots from the grade type, so it is not opened
    // without one.
    if (campo("CODTIPOGRADE").AsInteger() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Tipo de Grade não foi informado na Guia \"Dados Adicionais\"!"));
        return;
    }
    dmEST->cdsTipoGrade->Tag = 1;   // viewing: no new or changed balances from here
    TformEstoqueGrade janela(this);
    Dialogos::Modal(janela);
    dmEST->cdsTipoGrade->Tag = 0;
}

// Where grades are not in use, gives a product without grade rows one row of the configured single
// grade with balance 0. It does nothing if that grade is not configured or does not exist, or if
// the product already has a row, so it can run at every save.
void TformEstoqueMercadoria::GradeUnica()
{
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado()) return;
    const int unica = TdmEST::TipoParametro(QStringLiteral("GE_GRADE_UNICA"));
    if (unica <= 0 || !dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_GRADE WHERE CODGRADE = ?"), {unica}).next()) return;
    DataSet* grades = dmEST->cdsMercadoriaGrade;
    if (!grades->Active()) grades->Open();
    if (!grades->IsEmpty()) return;
    grades->Append();
    grades->FieldByName(QStringLiteral("CODGRADE")).SetValue(unica);
    grades->FieldByName(QStringLiteral("SALDO")).SetValue(0);
    grades->Post();
}

void TformEstoqueMercadoria::btnAcertoClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    // The adjustment ends by reloading the product, so an open edit has to be finished first.
    if (dmEST->cdsMercadoria->emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!"));
        return;
    }
    // Identifies who is answerable for the adjustment; without a positive id nothing is opened.
    const int ajustador = IdentificaAjustador(Formulario);
    if (ajustador <= 0) return;
    bool saldo = true;
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado()) {
        const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("*2*Informe o tipo de Lançamento:"),
                                            QStringLiteral("Saldo"), QStringLiteral("*"), QStringLiteral("Saldo Grade"));
        // Button 1 is the total balance and button 3 the balance by grade. Closing the question
        // gives neither and ends the adjustment.
        if (tipo != 1 && tipo != 3) return;
        saldo = tipo == 1;
    }
    if (saldo) {
        TformEstoqueAcerto janela(this, id);
        Dialogos::Modal(janela);
        MostraMercadoria(id);
        return;
    }
    AcertoGrade(id, ajustador);
}

// Adjusts the balances by grade in three steps: note the balances now, let the user enter new ones
// in the grid or the grade window, then hand both to GravaAcertoGrade.
void TformEstoqueMercadoria::AcertoGrade(int id, int ajustador)
{
    // The rows are completed and recalculated first, so that the balances noted as "before" are
    // the correct ones.
    CompletaGradeMercadoria(id);
    dmEST->procReprocessaGrade(id);
    MostraMercadoria(id);
    // The balances as they are now: the work list of the adjustment.
    QMap<int, QPair<double, double>> grades;
    // For each grade the first number is the balance now and the second the new one, which starts
    // at 0. With 10 in stock and 7 typed, the pair is 10 and 7; a grade the user leaves out ends
    // at 0.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODGRADE, SALDO FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ?"), {id});
    while (q.next()) grades.insert(q.value(0).toInt(), {q.value(1).toDouble(), 0.0});
    if (campo("CODTIPOGRADE").AsInteger() <= 0) {
        Dialogos::Mensagem(QStringLiteral("Tipo de Grade não foi informado na Guia \"Dados Adicionais\"!"));
        return;
    }
    DataSet* linhas = dmEST->cdsMercadoriaGrade;
    // Tag 0 means that no new balances were entered. It becomes -100 when some were, set below for
    // the generic grid and by the grade window for its own entries, and only then is an adjustment
    // recorded.
    linhas->Tag = 0;
    setEnabled(false);
    if (PegaParametro(QStringLiteral("ES_TIPOLAN_GRADE")).Igual(1)) {
        // Typed in the generic grid: the balances are read from its rows, which are then dropped.
        AbreCadGrid(QStringLiteral("Acerto do Saldo por Grade"), linhas);
        if (linhas->emEdicao()) linhas->Post();
        if (linhas->ChangeCount() > 0) {
            linhas->Tag = -100;
            const int campoGrade = linhas->FieldByName(QStringLiteral("CODGRADE")).Index();
            const int campoSaldo = linhas->FieldByName(QStringLiteral("SALDO")).Index();
            for (int r = 0; r < linhas->RecordCount(); ++r) {
                const int grade = linhas->valorNaLinha(r, campoGrade).toInt();
                auto it = grades.find(grade);
                // A grade the product did not have until now enters with a balance of 0 before.
                if (it == grades.end()) it = grades.insert(grade, {0.0, 0.0});
                it->second = ValorNumerico(linhas->valorNaLinha(r, campoSaldo));
            }
            // The typed balances now live in the map, so the grid's own changes are discarded and
            // not stored a second time.
            linhas->CancelUpdates();
        }
    } else {
        dmEST->cdsTipoGrade->Tag = 2;   // the grade entry window takes new balances
        {
            TformEstoqueGrade janela(this);
            Dialogos::Modal(janela);
        }
        dmEST->cdsTipoGrade->Tag = 0;
        if (linhas->Tag == -100) {
            // The balances typed there (it stores them): grades left empty come to 0.
            QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT CODGRADE, SALDO FROM EST_MERCADORIAGRADE WHERE ID_MERCADORIA = ?"),
                                         {id});
            while (n.next()) {
                auto it = grades.find(n.value(0).toInt());
                // A grade that got its row only in that window is added here with 0 before. The
                // map's first numbers are left as they were read at the start.
                if (it == grades.end()) it = grades.insert(n.value(0).toInt(), {0.0, 0.0});
                it->second = n.value(1).toDouble();
            }
        }
    }
    setEnabled(true);
    if (linhas->Tag == -100) {
        GravaAcertoGrade(id, grades, ajustador);
        AtualizaBuscaMercadoria();
    }
    // Cleared before the product is shown again, so the next adjustment does not take -100 for a
    // new entry.
    dmEST->cdsMercadoriaGrade->Tag = 0;
    MostraMercadoria(id);
}

// Puts the product in the label batch with the given quantity. A quantity of zero or less does
// nothing.
void TformEstoqueMercadoria::SalvaEtiqueta(int quantidade)
{
    if (quantidade <= 0) return;
    const int id = idAtual();
    DataSet* etq = dmEST->cdsEtiqueta;
    etq->Close();
    etq->Open();
    // The register labels the product without grade: a row of one of its grades is left alone.
    if (etq->Locate(QStringList{QStringLiteral("ID_MERCADORIA"), QStringLiteral("CODGRADE")}, QVariantList{id, 1})) {
        etq->Edit();
    } else {
        etq->Append();
        etq->FieldByName(QStringLiteral("ID_MERCADORIA")).SetValue(id);
    }
    // The quantity replaces the one already in the batch and is not added to it.
    etq->FieldByName(QStringLiteral("QUANTIDADE")).SetValue(quantidade);
    etq->FieldByName(QStringLiteral("CODGRADE")).SetValue(1);
    etq->Post();
    etq->Close();
    Dialogos::Mensagem(QStringLiteral("Incluída com sucesso!"));
}

// Escape and the closing calls of this window arrive here. During an edit they are refused, so the
// work is not lost without a decision to save or cancel.
void TformEstoqueMercadoria::reject()
{
    if (dmEST->cdsMercadoria->emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!"));
        return;
    }
    QDialog::reject();
}

void TformEstoqueMercadoria::closeEvent(QCloseEvent* e)
{
    if (dmEST->cdsMercadoria->emEdicao()) {
        Dialogos::Mensagem(QStringLiteral("Registro está em modo de Edição!"));
        e->ignore();
        return;
    }
    dmEST->cdsMercadoria->Close();
    // Opened once with an empty condition and closed again, so that the shared set does not keep
    // the condition of the product last shown.
    dmEST->AbreMercadoria(QString());
    dmEST->cdsMercadoria->Close();
    // Changes to listed products were only noted while the window was open; the search list is
    // read again once, here.
    if (m_atualizaBusca) AtualizaBuscaMercadoria();
    QDialog::closeEvent(e);
}

// Handles the window's shortcuts and returns true when a key was used up. It is called for keys on
// their way to a control and for those that reach the window, so its order of tests decides which
// meaning wins.
bool TformEstoqueMercadoria::teclaPropria(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        Dialogos::Mensagem(QStringLiteral("A Consulta de Mercadorias (F6) já se encontra aberta\rna janela anterior!"));
        return true;
    }
    // Ctrl+P: the rights of this window's buttons, for those who may set profiles.
    if (TeclaPerfilBotoes(*e, Formulario, this)) return true;
    // F10 in a look-up box opens its register; the lists are read again afterwards.
    if (e->key() == Qt::Key_F10 && edtFornecedor->hasFocus()) {
        ExecutaAcao([this] { sbCadFornecedorClick(); });
        return true;
    }
    if (e->key() == Qt::Key_F10) {
        const struct {
            QWidget* caixa;
            const char* acao;
        } registros[] = {{dblGrupo, "actCadGrupoExecute"},     {dblSubGrupo, "actCadSubGrupoExecute"},
                         {dblUnidade, "actCadUnidadeExecute"}, {dblAliquota, "actCadAliquotaExecute"},
                         {dblCST, "actCadCSTExecute"}};
        for (const auto& r : registros) {
            if (!r.caixa->hasFocus()) continue;
            ExecutaAcao([&] { CadastrosEstoque::Abre(QLatin1String(r.acao)); });
            // The register may have added, renamed or removed entries, so all lists are read again
            // and not just the one in focus.
            carregaListas();
            return true;
        }
    }
    // Delete and Backspace empty a look-up box's field.
    if ((e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) && dmEST->cdsMercadoria->emEdicao()) {
        for (DBComboBox* caixa : {dblGrupo, dblSubGrupo, dblUnidade, dblFabricante, dblAliquota, dblCST, dblClas}) {
            if (!caixa->hasFocus()) continue;
            // Index 0 is the empty entry that carregaLista puts first.
            caixa->setCurrentIndex(0);
            return true;
        }
    }
    // The letters work as shortcuts only while no cell and no row is being edited. Otherwise the
    // letter I, A or E could not be typed into a code.
    if (dbgCodigo->hasFocus() && e->modifiers() == Qt::NoModifier && !dbgCodigo->editandoCelula() &&
        !dmEST->cdsCodigo->emEdicao() && AtalhoBotoesGrade(e->key(), btnIncluiCodigo, btnAlteraCodigo, btnExcluiCodigo))
        return true;
    if (dbgPreco->hasFocus() && e->modifiers() == Qt::NoModifier && !dbgPreco->editandoCelula() &&
        !dmEST->cdsPreco->emEdicao() && AtalhoBotoesGrade(e->key(), btnIncluiPreco, btnAlteraPreco, btnExcluiPreco))
        return true;
    if (e->key() == Qt::Key_Escape) {
        // Escape first gives up a row being typed in one of the detail sets, one per key press.
        // Only when none is in edit does the key go on to its usual effect of closing the window.
        for (DataSet* ds : {dmEST->cdsMercLocalizacao, dmEST->cdsPreco, dmEST->cdsCodigo}) {
            if (ds->emEdicao()) {
                ds->Cancel();
                return true;
            }
        }
    }
    return false;
}

// Sees a key before the control it is meant for, so the shortcuts also work while a grid or an
// edit box has the focus.
bool TformEstoqueMercadoria::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && teclaPropria(static_cast<QKeyEvent*>(e))) return true;
    return TformPadraoCad::eventFilter(alvo, e);
}

void TformEstoqueMercadoria::keyPressEvent(QKeyEvent* e)
{
    if (teclaPropria(e)) return;
    TformPadraoCad::keyPressEvent(e);
}

// --- the code grid ------------------------------------------------------------------------------

QWidget* TformEstoqueMercadoria::caixaGrade(DBGrid* grade, const QString& nome, const QString& linha, QPushButton*& inclui,
                                            QPushButton*& altera, QPushButton*& exclui)
{
    // Puts a grid and its three buttons into one box. The buttons are returned through the
    // reference parameters and named after the action and nome, as in btnIncluiCodigo; the caller
    // connects them.
    auto* caixa = new QWidget;
    auto* l = new QVBoxLayout(caixa);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grade);
    auto* b = new QHBoxLayout;
    auto botaoGrade = [&](const QString& acao, const QString& texto, const QString& verbo) {
        auto* bt = new QPushButton(texto, caixa);
        bt->setObjectName(QStringLiteral("btn") + acao + nome);
        bt->setToolTip(verbo + QLatin1Char(' ') + linha + QStringLiteral(" - Atalho: \"") + texto + QLatin1Char('"'));
        bt->setAutoDefault(false);
        // The buttons take no focus, so the grid keeps it when one is clicked.
        bt->setFocusPolicy(Qt::NoFocus);
        b->addWidget(bt);
        return bt;
    };
    inclui = botaoGrade(QStringLiteral("Inclui"), QStringLiteral("I"), QStringLiteral("Inserir"));
    altera = botaoGrade(QStringLiteral("Altera"), QStringLiteral("A"), QStringLiteral("Alterar"));
    exclui = botaoGrade(QStringLiteral("Exclui"), QStringLiteral("E"), QStringLiteral("Excluir"));
    b->addStretch();
    l->addLayout(b);
    return caixa;
}

// Starts a new row and opens its first cell for typing. It works only while the product itself is
// in edit, because the rows are stored with it.
void TformEstoqueMercadoria::incluiLinha(DBGrid* grade, const QString& coluna)
{
    DataSet* ds = grade->dataSet();
    if (!dmEST->cdsMercadoria->emEdicao()) return;
    // A row still being typed is posted before the new one, and its own checks may stop the
    // inclusion here.
    if (ds->emEdicao()) ds->Post();
    ds->Append();
    // The cell is opened only if the append was accepted and the set is really in the insert
    // state.
    if (ds->emEdicao()) grade->editaColuna(coluna);
}

void TformEstoqueMercadoria::alteraLinha(DBGrid* grade, const QString& coluna)
{
    DataSet* ds = grade->dataSet();
    if (!dmEST->cdsMercadoria->emEdicao() || ds->IsEmpty()) return;
    // A row already in edit is kept as it is, so pressing the button again only returns to the
    // cell.
    if (!ds->emEdicao()) ds->Edit();
    grade->editaColuna(coluna);
}

void TformEstoqueMercadoria::excluiLinha(DBGrid* grade)
{
    DataSet* ds = grade->dataSet();
    if (!dmEST->cdsMercadoria->emEdicao() || ds->IsEmpty()) return;
    // Removes the row from the set in memory; it leaves the database when the product is saved,
    // and cancelling the product's changes comes before that.
    if (Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) ds->Delete();
}

void TformEstoqueMercadoria::btnIncluiCodigoClick() { incluiLinha(dbgCodigo, QStringLiteral("TIPOCODIGO")); }
void TformEstoqueMercadoria::btnAlteraCodigoClick() { alteraLinha(dbgCodigo, QStringLiteral("TIPOCODIGO")); }
void TformEstoqueMercadoria::btnExcluiCodigoClick() { excluiLinha(dbgCodigo); }

// The price rows are named by their payment condition (ES_TIPO_PRC_PROMO 1) or by their price type.
QString TformEstoqueMercadoria::colunaTipoPreco() const
{
    return PegaParametro(QStringLiteral("ES_TIPO_PRC_PROMO")).Inteiro() == 1 ? QStringLiteral("TIPO") : QStringLiteral("TIPOPRECO");
}

// --- supplier and pharmacy data ------------------------------------------------------------------

void TformEstoqueMercadoria::mostraFornecedor()
{
    DataSet* m = dmEST->cdsMercadoria;
    const qint64 id = m->Active() && !m->IsEmpty() ? campo("ID_CLIFOR").AsInteger() : 0;
    QString nome;
    if (id > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
        if (q.next()) nome = q.value(0).toString();
    }
    // setText also clears the modified flag, so a name shown by code is not taken for typed text
    // by edtFornecedorExit.
    edtFornecedor->setText(nome);
}

// Turns a typed name into the supplier's key. Nothing happens if the text was not typed by the
// user or the product is not in edit.
void TformEstoqueMercadoria::edtFornecedorExit()
{
    if (!edtFornecedor->isModified() || !dmEST->cdsMercadoria->emEdicao()) return;
    // Cleared before the search. If the search opens a window the box loses the focus and raises
    // editingFinished again, and that second call then ends at the test above.
    edtFornecedor->setModified(false);
    const QString nome = edtFornecedor->text().trimmed();
    if (nome.isEmpty()) {
        // An emptied box removes the supplier: the field becomes NULL, not 0.
        campo("ID_CLIFOR").Clear();
        return;
    }
    const int id = ServicosCliFor::Acha(nome, QStringLiteral("F"));
    if (id <= 0) {
        // Not found or not chosen: the name stays to be corrected.
        edtFornecedor->setModified(true);
        edtFornecedor->setFocus();
        return;
    }
    campo("ID_CLIFOR").SetValue(id);
    // Replaces what was typed, perhaps only part of a name, by the registered name.
    mostraFornecedor();
}

void TformEstoqueMercadoria::sbCadFornecedorClick()
{
    DataSet* m = dmEST->cdsMercadoria;
    if (!m->emEdicao()) return;
    // The search window writes the chosen key straight into the field of the product set.
    ServicosCliFor::Escolhe(this, 2, QStringLiteral("Buscar Clientes"), *m, QStringLiteral("ID_CLIFOR"));
    mostraFornecedor();
}

// Gives a pharmacy's product its row of pharmacy data when it has none, so that the boxes have
// something to edit. An existing row is left alone, so it may be called at each start of an edit.
void TformEstoqueMercadoria::iniciaFarmacia()
{
    DataSet* farma = dmEST->cdsMercadoriaFarma;
    if (!m_farmacia || !farma->Active() || !farma->IsEmpty()) return;
    farma->Append();
}

// Finds a component by the beginning of its description and fills in its code. It runs only when
// no code was entered, because the code takes precedence.
void TformEstoqueMercadoria::edtDescricaoComponenteExit()
{
    const QString texto = edtDescricaoComponente->text().trimmed();
    if (texto.isEmpty() || !edtCodigoComponente->text().trimmed().isEmpty()) return;
    // When the product is a manufactured one and the parameter asks for it, the search is limited
    // to raw materials.
    const bool soMateriaPrima = campo("CODCLASSIFICACAO").AsInteger() == TdmEST::TipoParametro(QStringLiteral("ES_FABRICACAO")) &&
                                PegaParametro(QStringLiteral("ES_SO_MATPRIMA")).Ligado();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MERCADORIA FROM EST_MERCADORIA WHERE DESCRICAO STARTING WITH ? "
                                                "AND (ATIVO IS NULL OR ATIVO = 1) AND (STATUS IS NULL OR STATUS <> 'E')") +
                                     (soMateriaPrima ? QStringLiteral(" AND CODCLASSIFICACAO = 4") : QString()) +
                                     QStringLiteral(" ORDER BY DESCRICAO"),
                                 {texto.toUpper()});
    if (!q.next()) {
        Dialogos::Mensagem(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigoComponente->setFocus();
        return;
    }
    // The first match in alphabetical order is kept as the answer for when AchaMercadoria does not
    // report a chosen one.
    const int primeiro = q.value(0).toInt();
    const int achou = AchaMercadoria(texto.toUpper(), QStringLiteral("D"), soMateriaPrima);
    if (achou < 0) {
        edtDescricaoComponente->setFocus();
        return;
    }
    // On 1 the chosen id is in the Tag of cdsCodigoPadrao. A negative result has already sent the
    // user back to the description.
    const int id = achou == 1 ? dmEST->cdsCodigoPadrao->Tag : primeiro;
    if (!CarregaMercadoria(id, QStringLiteral("L"), nullptr, nullptr)) return;
    // Kept for the Salvar button, which then uses this id without reading the code box. The
    // setText calls below do not reset it, as only typing does.
    m_componenteAchado = id;
    edtDescricaoComponente->setText(dmEST->cdsSelMerc2->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    if (PegaParametro(QStringLiteral("ES_CODIGO_PREFERIDO")).Igual(2)) {
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT CODIGO_PADRAO FROM VW_MERCADORIA_CODIGO_PADRAO WHERE CODIGO = ?"), {id});
        edtCodigoComponente->setText(c.next() ? c.value(0).toString() : QString());
    } else {
        // Without preferred standard codes the id itself is shown, padded to five digits: 42
        // appears as 00042.
        edtCodigoComponente->setText(QStringLiteral("%1").arg(id, 5, 10, QLatin1Char('0')));
    }
    edtQuantidadeComponente->setFocus();
}
