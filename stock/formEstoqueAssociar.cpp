/*
 * Ties an item of a supplier's XML to a product, either picked from a list or newly registered.
 * DefineItem keeps the item and runs the first search by its code; the search boxes run further
 * ones, and both go through abre, which rebuilds and reopens the one dataset behind the grid. The
 * chosen id travels back in dmEST->cdsCodigo->Tag for both ways of choosing, and the window closes
 * as accepted only once there is a product. The constructor gives the dataset neither connection
 * nor query, so DefineItem has to run before the window is shown.
 */
#include "stock/formEstoqueAssociar.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Active, not deleted products with each of their codes but the NCM's.
const QString SqlSugestoes = QStringLiteral(
    "SELECT M.ID_MERCADORIA, CM.CODIGO, M.DESCRICAO, M.PRECOCOMPRA, M.PRECOCUSTO, M.PRECOVENDA "
    "FROM EST_MERCADORIA M JOIN EST_CODIGOMERCADORIA CM ON CM.ID_MERCADORIA = M.ID_MERCADORIA "
    "WHERE (M.ATIVO IS NULL OR M.ATIVO = 1) AND (M.STATUS IS NULL OR M.STATUS <> 'E') "
    "AND CM.CODTIPOCODIGOMERCADORIA <> :TIPONCM ORDER BY M.DESCRICAO");

} // namespace

TformEstoqueAssociar::TformEstoqueAssociar(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueAssociar"));
    setWindowTitle(QStringLiteral("Localizar Mercadoria"));
    resize(820, 480);
    auto* layout = new QVBoxLayout(this);
    auto* busca = new QHBoxLayout;
    // The member pointer is taken by reference, so each call also fills edtDescricao, edtCodigo or
    // edtCodSistema, which the connects at the end rely on.
    auto campo = [&](QLineEdit*& e, const char* nome, const QString& rotulo) {
        auto* l = new QLabel(rotulo, this);
        e = Nomeado(new QLineEdit(this), nome);
        l->setBuddy(e);
        busca->addWidget(l);
        busca->addWidget(e);
    };
    campo(edtDescricao, "edtDescricao", QStringLiteral("Descrição"));
    campo(edtCodigo, "edtCodigo", QStringLiteral("Códigos Existentes"));
    campo(edtCodSistema, "edtCodSistema", QStringLiteral("Cód.Sistema"));
    edtCodSistema->setMaximumWidth(90);
    sbFiltra = Nomeado(new QPushButton(QStringLiteral("&Localizar"), this), "sbFiltra");
    busca->addWidget(sbFiltra);
    layout->addLayout(busca);

    cdsMercXML = new DataSet(this);
    cdsMercXML->setObjectName(QStringLiteral("cdsMercXML"));
    cdsMercXML->adicionaCampo(QStringLiteral("ID_MERCADORIA"), TipoCampo::Inteiro).setDisplayLabel(QStringLiteral("Cód.Sistema"));
    cdsMercXML->adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Código"));
    cdsMercXML->adicionaCampo(QStringLiteral("DESCRICAO"), TipoCampo::Texto).setDisplayLabel(QStringLiteral("Descrição"));
    for (const auto& [nome, rotulo] : {std::pair{"PRECOCOMPRA", "Pr.Compra"}, {"PRECOCUSTO", "Pr.Custo"}, {"PRECOVENDA", "Pr.Venda"}})
        cdsMercXML->adicionaCampo(QLatin1String(nome), TipoCampo::Decimal, 15, 8)
            .setDisplayLabel(QLatin1String(rotulo));
    for (const char* c : {"PRECOCOMPRA", "PRECOCUSTO", "PRECOVENDA"})
        cdsMercXML->FindDefinicao(QLatin1String(c))->setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgBusca = Nomeado(new DBGrid(this), "dbgBusca");
    dbgBusca->setDataSet(cdsMercXML);
    dbgBusca->defineLargura(QStringLiteral("CODIGO"), 130);
    dbgBusca->defineLargura(QStringLiteral("DESCRICAO"), 330);
    dbgBusca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(dbgBusca, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnIncMerc = Nomeado(new QPushButton(QStringLiteral("Associar"), this), "btnIncMerc");
    btnDes = Nomeado(new QPushButton(QStringLiteral("Inserir"), this), "btnDes");
    auto* btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Buttons in a QDialog are auto-default; with that off, Enter cannot press one of these three,
    // for instance close the window while a search text is being typed.
    for (QPushButton* b : {btnIncMerc, btnDes, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);

    connect(sbFiltra, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbFiltraClick(); }); });
    connect(btnIncMerc, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnIncMercClick(); }); });
    connect(btnDes, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnDesClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { btnIncMercClick(); }); });
    connect(dbgBusca, &DBGrid::tituloClicado, this, [this](int coluna) {
        const QString campo = dbgBusca->campoDaColuna(coluna);
        if (!campo.isEmpty() && cdsMercXML->Active()) cdsMercXML->ordena({campo});
    });
    for (QLineEdit* e : {edtDescricao, edtCodigo, edtCodSistema})
        connect(e, &QLineEdit::returnPressed, this, [this] { ExecutaAcao([this] { sbFiltraClick(); }); });
}

