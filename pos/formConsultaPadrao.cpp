/*
 * Finds products or customers for the sale screen and copies the chosen row into its fields. A
 * search turns the option and the typed text into a query, opens it on dmECF2->cdsConsultaPadrao
 * and shows the rows in the grid; a pick reads that dataset's current record. The dataset belongs
 * to dmECF2 and serves both kinds of lookup, so dmECF2 must exist before a window is built, and
 * one window's search replaces the rows of another. The outcome reaches the caller through the
 * dialog result, m_foco and the fields written on m_tela. A window kept for reuse goes through
 * Reinicia, then a search, then a pick, then Libera.
 */
#include "pos/formConsultaPadrao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/data/ConsultaSql.h"
#include "platform/data/DBGrid.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/dmECF2.h"
#include "pos/formPrincipal.h"
#include "pos/Maiusculas.h"
#include "stock/IndiceDescricoesMercadoria.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Ecf {

namespace {

// The aliases are a contract: the grid's columns and escolheProduto find the values under these
// names. The text ends without a space or a WHERE, so each query built on it starts its own part
// with " WHERE".
const QString SelecaoProdutos = QStringLiteral(
    "SELECT CODIGO AS CODIGO, CODIGO_PADRAO, DESCRICAO AS DESCRICAO, SALDO AS SALDO, PRECOVENDA AS PRECO, CODCST AS CST, "
    "CODGRUPO FROM VW_MERCADORIA_CODIGO_PADRAO");

// The products whose standard code (its code of the ES_COD_PADRAO type) is the text.
QList<qint64> produtosDoCodigoPadrao(const QString& codigo)
{
    QList<qint64> ids;
    int tipo = 0;
    try {
        tipo = PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0);
    } catch (const std::invalid_argument&) {
        // Without a usable code type no code can match, so the search ends with no products
        // instead of an exception.
        return ids;
    }
    // A code nearly always names one product: its key and the count come in one row of a
    // statement kept prepared; the products of a code that names several are listed apart.
    const QVariantList um = dmSYS->ExecutaProcedimento(QStringLiteral("SELECT COUNT(*), MIN(ID_MERCADORIA) FROM EST_CODIGOMERCADORIA "
                                                                      "WHERE CODTIPOCODIGOMERCADORIA = ? AND CODIGO = ?"),
                                                       {tipo, codigo});
    // With a count of 1, MIN(ID_MERCADORIA) is that one product's key, so the second statement is
    // spared. A count of 0 returns the empty list, and so does an answer without values, which
    // reads as 0. A count of 3 goes on to the listing below.
    const qint64 quantos = um.value(0).toLongLong();
    if (quantos == 1) ids << um.value(1).toLongLong();
    if (quantos <= 1) return ids;
    // COUNT(*) counts rows, not products: a product holding the same code in two rows would also
    // come this way and have its key listed twice. The IN condition that uses the keys still
    // yields its row once.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_CODIGOMERCADORIA "
                                                "WHERE CODTIPOCODIGOMERCADORIA = ? AND CODIGO = ?"),
                                 {tipo, codigo});
    while (q.next()) ids << q.value(0).toLongLong();
    return ids;
}

// Option 0 searches the description; any other option searches a code. Which code is meant depends
// on EC_CODIGO_PREFERIDO: with 1 the text is the product's own key (CODIGO), otherwise it is
// looked up as a standard code, which may name several products.
ConsultaSql consultaProdutos(int opcao, const QString& texto)
{
    if (opcao == 0) {
        // The index in memory supplies only the keys; the values shown come from the database. The
        // ATIVO = 1 condition is applied there, so an inactive product among the keys is dropped.
        const QList<qint64> ids = IndiceDescricoesMercadoria::instancia().Procura({ChaveBusca(texto.trimmed())}, true);
        return ConsultaSql(SelecaoProdutos + QStringLiteral(" WHERE CODIGO IN (:CHAVES) AND ATIVO = 1"))
            .porChaves(QStringLiteral("CODIGO"), ids);
    }
    if (PegaParametro(QStringLiteral("EC_CODIGO_PREFERIDO")).Igual(1)) {
        bool ok = false;
        // "789" binds 789. An empty text, one with letters or one too large for 64 bits clears ok
        // and binds -1, so the statement runs as usual and a bad conversion is not taken for
        // product 0.
        const qint64 id = texto.trimmed().toLongLong(&ok);
        return ConsultaSql(SelecaoProdutos + QStringLiteral(" WHERE ATIVO = 1 AND CODIGO = :ID ORDER BY DESCRICAO"))
            .valor(QStringLiteral("ID"), ok ? id : -1);
    }
    return ConsultaSql(SelecaoProdutos + QStringLiteral(" WHERE CODIGO IN (:CHAVES) AND ATIVO = 1"))
        .porChaves(QStringLiteral("CODIGO"), produtosDoCodigoPadrao(texto.trimmed()));
}

