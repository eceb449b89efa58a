/*
 * Runs a product search over the shared dataset dmEST->cdsBuscaMerc. Criterios gathers the
 * controls, MontaSQLBuscaMercadoria turns them into a statement with bound values, and abreLista
 * opens it or goes back to the previous search when the database refuses it. Moving the list's
 * current row reloads the detail grids and the stock warning in AtualizaDetalhes. Concluding
 * leaves the chosen product in CodigoEscolhido and in members of dmEST for the caller. The
 * constructor saves the dataset's statement and AfterOpen and the destructor puts both back, so
 * dmEST must outlive the window.
 */
#include "stock/formEstoqueBusca.h"

#include "framework/Busca.h"
#include "stock/IndiceDescricoesMercadoria.h"
#include "stock/RegrasPreco.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueAcerto.h"
#include "stock/formEstoqueMovimento.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "framework/Parametros.h"
#include "framework/ServicosVenda.h"
#include "framework/Sessao.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Abort.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"
#include "stock/formEstoqueMercadoria.h"
#include "stock/formMercadoriaFotos.h"
#include "framework/Grade.h"
#include "framework/MenuPrincipal.h"
#include "platform/ui/Componentes.h"
#include "framework/formPrincipal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// The form name that the rights calls look buttons up by; the literals in btnAcertoClick and
// MovimentoMercadoriaClick repeat it and must stay equal to it.
const QString Formulario = QStringLiteral("formEstoqueBusca");
// The roles start after Qt::UserRole because QComboBox::addItem keeps its own user data there.
constexpr int PapelCampo = Qt::UserRole + 1;   // the list field of an item
constexpr int PapelTipo = Qt::UserRole + 2;    // the code type of an item

const QString CabecalhoCampos = QStringLiteral("Campos de Mercadoria");
const QString CabecalhoTipos = QStringLiteral("Tipos de Código");
// Criterios recognises this item by its text, while it tells the two headings by their position in
// the list.
const QString TodosCodigos = QStringLiteral("TODOS OS CÓDIGOS");

// The titles of the list's fields (the search-field list shows them in capitals); the columns
// shown are those of `colunasVisiveis`.
const std::map<QString, QString>& rotulos()
{
    // Built once, on the first call. The titles are more than decoration: montaCamposBusca puts
    // them in capitals into the search-field list, and edtTextoEnter and the typing handler look
    // for "DESCRIÇÃO" and "CÓDIGO" there. Changing the title of DESCRICAO or CODIGO means changing
    // those texts too.
    static const std::map<QString, QString> r = {
        {QStringLiteral("CODIGO"), QStringLiteral("Código")},
        {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("Codigo Padrão")},
        {QStringLiteral("PREFIXO"), QStringLiteral("Prefixo")},
        {QStringLiteral("SUFIXO"), QStringLiteral("Sufixo")},
        {QStringLiteral("TAMANHO"), QStringLiteral("Tamanho do Código")},
        {QStringLiteral("TIPO_CODIGO"), QStringLiteral("Tipo de Código")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
        {QStringLiteral("SALDO"), QStringLiteral("Saldo")},
        {QStringLiteral("SALDOGRADE"), QStringLiteral("Sld.Grade")},
        {QStringLiteral("MAXCONSIGNACAO"), QStringLiteral("Máx.Consig.")},
        {QStringLiteral("CODALIQUOTA"), QStringLiteral("Cód.Alíquota")},
        {QStringLiteral("PRECOF6"), QStringLiteral("Preço à Vista")},
        {QStringLiteral("PRECOF62"), QStringLiteral("Preço")},
        {QStringLiteral("PRECOVENDA"), QStringLiteral("Preço de Venda")},
        {QStringLiteral("LOCALIZACAO"), QStringLiteral("Localização")},
        {QStringLiteral("APLICACAO"), QStringLiteral("Aplicação")},
        {QStringLiteral("FORNECEDOR"), QStringLiteral("Fornecedor")},
        {QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante")},
        {QStringLiteral("GRUPO"), QStringLiteral("Grupo")},
        {QStringLiteral("SUBGRUPO"), QStringLiteral("Subgrupo")},
        {QStringLiteral("IPI"), QStringLiteral("IPI")},
        {QStringLiteral("PRECOCUSTO"), QStringLiteral("Preço de Custo")},
        {QStringLiteral("DTREMARCACAOVENDA"), QStringLiteral("Dt.Remarcação Venda")},
        {QStringLiteral("DTREMARCACAOCUSTO"), QStringLiteral("Dt.Remarcação Custo")},
        {QStringLiteral("UNIDADE"), QStringLiteral("Unidade")},
        {QStringLiteral("PRECOCOMPRA"), QStringLiteral("Preço de Compra")},
        {QStringLiteral("PRECOMEDIO"), QStringLiteral("Preço Médio")},
        {QStringLiteral("PRECOINVENTARIO"), QStringLiteral("Preço de Inventário")},
        {QStringLiteral("ESTOQUEMIN"), QStringLiteral("Estoque Mínimo")},
        {QStringLiteral("ESTOQUEMAX"), QStringLiteral("Estoque Máximo")},
        {QStringLiteral("PRINCIPIO"), QStringLiteral("Princípio Ativo")},
        {QStringLiteral("APRESENTACAO"), QStringLiteral("Apresentação")},
        {QStringLiteral("GENERICO"), QStringLiteral("Genérico")},
        {QStringLiteral("TIPOPRECO"), QStringLiteral("Tipo de Preço")},
        {QStringLiteral("TIPOLISTA"), QStringLiteral("Tipo de Lista")},
        {QStringLiteral("TIPOPRODUTO"), QStringLiteral("Tipo de Produto")},
        {QStringLiteral("ATIVO"), QStringLiteral("Ativo")},
        {QStringLiteral("INVENTARIO"), QStringLiteral("Inventário")},
        {QStringLiteral("CLASSIFICACAO"), QStringLiteral("Classificação")},
        {QStringLiteral("ALIQUOTA"), QStringLiteral("Alíquota")},
        {QStringLiteral("NOMEALIQUOTA"), QStringLiteral("Nome da Alíquota")},
        {QStringLiteral("ABREVIACAOALIQ"), QStringLiteral("Alíq.")},
        {QStringLiteral("CODCST"), QStringLiteral("CST")},
        {QStringLiteral("CODCLASSIFICACAOMER"), QStringLiteral("Cód.Classificação")},
        {QStringLiteral("DT_INC_ALT"), QStringLiteral("Dt.Inclusão/Alt.")},
        {QStringLiteral("CODIPI"), QStringLiteral("Cód.IPI")},
        {QStringLiteral("CODPIS"), QStringLiteral("Cód.PIS")},
        {QStringLiteral("CODCOFINS"), QStringLiteral("Cód.COFINS")},
        {QStringLiteral("BASEPIS"), QStringLiteral("Base PIS")},
        {QStringLiteral("PERCPIS"), QStringLiteral("% PIS")},
        {QStringLiteral("BASEPIS_ST"), QStringLiteral("Base PIS ST")},
        {QStringLiteral("PERCPIS_ST"), QStringLiteral("% PIS ST")},
        {QStringLiteral("BASECOFINS"), QStringLiteral("Base COFINS")},
        {QStringLiteral("PERCCOFINS"), QStringLiteral("% COFINS")},
        {QStringLiteral("BASECOFINS_ST"), QStringLiteral("Base COFINS ST")},
        {QStringLiteral("PERCCOFINS_ST"), QStringLiteral("% COFINS ST")},
        {QStringLiteral("FLAGTRANS"), QStringLiteral("Transferido")},
        {QStringLiteral("CODGRUPO"), QStringLiteral("Cód.Grupo")},
        {QStringLiteral("CODSUBGRUPO"), QStringLiteral("Cód.Subgrupo")},
    };
    return r;
}

// Only membership counts: rotulaLista asks whether a field is in here, so the order of the names
// does not order the columns. MAXCONSIGNACAO and SALDOGRADE also depend on the line of business
// and on a parameter.
const QStringList& colunasVisiveis()
{
    static const QStringList c = {QStringLiteral("CODIGO"), QStringLiteral("CODIGO_PADRAO"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("SALDO"), QStringLiteral("SALDOGRADE"), QStringLiteral("MAXCONSIGNACAO"),
                                  QStringLiteral("PRECOF62"), QStringLiteral("ABREVIACAOALIQ"), QStringLiteral("CODCST")};
    return c;
}

// Active is tested first so that a closed dataset is not asked whether it is empty. The pointer
// itself must not be null.
bool temLinhas(DataSet* ds) { return ds->Active() && !ds->IsEmpty(); }

// Rows of the list: odd records on light grey, inactive products in dark grey, the selected active
// product in bold (unless ES_CODMERC_MAIOR).
class PinturaLista : public QStyledItemDelegate {
public:
    // The grid is also the QObject parent: a view does not own its delegate, so this is what
    // deletes it, and m_grid stays valid as long as the delegate lives.
    PinturaLista(DBGrid* grid, bool negrito) : QStyledItemDelegate(grid), m_grid(grid), m_negrito(negrito) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // The base class fills the option from the model, so it must run first; otherwise it would
        // overwrite the colours and font set below.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        DataSet* ds = m_grid->dataSet();
        // A repaint may come while the list is closed or for a row not read yet; such a cell keeps
        // the default look.
        if (!ds || !ds->Active() || indice.row() >= ds->linhasLidas()) return;
        Campo* ativo = ds->FindField(QStringLiteral("ATIVO"));
        // The value is taken from the row being painted. FieldByName would give the current
        // record's value and paint every row like the selected one.
        const QVariant v = ativo ? ds->valorNaLinha(indice.row(), ativo->Index()) : QVariant();
        // A missing field or a null counts as active; a stored value other than 1 makes the
        // product inactive.
        const bool estaAtivo = v.isNull() || !v.isValid() || v.toInt() == 1;
        // A selected row keeps the highlight colours of the style, so it returns before the text
        // and background are changed. Bold is set to false explicitly for an inactive product or
        // when the parameter turns it off.
        if (opcao->state & QStyle::State_Selected) {
            opcao->font.setBold(m_negrito && estaAtivo);
            return;
        }
        opcao->palette.setColor(QPalette::Text, estaAtivo ? QColor(Qt::black) : QColor(Qt::darkGray));
        // Rows count from 0, so rows 0, 2 and 4 are the first, third and fifth records.
        if (indice.row() % 2 == 0) opcao->backgroundBrush = QColor(245, 245, 243);
    }

private:
    DBGrid* m_grid;
    bool m_negrito;
};

// The "*" of a promotional price, in red beside the price.
class PinturaPromocao : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& indice) const override
    {
        // Both colours are needed: a selected cell is drawn with HighlightedText, and with Text
        // alone the mark would lose its red on the current row.
        QStyledItemDelegate::initStyleOption(opcao, indice);
        opcao->palette.setColor(QPalette::Text, Qt::red);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::red);
    }
};

} // namespace