void TformEstoqueAssociar::DefineItem(const TformEstoqueMercadoria::ItemXML& item)
{
    // Kept beyond this call because later searches pass its code again and btnDesClick hands the
    // whole item to the registration window.
    m_item = item;
    edtDescricao->clear();
    edtCodigo->clear();
    edtCodSistema->clear();
    abre(item.codigo, {}, {}, 0, false);
}

void TformEstoqueAssociar::abre(const QString& codigoItem, const QString& descricao, const QString& codigo, qint64 idSistema,
                                bool porCodigo)
{
    static const QStringList colunas = {QStringLiteral("M.DESCRICAO"), QStringLiteral("CM.CODIGO")};
    ConsultaSql c(SqlSugestoes);
    c.valor(QStringLiteral("TIPONCM"), TdmEST::TipoParametro(QStringLiteral("ES_CODIGO_NCM")));
    // The system id wins over the texts: with id 42 and a description both typed, only the id
    // condition is added. The item's code is used just when id, description and code are all
    // absent, which is how DefineItem calls in.
    if (idSistema > 0) {
        c.onde(QStringLiteral("M.ID_MERCADORIA = :ID"), {{QStringLiteral("ID"), idSistema}});
    } else if (!descricao.isEmpty() || !codigo.isEmpty()) {
        c.buscaTexto(QStringLiteral("M.DESCRICAO"), colunas, descricao, ConsultaSql::Busca::Contem);
        c.buscaTexto(QStringLiteral("CM.CODIGO"), colunas, codigo, ConsultaSql::Busca::Contem);
        // Replaces the order by description that SqlSugestoes carries.
        if (porCodigo) c.ordem(QStringLiteral("CM.CODIGO"), colunas);
    } else {
        c.buscaTexto(QStringLiteral("CM.CODIGO"), colunas, codigoItem, ConsultaSql::Busca::Contem);
    }
    // The previous result is closed before the connection and the new query are set, and the grid
    // stays bound to the same dataset throughout.
    cdsMercXML->Close();
    cdsMercXML->setConexao(dmSYS->SQLConn);
    cdsMercXML->setConsulta(c);
    cdsMercXML->Open();
}

void TformEstoqueAssociar::sbFiltraClick()
{
    const QString descricao = edtDescricao->text().trimmed();
    const QString codigo = edtCodigo->text().trimmed();
    const QString sistema = edtCodSistema->text().trimmed();
    // With nothing typed the present list is left as it is, so the suggestions read for the item
    // do not vanish.
    if (descricao.isEmpty() && codigo.isEmpty() && sistema.isEmpty()) return;
    qint64 id = 0;
    if (!sistema.isEmpty()) {
        bool ok = false;
        id = sistema.toLongLong(&ok);
        // Zero stands for "no id given" in abre, so a typed 0 must be refused here like -3 or 12a;
        // let through, it would silently turn into a search by the texts.
        if (!ok || id <= 0) {
            Dialogos::MostraAviso(QStringLiteral("Informe o código do sistema só com números!"));
            edtCodSistema->setFocus();
            return;
        }
    }
    // The order by code applies only when the code is the sole text: code 12 alone sorts by code,
    // code 12 with a description keeps the order by description.
    abre(m_item.codigo, descricao, codigo, id, descricao.isEmpty() && !codigo.isEmpty());
    dbgBusca->setFocus();
}

void TformEstoqueAssociar::btnIncMercClick()
{
    if (!cdsMercXML->Active() || cdsMercXML->IsEmpty()) return;
    // The tag and CodigoEscolhido are filled before accept, since the caller reads them once the
    // window has closed.
    dmEST->cdsCodigo->Tag = int(cdsMercXML->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    CodigoEscolhido = cdsMercXML->FieldByName(QStringLiteral("CODIGO")).AsString();
    accept();
}

void TformEstoqueAssociar::btnDesClick()
{
    TformEstoqueMercadoria cadastro(this);
    cadastro.InclusaoXML = true;
    cadastro.itemXML = m_item;
    // Zeroed first so that a value above 0 after the modal window can only have been put there
    // during the registration; a tag left from an earlier choice would otherwise pass for a new
    // product.
    dmEST->cdsCodigo->Tag = 0;
    Dialogos::Modal(cadastro);
    // With no product registered the window stays open and the user can go on searching.
    if (dmEST->cdsCodigo->Tag > 0) accept();
}

void TformEstoqueAssociar::keyPressEvent(QKeyEvent* e)
{
    // Only the bare F6 opens the product registration; with Shift, Ctrl or Alt the key goes on to
    // QDialog, which also keeps handling Escape.
    if (e->key() == Qt::Key_F6 && e->modifiers() == Qt::NoModifier) {
        ExecutaAcao([] { MenuPrincipal::Executa(QStringLiteral("actCadMercadoria")); });
        return;
    }
    QDialog::keyPressEvent(e);
}