// Option 0 searches the name; any other option compares the text with ID_CLIFOR. The key is read
// as a 32-bit integer: "15" binds 15, while "", "A1" and "3000000000" fail the conversion and bind
// -1.
ConsultaSql consultaClientes(int opcao, const QString& texto)
{
    ConsultaSql c(QStringLiteral("SELECT ID_CLIFOR AS CODIGO, NOME AS NOME FROM CLF_CLIFOR"));
    if (opcao == 0) return c.buscaTexto(QStringLiteral("NOME"), {QStringLiteral("NOME")}, texto);
    bool ok = false;
    const int id = texto.trimmed().toInt(&ok);
    return c.onde(QStringLiteral("ID_CLIFOR = :ID"), {{QStringLiteral("ID"), ok ? id : -1}});
}

// The product's code of the type whose number is held in the given parameter. When a product has
// several codes of that type, the one with the lowest CODMERCADORIA is returned, so repeated calls
// agree. The text is empty when the parameter is not a valid number or the product has no such
// code.
QString codigoDoTipo(int idMercadoria, const QString& parametro)
{
    int tipo = 0;
    try {
        tipo = PegaParametro(parametro).Inteiro(0);
    } catch (const std::invalid_argument&) {
        return QString();
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODIGO FROM EST_CODIGOMERCADORIA WHERE CODTIPOCODIGOMERCADORIA = ? "
                                                "AND ID_MERCADORIA = ? ORDER BY CODMERCADORIA"),
                                 {tipo, idMercadoria});
    return q.next() ? q.value(0).toString() : QString();
}

} // namespace