// Creates the widgets, then the signals, then the layout, and opens the list last. dmSYS and dmEST
// must already exist. What has to be renewed on each showing, such as the search-field list, the
// rights and the tab visibility, is left to FormShow.
TformEstoqueBusca::TformEstoqueBusca(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueBusca"));
    setWindowTitle(QStringLiteral("Buscar Mercadorias - Ativas"));
    DataSet* lista = dmEST->cdsBuscaMerc;
    // Taken before anything touches the shared list, so the destructor can give it back as it was
    // found.
    m_sqlOriginal = lista->guarda();
    // Titles and columns of the list on every opening (each search opens it anew).
    m_afterOpenOriginal = lista->AfterOpen;
    // The earlier handler still runs, and runs first, so the titles set here prevail. The lambda
    // captures this, which is why the destructor must take it off the shared dataset.
    lista->AfterOpen = [this](DataSet& ds) {
        if (m_afterOpenOriginal) m_afterOpenOriginal(ds);
        rotulaLista(ds);
    };

    cbCamposBusca = new QComboBox(this);
    cbOpcoesBusca = new QComboBox(this);
    // These texts are also values: Criterios passes the current one on as the mode, and FormShow
    // looks for the one saved in ES_CRITERIO_BUSCA among them.
    cbOpcoesBusca->addItems({QStringLiteral("COMECE COM"), QStringLiteral("CONTENHA"), QStringLiteral("IGUAL"),
                             QStringLiteral("QUALQUER TERMO"), QStringLiteral("TODOS OS TERMOS")});
    edtTexto = new QLineEdit(this);
    cbCamposBusca->setObjectName(QStringLiteral("cbCamposBusca"));
    cbOpcoesBusca->setObjectName(QStringLiteral("cbOpcoesBusca"));
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    rbAtivas = new QRadioButton(QStringLiteral("Ativas"), this);
    rbInativas = new QRadioButton(QStringLiteral("Inativas"), this);
    rbTodas = new QRadioButton(QStringLiteral("Todas"), this);
    // Checked before the toggled signals are connected further down, so nothing reacts yet.
    rbAtivas->setChecked(true);
    auto linha = [this] {
        auto* e = new QLineEdit(this);
        // textEdited is sent for typing but not for setText, so writing the capitals back does not
        // call this again.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) { e->setText(MaiusculaTexto(t)); });
        return e;
    };
    edtCodigo = linha();
    edtProduto = linha();
    edtReferencia = linha();
    edtFornecedor = linha();
    edtGrupo = linha();
    edtSubgrupo = linha();
    edtDtCadastro = new QLineEdit(this);
    edtDtCadastro->setInputMask(QStringLiteral("99/99/9999;_"));
    cbCampoFiltro = new QComboBox(this);
    cbCampoFiltro->addItems({QStringLiteral("APLICACAO"), QStringLiteral("FABRICANTE"), QStringLiteral("FORNECEDOR")});
    edtFiltro = linha();
    dbgBusca = new DBGrid(this);
    dbgBusca->setObjectName(QStringLiteral("dbgBusca"));
    dbgBusca->setDataSet(lista);
    // The description tells one product from the next: it is shown whole, as are the bar codes.
    dbgBusca->defineLargura(QStringLiteral("DESCRICAO"), 320);
    dbgBusca->setItemDelegate(new PinturaLista(dbgBusca, !PegaParametro(QStringLiteral("ES_CODMERC_MAIOR")).Ligado()));
    connect(dbgBusca, &DBGrid::tituloClicado, this, [this](int coluna) {
        ExecutaAcao([this, coluna] { OrdenaGrid(dbgBusca, coluna, *dmEST->cdsBuscaMerc, ColunasBuscaMercadoria()); });
    });
    // The product comes in through :CODIGO, which AtualizaDetalhes sets before each opening.
    cdsBuscaCodMercadoria = new DataSet(dmSYS->SQLConn,
                                        QStringLiteral("SELECT T.NOME, C.PREFIXO, C.CODIGO, C.SUFIXO FROM EST_CODIGOMERCADORIA C "
                                                       "LEFT JOIN EST_TIPOCODIGOMERCADORIA T ON T.CODTIPOCODIGOMERCADORIA = "
                                                       "C.CODTIPOCODIGOMERCADORIA WHERE C.ID_MERCADORIA = :CODIGO "
                                                       "ORDER BY C.TAMANHO, C.CODIGO"),
                                        this);
    cdsBuscaCodMercadoria->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Tipo de Código"));
    cdsBuscaCodMercadoria->adicionaCampo(QStringLiteral("PREFIXO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Prefixo"));
    cdsBuscaCodMercadoria->adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Código"));
    cdsBuscaCodMercadoria->adicionaCampo(QStringLiteral("SUFIXO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Sufixo"));
    dbgCodigos = new DBGrid(this);
    dbgCodigos->setObjectName(QStringLiteral("dbgCodigos"));
    dbgCodigos->setDataSet(cdsBuscaCodMercadoria);
    dbgCodigos->defineLargura(QStringLiteral("CODIGO"), 130);
    cdsCondicaoPagamento = new DataSet(dmSYS->SQLConn,
                                       QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME, PARCELAS, TAXA, TIPO, INTERVALO, ENTRADA "
                                                      "FROM GER_CONDICAOPAGAMENTO WHERE TIPO IN ('V', 'A') AND ATIVO = 'S' ORDER BY NOME"),
                                       this);
    cdsCondicaoPagamento->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Condição"));
    {
        // PRECO, PROMOCAO and PARCELAMENTO are not columns of the query; OnCalcFields below fills
        // them for each condition.
        Campo& preco = cdsCondicaoPagamento->adicionaCalculado(QStringLiteral("PRECO"), TipoCampo::Moeda, 0, 2);
        preco.setDisplayLabel(QStringLiteral("Preço"));
        preco.setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    cdsCondicaoPagamento->adicionaCalculado(QStringLiteral("PROMOCAO"), TipoCampo::Texto, 1).setDisplayLabel(QStringLiteral("Promoção"));
    cdsCondicaoPagamento->adicionaCalculado(QStringLiteral("PARCELAMENTO"), TipoCampo::Texto, 40)
        .setDisplayLabel(QStringLiteral("Parcelamento"));
    // Prices a condition for the list's current product, from its sale price, the lowest price
    // stored for that condition, the rate and the number of instalments. The result depends on
    // another dataset, so the conditions must be reopened whenever the product changes, as
    // AtualizaDetalhes does. With no product, or with a null sale price, the three fields are left
    // unset.
    cdsCondicaoPagamento->OnCalcFields = [this](DataSet& ds) {
        DataSet* l = dmEST->cdsBuscaMerc;
        if (!temLinhas(l) || l->FieldByName(QStringLiteral("PRECOVENDA")).IsNull()) return;
        const int condicao = int(ds.FieldByName(QStringLiteral("CODCONDICAOPAGAMENTO")).AsInteger());
        // A condition with no price of its own is not in m_menorPrecoCondicao, and value() then
        // gives the default amount.
        const PrecoCondicao p = PrecoNaCondicao(l->FieldByName(QStringLiteral("PRECOVENDA")).AsCurrency(),
                                                m_menorPrecoCondicao.value(condicao), ds.FieldByName(QStringLiteral("TAXA")).AsFloat(),
                                                int(ds.FieldByName(QStringLiteral("PARCELAS")).AsInteger()));
        ds.FieldByName(QStringLiteral("PRECO")).SetAsCurrency(p.preco);
        ds.FieldByName(QStringLiteral("PROMOCAO")).SetValue(p.promocao ? QStringLiteral("*") : QString());
        ds.FieldByName(QStringLiteral("PARCELAMENTO")).SetValue(p.parcelamento);
    };
    dbgCondicao = new DBGrid(this);
    dbgCondicao->setObjectName(QStringLiteral("dbgCondicao"));
    dbgCondicao->setDataSet(cdsCondicaoPagamento);
    // The order is relied on elsewhere: the red delegate below and the widths in AtualizaDetalhes
    // go by column number.
    dbgCondicao->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("PRECO"), QStringLiteral("PROMOCAO"),
                                          QStringLiteral("PARCELAMENTO")});
    // Column 2, counting from 0, is PROMOCAO in the order just defined.
    dbgCondicao->setItemDelegateForColumn(2, new PinturaPromocao(dbgCondicao));
    cdsPrecos = new DataSet(dmSYS->SQLConn,
                            QStringLiteral("SELECT TP.NOME, PM.PRECO FROM EST_PRECOMERCADORIA PM "
                                           "LEFT JOIN EST_TIPOPRECO TP ON TP.CODTIPOPRECO = PM.CODTIPOPRECO "
                                           "WHERE PM.ID_MERCADORIA = :ID ORDER BY TP.NOME"),
                            this);
    cdsPrecos->adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Tipo de Preço"));
    cdsPrecos->adicionaCampo(QStringLiteral("PRECO"), TipoCampo::Moeda).setDisplayLabel(QStringLiteral("Preço"));
    dbgOutrosPrecos = new DBGrid(this);
    dbgOutrosPrecos->setObjectName(QStringLiteral("dbgOutrosPrecos"));
    dbgLocalizacao = new DBGrid(this);
    dbgLocalizacao->setObjectName(QStringLiteral("dbgLocalizacao"));
    dbgLocalizacao->setDataSet(dmEST->cdsLocMerc);
    dbgGrade = new DBGrid(this);
    dbgGrade->setObjectName(QStringLiteral("dbgGrade"));
    // The lists only show: nothing is edited in their cells.
    for (DBGrid* g : {dbgBusca, dbgCodigos, dbgLocalizacao, dbgGrade, dbgCondicao, dbgOutrosPrecos})
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgGrade->setDataSet(dmEST->cdsMerGrade);
    // Typing a description moves the list to the first product that begins with it.
    connect(edtTexto, &QLineEdit::textEdited, this, [this](const QString& texto) {
        DataSet* l = dmEST->cdsBuscaMerc;
        // Only the position changes here; a new search waits for Enter or the filter button. An
        // empty text leaves the list where it is.
        if (texto.isEmpty() || !temLinhas(l) || cbCamposBusca->currentText() != QStringLiteral("DESCRIÇÃO")) return;
        l->Locate(QStringList{QStringLiteral("DESCRICAO")}, QVariantList{texto}, true, true);
    });
    lblMensagem = new QLabel(this);

    // The caption does double duty as tooltip and as the name rights are asked by: btnNovoClick,
    // for one, asks for "Incluir Mercadoria". Rewording a caption means rewording the matching
    // TemAcesso call.
    auto botao = [this](const QString& texto, auto acao) {
        auto* b = new QPushButton(texto, this);
        b->setToolTip(texto);
        b->setAutoDefault(false);   // Enter belongs to the text box and the list
        connect(b, &QPushButton::clicked, this, acao);
        return b;
    };
    sbFiltra = botao(QStringLiteral("Executar filtro"), [this] { actFiltrarExecute(); });
    sbConcluido = botao(QStringLiteral("Concluir busca"), [this] { actConluidoExecute(); });
    sbLimpaFiltro = botao(QStringLiteral("Cancela Filtro"), [this] { sbLimpaFiltroClick(); });
    btnNovo = botao(QStringLiteral("Incluir Mercadoria"), [this] { btnNovoClick(); });
    btnVisualizar2 = botao(QStringLiteral("Visualizar Mercadorias"), [this] { btnVisualizar2Click(); });
    btnAcerto = botao(QStringLiteral("Acerto de Estoque"), [this] { btnAcertoClick(); });
    // Changes only the face of the button, to give it a shortcut letter; the tooltip keeps the
    // full text.
    btnAcerto->setText(QStringLiteral("Acer&to"));
    btnAcerto->setObjectName(QStringLiteral("btnAcerto"));
    // Rights items of the popup's actions, set in the profile like the buttons.
    auto* btnAtv = botao(QStringLiteral("Ativar/Desativar Mercadoria"), [] {});
    btnAtv->setVisible(false);
    auto* btnMov = botao(QStringLiteral("Ver Movimentação da Mercadoria"), [] {});
    btnMov->setVisible(false);
    for (QPushButton* b : {btnNovo, btnVisualizar2, btnAtv, btnAcerto, btnMov}) SetTag(b, 1);
    for (QRadioButton* rb : {rbAtivas, rbInativas, rbTodas})
        connect(rb, &QRadioButton::toggled, this, [this, rb](bool marcado) {
            // Switching buttons sends toggled twice, once from the one that goes off. Ignoring
            // that one keeps it from setting its own situation. The list itself changes at the
            // next filter.
            if (!marcado) return;
            DefineSituacao(rb == rbAtivas     ? CriteriosBuscaMercadoria::Situacao::Ativas
                           : rb == rbInativas ? CriteriosBuscaMercadoria::Situacao::Inativas
                                              : CriteriosBuscaMercadoria::Situacao::Todas);
        });
    // The handler writes to the detail grids, tsDados and lblMensagem, so the list is opened only
    // at the end of the constructor, when these exist.
    connect(lista, &DataSet::rolou, this, [this] { AtualizaDetalhes(); });
    dbgBusca->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgBusca, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        DataSet* l = dmEST->cdsBuscaMerc;
        const bool linha = temLinhas(l);
        const bool ativo = linha && !l->FieldByName(QStringLiteral("ATIVO")).IsNull() && l->FieldByName(QStringLiteral("ATIVO")).AsInteger() == 1;
        QMenu menu(this);
        menu.addAction(ativo ? QStringLiteral("Desativar") : QStringLiteral("Ativar"), this, [this] { Ativar1Click(); })->setEnabled(linha);
        // Stays enabled with an empty list, unlike its neighbours, because it widens the search
        // and needs no current product.
        menu.addAction(QStringLiteral("Visualisar todas as classificações"), this, [this] { menuTodasClassificacoesClick(); });
        menu.addAction(QStringLiteral("Fotos Mercadorias"), this, [this] { FotosMercadoriasClick(); })->setEnabled(linha);
        menu.addAction(QStringLiteral("Movimento Mercadoria"), this, [this] { MovimentoMercadoriaClick(); })->setEnabled(linha);
        menu.exec(dbgBusca->viewport()->mapToGlobal(pos));
    });
    // Follows the button's state, so a double click opens nothing when the rights or an empty list
    // have disabled it.
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnVisualizar2->isEnabled()) btnVisualizar2Click();
    });

    auto* busca = new QHBoxLayout;
    busca->addWidget(cbCamposBusca);
    busca->addWidget(cbOpcoesBusca);
    busca->addWidget(edtTexto, 1);
    busca->addWidget(sbFiltra);
    busca->addWidget(sbLimpaFiltro);
    busca->addWidget(sbConcluido);
    auto* completa = new QFormLayout;
    completa->addRow(QStringLiteral("Código"), edtCodigo);
    completa->addRow(QStringLiteral("Produto"), edtProduto);
    completa->addRow(QStringLiteral("Referência"), edtReferencia);
    completa->addRow(QStringLiteral("Fornecedor"), edtFornecedor);
    completa->addRow(QStringLiteral("Grupo"), edtGrupo);
    completa->addRow(QStringLiteral("Subgrupo"), edtSubgrupo);
    completa->addRow(QStringLiteral("Dt.inclusão/alt."), edtDtCadastro);
    auto* situacao = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{rbAtivas, rbInativas, rbTodas, cbCampoFiltro, edtFiltro, btnNovo, btnVisualizar2, btnAcerto})
        situacao->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(busca);
    layout->addLayout(completa);
    layout->addLayout(situacao);
    layout->addWidget(dbgBusca, 1);
    tsDados = new QTabWidget(this);
    tsDados->setObjectName(QStringLiteral("tsDados"));
    // Pages are known by their number afterwards: 0 for conditions and codes, 1 for locations, 2
    // for the grade. arrumaDetalhes, AtualizaDetalhes and ES_TELA_BUSCA depend on the order of the
    // three calls below.
    auto pagina = [this](const QString& titulo, std::initializer_list<QWidget*> grades) {
        auto* p = new QWidget(tsDados);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        for (QWidget* g : grades) l->addWidget(g);
        tsDados->addTab(p, titulo);
    };
    pagina(QStringLiteral("  Condição/Códigos  "), {dbgCondicao, dbgOutrosPrecos, dbgCodigos});
    pagina(QStringLiteral("  Localização/Dados Gerais  "), {dbgLocalizacao});
    pagina(QStringLiteral("  Grade  "), {dbgGrade});
    tsDados->setMaximumHeight(160);
    layout->addWidget(tsDados);
    // Without the filter the line edit would take "+" as text, and keyPressEvent of the dialog
    // would not see it.
    edtTexto->installEventFilter(this);
    layout->addWidget(lblMensagem);

    // The window starts on every product (or on none with ES_VEREST_VAZIO).
    if (PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado()) {
        EsvaziaBuscaMercadoria();
    } else {
        // The old statement is closed and its parameters dropped along with its text, so that no
        // value of an earlier search stays bound.
        lista->Close();
        lista->setSQL(TdmEST::SQLBuscaMercadoria() + QStringLiteral(" ORDER BY DESCRICAO"));
        lista->limpaParametros();
    }
    if (!lista->Active()) lista->Open();
    resize(1000, 660);
}

// Gives the shared list back to the rest of the program in the state the constructor found it.
TformEstoqueBusca::~TformEstoqueBusca()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    // Goes before restaura, so that an opening from here on cannot call into a window that is
    // being destroyed.
    lista->AfterOpen = m_afterOpenOriginal;
    lista->restaura(m_sqlOriginal);
    if (PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado()) EsvaziaBuscaMercadoria();
    // The sale window's customer, whose record the windows opened from here may have replaced.
    if (m_clienteVenda > 0 && dmENS) AbreEnderecoCliFor(m_clienteVenda);
}

void TformEstoqueBusca::btnAcertoClick()
{
    DataSet* l = dmEST->cdsBuscaMerc;
    if (!l->Active() || l->IsEmpty()) return;
    AbreAcertoEstoque(this, int(l->FieldByName(QStringLiteral("CODIGO")).AsInteger()), QStringLiteral("formEstoqueBusca"), 99);
}

void TformEstoqueBusca::MovimentoMercadoriaClick()
{
    DataSet* l = dmEST->cdsBuscaMerc;
    if (!l->Active() || l->IsEmpty()) return;
    // A popup action has no button of its own on the form, so the right is asked under the caption
    // of the hidden button made in the constructor.
    if (!TemAcesso(nullptr, QStringLiteral("formEstoqueBusca"), QStringLiteral("BOTAO"), QStringLiteral("Ver Movimentação da Mercadoria")))
        return;
    TformEstoqueMovimento janela(this, int(l->FieldByName(QStringLiteral("CODIGO")).AsInteger()));
    // Whoever cannot open the product record from here does not get the prices in the movements
    // either. It must be set before the window is run.
    janela.MostraPreco = btnVisualizar2->isEnabled();
    Dialogos::Modal(janela);
}