// Builds the widgets for both kinds of lookup; only the captions and the visibility of the product
// panel differ. The window keeps a reference to the sale screen, which must therefore outlive it.
TformConsultaPadrao::TformConsultaPadrao(TformPrincipal& tela, Tipo tipo, QWidget* parent)
    : QDialog(parent), m_tela(tela), m_tipo(tipo)
{
    setObjectName(QStringLiteral("formConsultaPadrao"));
    setWindowTitle(tipo == Tipo::Produtos ? QStringLiteral("Consulta de Produtos") : QStringLiteral("Consulta de Clientes"));
    setWindowState(windowState() | Qt::WindowMaximized);
    resize(900, 600);
    auto* raiz = new QVBoxLayout(this);
    auto* valor = new QGroupBox(QStringLiteral(" Informe o valor "), this);
    auto* lValor = new QHBoxLayout(valor);
    cbCampoRealizarPesquisa = new QComboBox(valor);
    cbCampoRealizarPesquisa->setObjectName(QStringLiteral("cbCampoRealizarPesquisa"));
    // The positions matter, not the words: 0 is the text search and 1 the code search for the
    // query builders, Pesquisa and the key filter. Reordering the entries would swap the searches.
    cbCampoRealizarPesquisa->addItems(tipo == Tipo::Produtos ? QStringList{QStringLiteral("Descrição"), QStringLiteral("Código")}
                                                             : QStringList{QStringLiteral("Nome"), QStringLiteral("Código")});
    editConsultaPadrao = new QLineEdit(valor);
    editConsultaPadrao->setObjectName(QStringLiteral("editConsultaPadrao"));
    btnConsultar = new QPushButton(QStringLiteral("Pesquisar"), valor);
    btnConsultar->setObjectName(QStringLiteral("btnConsultar"));
    // Push buttons in a QDialog are auto-default, which would let Enter pressed in another field
    // click this one.
    btnConsultar->setAutoDefault(false);
    lValor->addWidget(new QLabel(QStringLiteral("Campo para realizar a pesquisa"), valor));
    lValor->addWidget(cbCampoRealizarPesquisa);
    lValor->addWidget(editConsultaPadrao, 1);
    lValor->addWidget(btnConsultar);
    raiz->addWidget(valor);

    auto* resultado = new QGroupBox(QStringLiteral(" Resultado "), this);
    auto* lResultado = new QVBoxLayout(resultado);
    dbGridConsultaPadrao = new DBGrid(resultado);
    dbGridConsultaPadrao->setObjectName(QStringLiteral("dbGridConsultaPadrao"));
    dbGridConsultaPadrao->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridConsultaPadrao->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridConsultaPadrao->horizontalHeader()->setStretchLastSection(true);
    lResultado->addWidget(dbGridConsultaPadrao);
    raiz->addWidget(resultado, 1);

    pnlDadosProduto = new QWidget(this);
    pnlDadosProduto->setObjectName(QStringLiteral("pnlDadosProduto"));
    auto* lProduto = new QFormLayout(pnlDadosProduto);
    editNCM = new QLineEdit(pnlDadosProduto);
    editNCM->setObjectName(QStringLiteral("editNCM"));
    editNCM->setReadOnly(true);
    editCEST = new QLineEdit(pnlDadosProduto);
    editCEST->setObjectName(QStringLiteral("editCEST"));
    editCEST->setReadOnly(true);
    lProduto->addRow(QStringLiteral("NCM:"), editNCM);
    lProduto->addRow(QStringLiteral("CEST:"), editCEST);
    // For customers the panel is hidden but still built, so the NCM and CEST fields can be cleared
    // in either mode without a null check.
    pnlDadosProduto->setVisible(tipo == Tipo::Produtos);
    raiz->addWidget(pnlDadosProduto);

    // Rows left by an earlier lookup are dropped before the grid is attached, so the window does
    // not open showing them.
    dmECF2->cdsConsultaPadrao->Close();
    dbGridConsultaPadrao->setDataSet(dmECF2->cdsConsultaPadrao);

    MaiusculasAoDigitar(editConsultaPadrao);
    connect(btnConsultar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConsultarClick(); }); });
    connect(dbGridConsultaPadrao, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { Escolhe(false); }); });
    connect(dbGridConsultaPadrao, &QAbstractItemView::clicked, this, [this] { ExecutaAcao([this] { MostraCodigosProduto(); }); });
    // This must come after all the widgets are created: one added later would miss the filter, and
    // with it the Enter and Escape rules.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// The grid is a child widget, deleted by Qt only after this body has run, while the dataset lives
// on in dmECF2. It is detached first so that it does not stay bound to a dataset being closed.
TformConsultaPadrao::~TformConsultaPadrao()
{
    dbGridConsultaPadrao->setDataSet(nullptr);
    Libera();
}

// Resetting the result and m_foco matters as much as clearing the fields: EscolheSeUnico judges a
// pick by result(), and an old m_foco would report a pick that did not happen. The dataset is left
// as it is; closing it is the task of Libera.
void TformConsultaPadrao::Reinicia()
{
    m_foco = nullptr;
    setResult(QDialog::Rejected);
    cbCampoRealizarPesquisa->setCurrentIndex(0);
    editConsultaPadrao->clear();
    editNCM->clear();
    editCEST->clear();
}

// Once the dataset is closed, Escolhe and MostraCodigosProduto find it inactive and pick or read
// nothing. The check on dmECF2 allows for a window destroyed after the data module.
void TformConsultaPadrao::Libera()
{
    if (dmECF2) dmECF2->cdsConsultaPadrao->Close();
}

void TformConsultaPadrao::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The descriptions kept in memory begin to be read in the background as the window opens, so
    // that the first description typed waits at most for what is left of them.
    if (m_tipo == Tipo::Produtos) IndiceDescricoesMercadoria::instancia().Prepara();
    // With the focus on the grid, Enter picks from a search already run through Pesquisa. When
    // there are no rows, that same Enter makes Escolhe move the cursor to the search field.
    dbGridConsultaPadrao->setFocus();
}