// Runs FormShow on each show event, so what is set there has to stand being set again.
void TformEstoqueBusca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Resets the choice and the marks of the last showing, then fills the search fields, arranges the
// tabs, applies the rights and loads the details. The steps build on each other: the saved field
// can only be selected once the list of fields exists, and AtualizaDetalhes looks at the grids
// arrumaDetalhes has set up.
void TformEstoqueBusca::FormShow()
{
    // The descriptions a contained-text search looks in are read while the user types.
    IndiceDescricoesMercadoria::instancia().Prepara();
    TodasClassificacoes = false;
    // Remembered so the destructor can open this customer again; 0 means there is none to go back
    // to.
    m_clienteVenda = dmENS && dmENS->cdsEndClifor->Active() ? dmENS->cdsEndClifor->parametro(QStringLiteral("ID")).toInt() : 0;
    btnAcerto->setVisible(!PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado());
    dmEST->cdsMercadoria->Tag = 0;
    CodigoEscolhido = 0;
    // Marks where the product ids stand now. If PegaCodigo gives 501, 500 is kept, and a product
    // with a higher id counts as added since. abreRegistro moves the mark again.
    UltimoIdAnterior = dmSYS->PegaCodigo(QStringLiteral("ID_MERCADORIA")) - 1;
    dmEST->MercadoriaIncluida = false;
    rbAtivas->setChecked(true);
    // Set directly as well, because setChecked sends no signal when the button was already
    // checked.
    DefineSituacao(CriteriosBuscaMercadoria::Situacao::Ativas);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM EST_TIPOCODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = ?"),
                                 {TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))});
    // The name edtTextoEnter uses to find the standard code in the search-field list; empty when
    // the parameter points to no existing type.
    NomeCodigoPadrao = q.next() ? q.value(0).toString() : QString();
    montaCamposBusca();
    // The field and the mode the business searches by first.
    const QString campo = PegaParametro(QStringLiteral("ES_CAMPO_BUSCA")).Texto().trimmed();
    const bool todoCodigo = PegaParametro(QStringLiteral("ES_LOC_TODO_COD")).Ligado();
    // Falls back to item 0, the heading, when the saved field is not in the list. If several items
    // match, the last one wins.
    int posCampo = 0;
    for (int i = 0; i < cbCamposBusca->count(); ++i) {
        const QString item = cbCamposBusca->itemText(i);
        // Without ES_LOC_TODO_COD a code type's item has its number after position 50, so only the
        // first 50 characters, trimmed, are compared with the saved name.
        if (todoCodigo ? item == campo : item.left(50).trimmed() == campo) posCampo = i;
    }
    cbCamposBusca->setCurrentIndex(posCampo);
    const int posModo = cbOpcoesBusca->findText(PegaParametro(QStringLiteral("ES_CRITERIO_BUSCA")).Texto().trimmed());
    cbOpcoesBusca->setCurrentIndex(posModo < 0 ? 0 : posModo);
    // Column titles and the grade balance by the parameters.
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (lista->Active()) {
        rotulaLista(*lista);
        dbgBusca->setDataSet(lista);   // the columns as now titled
    }
    // Must come before AtualizaDetalhes, which asks which price grid is visible and which dataset
    // it shows.
    arrumaDetalhes();
    AplicaAcessoBotoes(Formulario, this);
    // Keeps what the rights decided apart from the button's state, which later also depends on the
    // list having rows. Without it the next filter would enable a button the profile blocks.
    m_visualizarBloqueado = !btnVisualizar2->isEnabled();
    DesabilitaBotoesBloqueados(this);
    edtTexto->setFocus();
    AtualizaDetalhes();
    PreparaAoMostrar(this, [this] { PreparaBuscasMercadoria(Criterios()); });
}

// Sets titles and visibility from the parameters each time it is called, so repeated calls do no
// harm. A field missing from rotulos() keeps its own label. The list must be open and have the
// fields CODIGO_PADRAO and SALDOGRADE.
void TformEstoqueBusca::rotulaLista(DataSet& lista)
{
    const bool consignada = PegaRamoAtividade().contains(QStringLiteral("CONSIGNADA"));
    for (int i = 0; i < lista.FieldCount(); ++i) {
        Campo& c = lista.Fields(i);
        auto r = rotulos().find(c.FieldName());
        if (r != rotulos().end()) c.setDisplayLabel(r->second);
        c.setVisible(colunasVisiveis().contains(c.FieldName()) && (c.FieldName() != QStringLiteral("MAXCONSIGNACAO") || consignada));
    }
    const QString tituloPadrao = PegaParametro(QStringLiteral("ES_TITULO_CPADRAO")).Texto().trimmed();
    // Comes after the loop so that a title from the parameters replaces the fixed one; an empty
    // parameter leaves the fixed one.
    if (!tituloPadrao.isEmpty()) lista.FieldByName(QStringLiteral("CODIGO_PADRAO")).setDisplayLabel(tituloPadrao);
    const QString tituloGrade = PegaParametro(QStringLiteral("ES_TIT_SLD_GRADE")).Texto().trimmed();
    if (!tituloGrade.isEmpty()) lista.FieldByName(QStringLiteral("SALDOGRADE")).setDisplayLabel(tituloGrade);
    // Has the last word on this column: the loop has just made it visible because it is in
    // colunasVisiveis().
    lista.FieldByName(QStringLiteral("SALDOGRADE")).setVisible(PegaParametro(QStringLiteral("ES_MOSTRAR_SALDO_GRA")).Ligado());
}

// Rebuilds the list as heading, fields, heading, code types, "all codes". Criterios reads the kind
// of search from the position, so this order must not change without it.
void TformEstoqueBusca::montaCamposBusca()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    QList<QPair<QString, QString>> campos;   // label upper-cased, field
    if (lista->Active()) rotulaLista(*lista);
    for (int i = 0; i < lista->FieldCount(); ++i) {
        Campo& c = lista->Fields(i);
        if (c.FieldKind() != TipoConteudo::Dados) continue;   // a calculated price names no column
        campos << qMakePair(MaiusculaTexto(c.DisplayLabel()), c.FieldName());
    }
    // Pairs compare by label first, then by field name. Sorting must precede filling, since the
    // field names are attached by position below.
    std::sort(campos.begin(), campos.end());
    cbCamposBusca->clear();
    cbCamposBusca->addItem(CabecalhoCampos);
    for (const auto& [rotulo, nome] : campos) cbCamposBusca->addItem(rotulo, QVariant());
    // The heading takes item 0, so campos[0] belongs to item 1.
    for (int i = 0; i < campos.size(); ++i) cbCamposBusca->setItemData(i + 1, campos[i].second, PapelCampo);
    // Taken before the second heading is added, so it is also that heading's position. With 20
    // fields, they are items 1 to 20, the count is 21, and the heading goes in as item 21.
    QtdCamposBusca = cbCamposBusca->count();
    cbCamposBusca->addItem(CabecalhoTipos);
    const bool todoCodigo = PegaParametro(QStringLiteral("ES_LOC_TODO_COD")).Ligado();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPOCODIGOMERCADORIA, NOME FROM EST_TIPOCODIGOMERCADORIA ORDER BY NOME"));
    while (q.next()) {
        const int tipo = q.value(0).toInt();
        const QString nome = q.value(1).toString();
        // Type 7 named BARRAS becomes "BARRAS", spaces up to 50 characters, then "007". Readers
        // cut the text at 50 and trim it to get the name back.
        cbCamposBusca->addItem(todoCodigo ? nome : PreencheEspacosDireita(nome, 50) + QStringLiteral("%1").arg(tipo, 3, 10, QLatin1Char('0')));
        // With ES_LOC_TODO_COD the type is stored as 0, so the number of the chosen type does not
        // reach the criteria.
        cbCamposBusca->setItemData(cbCamposBusca->count() - 1, todoCodigo ? 0 : tipo, PapelTipo);
    }
    cbCamposBusca->addItem(TodosCodigos);
}