// Works without the window being shown. The text does not pass through the key filter, so a code
// given here may hold characters that could not be typed. The search is called outside
// ExecutaAcao, so an exception reaches the caller.
void TformConsultaPadrao::Pesquisa(int opcao, const QString& texto)
{
    cbCampoRealizarPesquisa->setCurrentIndex(opcao);
    editConsultaPadrao->setText(texto);
    btnConsultarClick();
}

void TformConsultaPadrao::btnConsultarClick()
{
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    ds->Close();
    const int opcao = cbCampoRealizarPesquisa->currentIndex();
    ds->setConsulta(m_tipo == Tipo::Produtos ? consultaProdutos(opcao, editConsultaPadrao->text())
                                             : consultaClientes(opcao, editConsultaPadrao->text()));
    ds->Open();
    struct Coluna {
        const char* campo;
        const char* titulo;
    };
    // The order here is the order of the columns on screen, and the field names must match the
    // aliases of the queries. The row counts passed to mostra below (6 and 2) have to change along
    // with these tables.
    static const Coluna produtos[] = {{"CODIGO", "Código"}, {"CODIGO_PADRAO", "Código padrão"}, {"DESCRICAO", "Descrição"},
                                      {"SALDO", "Saldo"},   {"PRECO", "Preço"},                 {"CST", "CST"}};
    static const Coluna clientes[] = {{"CODIGO", "Código"}, {"NOME", "Nome"}};
    QStringList campos;
    auto mostra = [&](const Coluna* c, int n) {
        for (int i = 0; i < n; ++i) {
            // A field the query did not bring is left out of the columns instead of failing. The
            // format goes by the field's type, not its name, so every listed money field gets two
            // decimals.
            if (Campo* f = ds->FindField(QLatin1String(c[i].campo))) {
                f->setDisplayLabel(QString::fromUtf8(c[i].titulo));
                if (f->DataType() == TipoCampo::Moeda) f->setDisplayFormat(QStringLiteral("#,##0.00"));
                campos << f->FieldName();
            }
        }
    };
    if (m_tipo == Tipo::Produtos)
        mostra(produtos, 6);
    else
        mostra(clientes, 2);
    // The grid stays on the dataset from one search to the next (a new model each time is costly).
    if (dbGridConsultaPadrao->dataSet() != ds) dbGridConsultaPadrao->setDataSet(ds);
    dbGridConsultaPadrao->modelo()->defineColunas(campos);
    dbGridConsultaPadrao->resizeColumnsToContents();
    editNCM->clear();   // shown for the row the operator clicks or moves to
    editCEST->clear();
}