// Finds an item by name without the padding and number of the code types. Gives 0, the first
// heading, when nothing matches, and the last match when there are several.
int TformEstoqueBusca::IndiceCampo(const QString& nome) const
{
    int achado = 0;
    for (int i = 0; i < cbCamposBusca->count(); ++i)
        if (cbCamposBusca->itemText(i).left(50).trimmed() == nome.trimmed()) achado = i;
    return achado;
}

void TformEstoqueBusca::DefineSituacao(CriteriosBuscaMercadoria::Situacao s) { m_situacao = s; }

// Copies the controls and parameters into one value without changing the window or checking the
// input; the callers handle ErroDados when the statement is built from it.
CriteriosBuscaMercadoria TformEstoqueBusca::Criterios() const
{
    CriteriosBuscaMercadoria c;
    c.texto = edtTexto->text();
    const int pos = cbCamposBusca->currentIndex();
    // With QtdCamposBusca at 21, item 5 is a field, item 21 the second heading and item 22 a code
    // type. An empty list gives -1 and counts as a heading too.
    if (pos <= 0 || pos == QtdCamposBusca) {
        c.item = CriteriosBuscaMercadoria::Item::Cabecalho;
    } else if (pos < QtdCamposBusca) {
        c.item = CriteriosBuscaMercadoria::Item::Campo;
        c.campo = cbCamposBusca->itemData(pos, PapelCampo).toString();
    } else if (cbCamposBusca->itemText(pos) == TodosCodigos) {
        c.item = CriteriosBuscaMercadoria::Item::TodosCodigos;
    } else {
        c.item = CriteriosBuscaMercadoria::Item::TipoCodigo;
        c.tipoCodigo = cbCamposBusca->itemData(pos, PapelTipo).toInt();
    }
    c.modo = cbOpcoesBusca->currentText();
    c.situacao = m_situacao;
    // An empty box, or a text that is not a whole number, gives 0.
    c.codigo = edtCodigo->text().trimmed().toInt();
    c.produto = edtProduto->text();
    c.fornecedor = edtFornecedor->text();
    c.grupo = edtGrupo->text();
    c.subgrupo = edtSubgrupo->text();
    c.referencia = edtReferencia->text();
    // A date left blank or incomplete in the mask does not parse and gives an invalid QDate.
    c.dtCadastro = QDate::fromString(edtDtCadastro->text(), QStringLiteral("dd/MM/yyyy"));
    c.classificacoes = PegaParametro(QStringLiteral("ES_CLASSIFICACAO_F6")).Texto();
    c.todasClassificacoes = TodasClassificacoes;
    c.verEstVazio = PegaParametro(QStringLiteral("ES_VEREST_VAZIO")).Ligado();
    c.ultimoIdAnterior = UltimoIdAnterior;
    c.campoFiltroDetalhado = cbCampoFiltro->currentText();
    c.textoFiltroDetalhado = edtFiltro->text();
    c.grupoUsoConsumo = TdmEST::TipoParametro(QStringLiteral("ES_MERC_USO_CONSUMO"));
    return c;
}

ConsultaSql TformEstoqueBusca::MontaSQL() const { return MontaSQLBuscaMercadoria(Criterios()); }

// Opens the list with a new statement or leaves it with the old one. A database error is reported
// here and not passed on, so the callers go on either way; other exceptions reach them.
void TformEstoqueBusca::abreLista(const ConsultaSql& consulta)
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    const DataSet::Instantaneo antes = lista->guarda();
    try {
        lista->setConsulta(consulta);
        lista->Open();
    } catch (const ErroBanco& e) {
        // Statement and parameters go back together, and the list is opened again if needed, so
        // the grid does not stay on a closed dataset after a failed search.
        lista->restaura(antes);
        if (!lista->Active()) lista->Open();
        Dialogos::MostraErro(TraduzErroBanco(e.mensagem()));
    }
}

void TformEstoqueBusca::actFiltrarExecute()
{
    try {
        // Works on a copy: the changes below affect this search only and leave the typed text in
        // the box.
        CriteriosBuscaMercadoria c = Criterios();
        if (c.item == CriteriosBuscaMercadoria::Item::Cabecalho && dmEST->MercadoriaIncluida) {
            // Only the products added since: the text names no column.
            c.texto.clear();
            c.verEstVazio = true;
        }
        // Criteria that are refused raise ErroDados here, before the list is touched, so the rows
        // on screen stay.
        const ConsultaSql consulta = MontaSQLBuscaMercadoria(c);
        abreLista(consulta);
        // The statement built, for the support staff (values stay bound: ":P1" …).
        if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->setPlainText(consulta.texto());
    } catch (const ErroDados& e) {
        Dialogos::Mensagem(e.mensagem());
    }
    AtualizaDetalhes();
    // An empty result disables the button, and a later one with rows enables it again, unless the
    // rights block it.
    btnVisualizar2->setEnabled(!m_visualizarBloqueado && temLinhas(dmEST->cdsBuscaMerc));
}

// Publishes the current product in CodigoEscolhido, CodigoPadraoEscolhido and the Tags of two
// datasets, then closes with accept. Without a current row it does nothing and the window stays
// open.
void TformEstoqueBusca::actConluidoExecute()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (!temLinhas(lista)) return;
    CodigoEscolhido = int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    // A code search lists the matched code; the caller gets the product's standard code.
    const QString padrao = dmEST->CodigoDoTipo(CodigoEscolhido, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO")));
    // A product without a code of the standard type gives the code shown in its row.
    dmEST->CodigoPadraoEscolhido = padrao.isEmpty() ? lista->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString() : padrao;
    dmEST->cdsMercadoria->Tag = CodigoEscolhido;
    if (dmEST->TagFaixa == 97 || dmEST->TagFaixa == 98) {
        // The first (97) or last (98) product of a report's range.
        DataSet* faixa = dmEST->cdsMerc;
        if (!faixa->Active()) faixa->CreateDataSet();
        // Both ends of the range share one record. Picking the first product appends it and fills
        // ID_INICIAL, CP_INICIAL and DESC_INICIAL; picking the last one then edits the same record
        // and fills the _FINAL fields.
        if (faixa->IsEmpty()) faixa->Append();
        else faixa->Edit();
        const QString fim = dmEST->TagFaixa == 97 ? QStringLiteral("_INICIAL") : QStringLiteral("_FINAL");
        faixa->FieldByName(QStringLiteral("ID") + fim).SetValue(CodigoEscolhido);
        faixa->FieldByName(QStringLiteral("CP") + fim).SetValue(dmEST->CodigoPadraoEscolhido);
        faixa->FieldByName(QStringLiteral("DESC") + fim).SetValue(lista->FieldByName(QStringLiteral("DESCRICAO")).Value());
        faixa->Post();
    }
    dmEST->cdsEtiqueta->Tag = CodigoEscolhido;
    accept();
}

// Empties the text boxes and searches again. The situation buttons, the combos and edtFiltro are
// not reset and still go into the criteria.
void TformEstoqueBusca::sbLimpaFiltroClick()
{
    for (QLineEdit* e : {edtTexto, edtCodigo, edtProduto, edtReferencia, edtFornecedor, edtGrupo, edtSubgrupo, edtDtCadastro})
        e->clear();
    try {
        abreLista(MontaSQL());
    } catch (const ErroDados& e) {
        Dialogos::Mensagem(e.mensagem());
    }
    AtualizaDetalhes();
}

// Switches the product's ATIVO through its own record, since the search list is only a query
// result, then refreshes the list.
void TformEstoqueBusca::Ativar1Click()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (!temLinhas(lista)) return;
    if (!TemAcesso(this, Formulario, QStringLiteral("BOTAO"), QStringLiteral("Ativar/Desativar Mercadoria"))) {
        // The message appears only for status 1; with any other status a refused user gets no
        // message from here.
        if (StatusAcesso(sessao().CodPerfil, Formulario, QStringLiteral("BOTAO"), QStringLiteral("Ativar/Desativar Mercadoria")) == 1)
            Dialogos::MostraErro(QStringLiteral("Acesso negado!"));
        return;
    }
    const int id = int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    dmEST->AbreMercadoriaPorId(id);
    DataSet* m = dmEST->cdsMercadoria;
    try {
        // The product may have gone since the list was read; then there is nothing to change.
        if (!m->IsEmpty()) {
            m->Edit();
            Campo& ativo = m->FieldByName(QStringLiteral("ATIVO"));
            // A stored 0 becomes 1. A 1 becomes 0, and so does a null, which PinturaLista also
            // treats as active.
            ativo.SetValue(!ativo.IsNull() && ativo.AsInteger() == 0 ? 1 : 0);
            m->Post();
            m->ApplyUpdates(0);
        }
    } catch (const EAbort&) {
        // An aborted save must leave nothing pending in the shared dataset: first the open edit is
        // dropped, then the changes not yet applied.
        if (m->emEdicao()) m->Cancel();
        m->CancelUpdates();
    }
    m->Close();
    dmEST->AbreMercadoria(QString());
    m->Close();
    // Read again so the row shows the new state.
    lista->Refresh();
    AtualizaDetalhes();
}

// Opens the product record on the given id; btnNovoClick passes 0 for a new product. The id mark
// is moved first, so that a product added in that window lies above it.
void TformEstoqueBusca::abreRegistro(int id)
{
    UltimoIdAnterior = dmSYS->PegaCodigo(QStringLiteral("ID_MERCADORIA")) - 1;
    TformEstoqueMercadoria janela(this);
    janela.MercadoriaInicial = id;
    Dialogos::Modal(janela);
}

void TformEstoqueBusca::btnNovoClick()
{
    if (!TemAcesso(this, Formulario, QStringLiteral("BOTAO"), QStringLiteral("Incluir Mercadoria"))) return;
    abreRegistro(0);
    // With a heading selected in the search-field list and a product just included, this lists the
    // new products only.
    actFiltrarExecute();
}

void TformEstoqueBusca::btnVisualizar2Click()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (!temLinhas(lista)) return;
    if (!TemAcesso(this, Formulario, QStringLiteral("BOTAO"), QStringLiteral("Visualizar Mercadorias"))) return;
    abreRegistro(int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger()));
    btnVisualizar2->setEnabled(!m_visualizarBloqueado && temLinhas(lista));
    // Searches again only after an inclusion; just looking at a record keeps the list and the
    // position in it.
    if (dmEST->MercadoriaIncluida) actFiltrarExecute();
}

void TformEstoqueBusca::menuTodasClassificacoesClick()
{
    // Only for users who may open the invoices (the main menu's "&Notas Fiscais" item).
    for (const EntradaMenu& e : MenuPrincipal::Entradas()) {
        if (e.caminho.isEmpty() || e.caminho.last() != QStringLiteral("&Notas Fiscais")) continue;
        // An entry without a group needs no right. The flag stays on for later searches until
        // FormShow clears it, and the search below runs whether or not it was granted.
        if (e.grupo.isEmpty() ||
            AcessoLiberado(this, QStringLiteral("formPrincipal"), e.grupo, MenuPrincipal::ItemDireito(e)))
            TodasClassificacoes = true;
    }
    actFiltrarExecute();
}

void TformEstoqueBusca::FotosMercadoriasClick()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (!temLinhas(lista)) return;
    TformMercadoriaFotos janela(this, PegaParametro(QStringLiteral("ES_PASTA_IMAGEM")).Texto(), dmEST->cdsEST_MERCADORIA_FOTOS,
                                int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger()), QStringLiteral("CAMINHO_FOTO"));
    Dialogos::Modal(janela);
}

// Enter in the search text: with something typed it searches, and with an empty box it moves on to
// the next search field in the order ES_TIPO_BUSCA sets.
void TformEstoqueBusca::edtTextoEnter()
{
    const QString t = edtTexto->text();
    // A box with an input mask may hold the mask's fixed characters though nothing was typed, so a
    // text beginning with three blanks and a hyphen also counts as empty.
    if (!TextoBuscaVazio(t.trimmed()) && !t.startsWith(QStringLiteral("   -"))) {
        actFiltrarExecute();
        return;
    }
    // The mask belongs to the standard code only; it is taken off first and put back below if that
    // is the next field.
    edtTexto->setInputMask(QString());
    const QString atual = cbCamposBusca->currentText().left(50).trimmed();
    const QString adicional = PegaParametro(QStringLiteral("ES_BUSCA_ADICIONAL")).Texto().trimmed();
    const QString descricao = QStringLiteral("DESCRIÇÃO");
    const QString codigo = QStringLiteral("CÓDIGO");
    QString proximo;
    bool mascara = false;
    switch (TdmEST::TipoParametro(QStringLiteral("ES_TIPO_BUSCA"))) {
    case 1:
        // Goes round from the additional field to the description, the standard code, the internal
        // code and back to the additional field. Any other field leads to the additional one.
        if (atual == adicional) proximo = descricao;
        else if (atual == descricao) { proximo = NomeCodigoPadrao; mascara = true; }
        else if (atual == NomeCodigoPadrao) proximo = codigo;
        else proximo = adicional;
        break;
    case 2:
        // Alternates between description and standard code; from any other field nothing changes.
        if (atual == descricao) { proximo = NomeCodigoPadrao; mascara = true; }
        else if (atual == NomeCodigoPadrao) proximo = descricao;
        break;
    case 3:
        // Alternates between description and internal code, with no mask in either.
        if (atual == descricao) proximo = codigo;
        else if (atual == codigo) proximo = descricao;
        break;
    default: break;
    }
    // Also the way out when the next name is itself empty, as when ES_BUSCA_ADICIONAL is not set.
    if (proximo.isEmpty()) return;
    cbCamposBusca->setCurrentIndex(IndiceCampo(proximo));
    if (mascara && PegaParametro(QStringLiteral("GE_TRABALHA_GRUPOSEQ")).Ligado())
        edtTexto->setInputMask(PegaParametro(QStringLiteral("GE_MASCARA_GRUPOSEQ")).Texto());
}