// Reads the dataset's current record, so it must run after the grid has moved to the new row. Each
// call makes up to two queries, one for each code, which is why it follows the operator's row and
// is not part of the search.
void TformConsultaPadrao::MostraCodigosProduto()
{
    if (m_tipo != Tipo::Produtos) return;
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    if (!ds->Active() || ds->IsEmpty()) {
        editNCM->clear();
        editCEST->clear();
        return;
    }
    const int id = int(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    editNCM->setText(codigoDoTipo(id, QStringLiteral("ES_CODIGO_NCM")));
    editCEST->setText(codigoDoTipo(id, QStringLiteral("ES_CODIGO_CEST")));
}

void TformConsultaPadrao::Escolhe(bool porEnter)
{
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    if (!ds->Active() || ds->IsEmpty()) {
        editConsultaPadrao->setFocus();
        return;
    }
    if (m_tipo == Tipo::Produtos)
        escolheProduto(porEnter);
    else
        escolheCliente();
}

// Checks the stock, then the price, then fills the sale screen. A refusal returns before anything
// is written and without accept(), so the sale screen stays as it was and the window stays open
// for another choice.
void TformConsultaPadrao::escolheProduto(bool)
{
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    const Currency saldo = ds->FieldByName(QStringLiteral("SALDO")).AsCurrency();
    const ValorParametro semSaldo = PegaParametro(QStringLiteral("ES_MERC_SEM_SALDO_NF"));
    // A balance of exactly zero counts as no stock. With the parameter at 3 the product is
    // refused, at 2 the operator is warned and the pick goes on to the price check, and with other
    // values it goes on silently.
    if (saldo <= Currency()) {
        if (semSaldo.Igual(3)) {
            Dialogos::MostraAviso(QStringLiteral("Mercadoria sem saldo, venda não permitida"));
            return;
        }
        if (semSaldo.Igual(2)) Dialogos::MostraAviso(QStringLiteral("Mercadoria sem saldo"));
    }
    // A product without a price is refused whichever way it was chosen (a sale at 0 is a mistake).
    const Currency preco = ds->FieldByName(QStringLiteral("PRECO")).AsCurrency();
    if (preco <= Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Produto sem preço, verifique o cadastro"));
        return;
    }
    m_tela.lblID_MERCADORIA->setText(QString::number(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger()));
    m_tela.editBuscaProduto->setText(ds->FieldByName(QStringLiteral("DESCRICAO")).AsString());
    m_tela.editPrecoUnitario->setText(ValorTelaVenda(preco));
    m_tela.CalculaTotal();
    m_foco = m_tela.edtQuantidade;   // the price is the register's, not typed at the till
    accept();
}

// Needs a result() of Rejected beforehand, as Reinicia leaves it, because only accept() inside
// escolheProduto changes it; after an earlier pick a refusal would otherwise read as true. A
// customer lookup gives nullopt even with a single row.
std::optional<bool> TformConsultaPadrao::EscolheSeUnico()
{
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    if (m_tipo != Tipo::Produtos || !ds->Active() || ds->RecordCount() != 1) return std::nullopt;
    ds->First();
    escolheProduto(true);
    return result() == QDialog::Accepted;
}

// The key is copied to a local first, so AbreCliente, which runs after the window has been
// accepted, does not depend on the lookup's dataset.
void TformConsultaPadrao::escolheCliente()
{
    DataSet* ds = dmECF2->cdsConsultaPadrao;
    const int id = int(ds->FieldByName(QStringLiteral("CODIGO")).AsInteger());
    m_tela.lblID_CLIFOR->setText(QString::number(id));
    m_tela.lblNomeCliente->setText(ds->FieldByName(QStringLiteral("NOME")).AsString());
    m_foco = m_tela.edtQuantidade;
    accept();
    dmECF2->AbreCliente(id);
}

bool TformConsultaPadrao::eventFilter(QObject* alvo, QEvent* e)
{
    // The codes are refreshed on key release because this filter sees a press before the grid
    // does: at that moment the current row is still the old one.
    if (e->type() == QEvent::KeyRelease && alvo == dbGridConsultaPadrao) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)
            ExecutaAcao([this] { MostraCodigosProduto(); });
        return QDialog::eventFilter(alvo, e);
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(alvo, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (alvo == editConsultaPadrao) {
        // In the code field Escape empties the text instead of closing the window, and Enter is
        // swallowed, so the search is started with the button.
        if (cbCampoRealizarPesquisa->currentIndex() == 1) {
            if (k->key() == Qt::Key_Escape) {
                editConsultaPadrao->clear();
                return true;
            }
            if (enter) return true;
            const QString t = k->text();
            // Letters, and shortcuts such as Ctrl+V, yield neither a digit nor an asterisk and are
            // swallowed. Backspace, Tab and the cursor keys need naming because their text would
            // fail the digit test.
            const bool permitido = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right ||
                                   k->key() == Qt::Key_Tab || k->key() == Qt::Key_Home || k->key() == Qt::Key_End ||
                                   (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('*')));
            if (!permitido) return true;
            return QDialog::eventFilter(alvo, e);
        }
        // In the text search the first Enter runs the query and moves to the grid, so a second
        // Enter picks the current row.
        if (enter) {
            ExecutaAcao([this] { btnConsultarClick(); });
            dbGridConsultaPadrao->setFocus();
            return true;
        }
    }
    if (alvo == dbGridConsultaPadrao && enter) {
        ExecutaAcao([this] { Escolhe(true); });
        return true;
    }
    // Reached from every filtered widget except the code field, whose Escape was consumed above.
    if (k->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (enter) return true;   // Enter never closes the window by itself
    return QDialog::eventFilter(alvo, e);
}

} // namespace Ecf