// Runs on each move in the list and reads the details again for the current product. The order
// matters for the prices: the lowest prices must be loaded before the conditions are reopened,
// because the calculated fields read them.
void TformEstoqueBusca::AtualizaDetalhes()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    // -1 stands for no current product. The queries are still opened with it, so the grids empty
    // instead of keeping the previous product's rows.
    const int id = temLinhas(lista) ? int(lista->FieldByName(QStringLiteral("CODIGO")).AsInteger()) : -1;
    cdsBuscaCodMercadoria->Close();
    cdsBuscaCodMercadoria->setParametro(QStringLiteral("CODIGO"), id);
    cdsBuscaCodMercadoria->Open();
    dmEST->cdsLocMerc->Close();
    dmEST->cdsLocMerc->setParametro(QStringLiteral("ID"), id);
    dmEST->cdsLocMerc->Open();
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado()) {
        dmEST->cdsMerGrade->Close();
        dmEST->cdsMerGrade->setParametro(QStringLiteral("ID"), id);
        dmEST->cdsMerGrade->Open();
    }
    // The prices of the price grids follow the current product.
    m_menorPrecoCondicao.clear();
    // isVisibleTo asks whether the grid would show on its page, whichever tab is in front;
    // isVisible would be false behind another tab. A grid hidden by arrumaDetalhes spares the
    // query.
    if (dbgCondicao->isVisibleTo(tsDados->widget(0)) && id > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, MIN(PRECO) FROM EST_PRECOMERCADORIA "
                                                    "WHERE ID_MERCADORIA = ? GROUP BY CODCONDICAOPAGAMENTO"),
                                     {id});
        while (q.next()) m_menorPrecoCondicao.insert(q.value(0).toInt(), MoedaDe(q.value(1)));
    }
    // Closing and opening is what makes OnCalcFields run again with the new product's price.
    cdsCondicaoPagamento->Close();
    cdsCondicaoPagamento->Open();
    for (const auto& [coluna, largura] : {std::pair{0, 110}, std::pair{1, 70}, std::pair{2, 75}, std::pair{3, 140}})
        dbgCondicao->setColumnWidth(coluna, largura);
    // The dataset in the grid tells which kind of prices arrumaDetalhes chose, so the parameter
    // need not be read again.
    if (dbgOutrosPrecos->dataSet() == dmEST->cdsTaxa) {
        dmEST->cdsTaxa->Close();   // its prices are those of the current product
        dmEST->cdsTaxa->Open();
    } else {
        cdsPrecos->Close();
        cdsPrecos->setParametro(QStringLiteral("ID"), id);
        cdsPrecos->Open();
    }
    QString mensagem;
    if (id > 0) {
        const double minimo = lista->FieldByName(QStringLiteral("ESTOQUEMIN")).AsFloat();
        const double maximo = lista->FieldByName(QStringLiteral("ESTOQUEMAX")).AsFloat();
        const double saldoGrade = lista->FieldByName(QStringLiteral("SALDOGRADE")).AsFloat();
        // A limit of 0 means no limit, and a balance equal to the limit gives no message. A
        // minimum of 10 with a balance of 4 shows "Estoque abaixo do mínimo: 10"; a maximum of 50
        // with a balance of 60 shows the other text. The minimum is tested first.
        if (minimo > 0 && minimo > saldoGrade)
            mensagem = QStringLiteral("Estoque abaixo do mínimo: ") + FormataFloat(QStringLiteral("#0"), minimo);
        else if (maximo > 0 && maximo < saldoGrade)
            mensagem = QStringLiteral("Estoque acima do máximo: ") + FormataFloat(QStringLiteral("#0"), maximo);
    }
    // Set even when empty, to clear the warning of the product before.
    lblMensagem->setText(mensagem);
}

// Chooses tabs and price grids by the parameters. FormShow calls it before the details are loaded.
void TformEstoqueBusca::arrumaDetalhes()
{
    tsDados->setTabVisible(2, PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado());
    // Where the sale is priced by payment form, F4 shows the conditions in place of the first tab.
    tsDados->setTabVisible(0, !PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado());
    const bool taxaAvulsa = PegaParametro(QStringLiteral("VE_TAXA_AVULSA")).Ligado();
    // Separate rates take precedence over prices by condition, so the two are never on together.
    const bool porCondicao = PegaParametro(QStringLiteral("ES_TIPO_PRC_PROMO")).Inteiro() == 1 && !taxaAvulsa;
    // With prices by condition but ES_MOSTRA_COND_F6 off, neither price grid is shown.
    dbgCondicao->setVisible(porCondicao && PegaParametro(QStringLiteral("ES_MOSTRA_COND_F6")).Ligado());
    dbgOutrosPrecos->setVisible(!porCondicao);
    if (taxaAvulsa) {
        dmEST->cdsTaxa->Close();
        dmEST->cdsTaxa->Open();
        dbgOutrosPrecos->setDataSet(dmEST->cdsTaxa);
        dbgOutrosPrecos->modelo()->defineColunas({QStringLiteral("NOME"), QStringLiteral("TAXA"), QStringLiteral("PRECO")});
    } else {
        dbgOutrosPrecos->setDataSet(cdsPrecos);
    }
    // The parameter counts tabs from 1: a 3 means page 2, the grade. A 0 gives -1 and is ignored.
    const int aba = PegaParametro(QStringLiteral("ES_TELA_BUSCA")).Inteiro() - 1;
    // A configured tab that is hidden or does not exist is not forced; the current one stays, or
    // the next visible one is taken if the current one is hidden.
    if (aba >= 0 && aba < tsDados->count() && tsDados->isTabVisible(aba)) tsDados->setCurrentIndex(aba);
    else if (!tsDados->isTabVisible(tsDados->currentIndex())) proximaAba();
}

void TformEstoqueBusca::proximaAba()
{
    // Tries the tabs after the current one, wrapping round, and the current one last. With three
    // tabs, page 2 in front and page 0 hidden, it tries 0 and then stops at 1. With no visible tab
    // the loop ends and nothing changes.
    for (int i = 1; i <= tsDados->count(); ++i) {
        const int aba = (tsDados->currentIndex() + i) % tsDados->count();
        if (tsDados->isTabVisible(aba)) {
            tsDados->setCurrentIndex(aba);
            return;
        }
    }
}

void TformEstoqueBusca::MostraPrecoCondicoes()
{
    DataSet* lista = dmEST->cdsBuscaMerc;
    if (!PegaParametro(QStringLiteral("GE_CONDICAO_FORMA")).Ligado() || !temLinhas(lista)) return;
    ServicosVenda::PrecoCondicoes(this, lista->FieldByName(QStringLiteral("PRECOVENDA")).AsCurrency());
}

bool TformEstoqueBusca::eventFilter(QObject* alvo, QEvent* e)
{
    // "+" in the search text turns the detail tabs instead of being typed.
    if (alvo == edtTexto && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->text() == QStringLiteral("+")) {
        proximaAba();
        // True keeps the key from the line edit, so the "+" does not end up in the text.
        return true;
    }
    return QDialog::eventFilter(alvo, e);
}

// Receives the keys the focused control did not use. The window's own keys come first and return,
// so QDialog gets only the rest, such as Escape.
void TformEstoqueBusca::keyPressEvent(QKeyEvent* e)
{
    if (e->text() == QStringLiteral("+")) {
        proximaAba();
        return;
    }
    if (e->key() == Qt::Key_F4) {
        MostraPrecoCondicoes();
        return;
    }
    // Ctrl+P: the rights of this window's buttons, for those who may set profiles.
    if (TeclaPerfilBotoes(*e, Formulario, this)) return;
    // Up, Down, PgUp, PgDn, Home and End in the search text move the list.
    if (edtTexto->hasFocus() && !NavegaGrade(dbgBusca, e->key())) return;
    switch (e->key()) {
    case Qt::Key_F10: actConluidoExecute(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (edtTexto->hasFocus()) {
            edtTextoEnter();
            return;
        }
        // Outside the search text Enter moves to the next control, like Tab, and does not reach
        // QDialog, which would look for a default button.
        focusNextChild();
        return;
    default: break;
    }
    QDialog::keyPressEvent(e);
}
