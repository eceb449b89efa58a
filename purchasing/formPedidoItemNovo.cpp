/*
 * Adds items to the order open in dmENT, either creating the product on the spot or updating one
 * already registered. Focus changes drive the prices: the event filter works out the net price,
 * suggests selling prices from markup and rate, and derives the term price from the cash price.
 * Confirming checks the form, then writes product, codes, item and grade rows in one transaction
 * and reloads the item list. The order dataset must stand on the target order while the dialog is
 * in use, since its key, supplier and manufacturer are read from there.
 */
#include "purchasing/formPedidoItemNovo.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"
#include "purchasing/dmENT.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounded to cents, a value exactly midway going to the even neighbour.
double arredonda2(double v) { return std::nearbyint(v * 100.0) / 100.0; }

// A parameter that cannot be read counts as 0, which the callers take as "not configured":
// nuloSeZero stores NULL for it and gravaCodigo writes nothing.
int parametroInteiro(const QString& nome)
{
    try {
        return PegaParametro(nome).Inteiro(0);
    } catch (const std::exception&) {
        return 0;
    }
}

double parametroNumero(const QString& nome)
{
    try {
        return PegaParametro(nome).Numero(0);
    } catch (const std::exception&) {
        return 0;
    }
}

void encheLista(QComboBox* c, const QString& sql)
{
    c->clear();
    // The blank first entry carries key 0, so chave() returns 0 until something is chosen, and the
    // required-field check relies on that. The query must return the key first and the name
    // second.
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString(), q.value(0).toInt());
}

void escolhe(QComboBox* c, int chave)
{
    // A key that is not in the list selects the blank entry. A NULL column arrives as 0 and ends
    // there too.
    const int i = c->findData(chave);
    c->setCurrentIndex(i < 0 ? 0 : i);
}

int chave(const QComboBox* c) { return c->currentData().toInt(); }

// The null keeps the integer type, so the statement still binds a typed value for the column.
QVariant nuloSeZero(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// Fixed decimals with a point whatever the locale: 2.5 with two places gives "2.50".
QString numeroSql(double v, int casas) { return QString::number(v, 'f', casas); }

// Sets a product's code of one code type: the row is changed, or appended when there is none.
void gravaCodigo(int idMercadoria, int tipo, const QString& codigo)
{
    // Without a configured code type there is nowhere to file the code.
    if (tipo <= 0) return;
    // When a product has several codes of one type, the lowest key is changed, the same row
    // btnBuscaMercadoriaClick shows.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODMERCADORIA FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? "
                                                "AND CODTIPOCODIGOMERCADORIA = ? ORDER BY CODMERCADORIA"),
                                 {idMercadoria, tipo});
    if (q.next()) {
        const int cod = q.value(0).toInt();
        dmSYS->Executa(QStringLiteral("UPDATE EST_CODIGOMERCADORIA SET CODIGO = ? WHERE CODMERCADORIA = ?"), {codigo, cod});
    } else {
        dmSYS->Executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, "
                                      "SUFIXO, PREFIXO) VALUES (?, ?, ?, ?, '', '')"),
                       {dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")), idMercadoria, tipo, codigo});
    }
}

} // namespace

TformPedidoItemNovo::TformPedidoItemNovo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPedidoItemNovo"));
    setWindowTitle(QStringLiteral("Ítem Pedido"));
    auto* layout = new QVBoxLayout(this);
    auto* tipos = new QHBoxLayout;
    rbItemNovo = new QRadioButton(QStringLiteral("Ítem Novo"), this);
    rbItemNovo->setObjectName(QStringLiteral("rbItemNovo"));
    rbItemCadastrado = new QRadioButton(QStringLiteral("Ítem Cadastrado"), this);
    rbItemCadastrado->setObjectName(QStringLiteral("rbItemCadastrado"));
    rbItemNovo->setChecked(true);
    // clicked fires on user action and not on setChecked, and only for the button pressed, so one
    // choice runs rbItemClick once.
    connect(rbItemNovo, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { rbItemClick(); }); });
    connect(rbItemCadastrado, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { rbItemClick(); }); });
    tipos->addWidget(rbItemNovo);
    tipos->addWidget(rbItemCadastrado);
    tipos->addStretch();
    layout->addLayout(tipos);

    auto* g = new QGridLayout;
    // Each edit sends its events through eventFilter, where the price calculations hang on focus
    // changes. An edit made without this helper would not take part.
    auto linhaEdit = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->installEventFilter(this);
        return e;
    };
    auto rotulo = [&](const QString& texto, QWidget* campo, int linha, int coluna, int larg = 1) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        g->addWidget(l, linha, coluna);
        g->addWidget(campo, linha, coluna + 1, 1, larg);
        return l;
    };
    edtIdMercadoria = linhaEdit("edtIdMercadoria");
    edtIdMercadoria->setReadOnly(true);
    btnBuscaMercadoria = new QPushButton(QStringLiteral("..."), this);
    btnBuscaMercadoria->setObjectName(QStringLiteral("btnBuscaMercadoria"));
    // Keeps the button from becoming the dialog's default, so Enter pressed elsewhere does not
    // open the product search.
    btnBuscaMercadoria->setAutoDefault(false);
    connect(btnBuscaMercadoria, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnBuscaMercadoriaClick(); }); });
    edtDescricao = linhaEdit("edtDescricao");
    edtDescricao->setMaxLength(50);
    // textEdited is raised by typing and not by setText, so the rewrite does not call itself.
    // setText moves the cursor to the end, hence the saved position, without which typing in the
    // middle of a word would jump.
    connect(edtDescricao, &QLineEdit::textEdited, edtDescricao, [e = edtDescricao](const QString& t) {
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    lblCodigo = rotulo(QStringLiteral("Código"), edtIdMercadoria, 0, 0);
    g->addWidget(btnBuscaMercadoria, 0, 2);
    rotulo(QStringLiteral("Descrição"), edtDescricao, 0, 3, 3);
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    cbGrupo = lista("cbGrupo");
    cbSubGrupo = lista("cbSubGrupo");
    cbClas1 = lista("cbClas1");
    cbClas2 = lista("cbClas2");
    rotulo(QStringLiteral("Grupo"), cbGrupo, 1, 0, 2);
    rotulo(QStringLiteral("Sub Grupo"), cbSubGrupo, 1, 3, 3);
    rotulo(QStringLiteral("Classificação 1"), cbClas1, 2, 0, 2);
    rotulo(QStringLiteral("Classificação 2"), cbClas2, 2, 3, 3);
    edtPrecoBruto = linhaEdit("edtPrecoBruto");
    edtDescontoUnit = linhaEdit("edtDescontoUnit");
    edtPrecoLiquido = linhaEdit("edtPrecoLiquido");
    edtPrecoLiquido->setReadOnly(true);
    edtIPI = linhaEdit("edtIPI");
    rotulo(QStringLiteral("Preço Compra"), edtPrecoBruto, 3, 0);
    rotulo(QStringLiteral("Desc.Unit."), edtDescontoUnit, 3, 3);
    rotulo(QStringLiteral("Preço Líquido"), edtPrecoLiquido, 4, 0);
    rotulo(QStringLiteral("IPI %"), edtIPI, 4, 3);
    edtNCM = linhaEdit("edtNCM");
    edtReferencia = linhaEdit("edtReferencia");
    edtReferencia->setMaxLength(15);
    rotulo(QStringLiteral("Cód.NCM"), edtNCM, 5, 0);
    rotulo(QStringLiteral("Ref.Fabricante"), edtReferencia, 5, 3);
    edtComissao = linhaEdit("edtComissao");
    edtPrVenda = linhaEdit("edtPrVenda");
    edtPrPrazo = linhaEdit("edtPrPrazo");
    rotulo(QStringLiteral("Comissão"), edtComissao, 6, 0);
    rotulo(QStringLiteral("P.Venda  à vista"), edtPrVenda, 6, 3);
    rotulo(QStringLiteral("P.V. à prazo"), edtPrPrazo, 7, 3);
    layout->addLayout(g);

    dbgGrade = new QTableWidget(1, 2, this);
    dbgGrade->setObjectName(QStringLiteral("dbgGrade"));
    dbgGrade->setHorizontalHeaderLabels({QStringLiteral("Grade"), QStringLiteral("Quantidade")});
    dbgGrade->installEventFilter(this);
    // Grade names are kept in capitals. setText raises itemChanged again; the comparison ends that
    // second round because the text is then already upper case.
    connect(dbgGrade, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() != 0) return;
        const QString alto = i->text().toUpper();
        if (alto != i->text()) i->setText(alto);
    });
    layout->addWidget(dbgGrade);
    lblMarkup = new QLabel(this);
    lblMarkup->setObjectName(QStringLiteral("lblMarkup"));
    lblTotal = new QLabel(this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    auto* rotulos = new QHBoxLayout;
    rotulos->addWidget(lblMarkup);
    rotulos->addStretch();
    rotulos->addWidget(lblTotal);
    layout->addLayout(rotulos);
    layout->addWidget(new QLabel(QStringLiteral("Ìtens Pedido"), this));
    dbgItens = new DBGrid(this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setDataSet(dmENT->cdsItens);
    layout->addWidget(dbgItens, 1);
    auto* botoes = new QHBoxLayout;
    btnConfirmar = new QPushButton(QStringLiteral("C&onfirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnFechar = new QPushButton(QStringLiteral("Fec&har"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    for (QPushButton* b : {btnConfirmar, btnFechar}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(botoes);

    // Show.
    lblCodigo->hide();
    edtIdMercadoria->hide();
    btnBuscaMercadoria->hide();
    encheLista(cbGrupo, QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    encheLista(cbSubGrupo, QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    encheLista(cbClas1, QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM EST_CLASSIFICACAO1 ORDER BY NOME"));
    encheLista(cbClas2, QStringLiteral("SELECT CODCLASSIFICACAO2, NOME FROM EST_CLASSIFICACAO2 ORDER BY NOME"));
    Markup = parametroNumero(QStringLiteral("ES_MARKUP_GERAL"));
    bool ok = false;
    // The condition key is taken from the 16th to 19th characters of the text. A shorter text or
    // one with no number there leaves ok false, and the rate stays 0.
    const int condicao = PegaParametro(QStringLiteral("EM_CONDICAO_TERM")).Texto().mid(15, 4).trimmed().toInt(&ok);
    Taxa = 0;
    if (ok) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 TAXA FROM GER_CONDICAOPAGAMENTO_FORMA WHERE CODCONDICAOPAGAMENTO = ?"),
                                     {condicao});
        if (q.next()) Taxa = q.value(0).toDouble();
    }
    // Equals 100 / (100 - |Taxa|), the factor that undoes a percentage discount. With Taxa -10 it
    // is 10/90 + 1 = 1.1111, so a cash price of 90 goes back to 100; with rate 0 it is 1. The rate
    // must be below 100 in size.
    Fator = std::abs(Taxa) / (100.0 - std::abs(Taxa)) + 1.0;
    lblMarkup->setText(QStringLiteral("Markup:") + FormataFloat(QStringLiteral("#0.00%"), Markup) + QStringLiteral(" A vista:") +
                       FormataFloat(QStringLiteral("#0.00%"), Taxa));
    resize(760, 620);
    // Must come last: it selects entries in the lists filled above and writes to widgets that have
    // to exist by now.
    LimpaItem();
}

// Dots are dropped as thousands separators and the comma becomes the decimal point: "1.234,50"
// gives 1234.5, but "12.50" gives 1250. Blank or unreadable text gives 0, so callers cannot tell
// an empty field from a zero.
double TformPedidoItemNovo::valor(const QLineEdit* e) const
{
    QString t = e->text().trimmed();
    t.remove(QLatin1Char('.'));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

// With 2 places the value has fixed cents; any other number of places selects the mask with up to
// four decimals. The result is read back by valor(), so both must agree on the separators.
void TformPedidoItemNovo::poeValor(QLineEdit* e, double v, int casas)
{
    e->setText(FormataFloat(casas == 2 ? QStringLiteral("#0.00") : QStringLiteral("#0.####"), v));
}

// The fields are read only when the dataset is open and has a record or is being edited; otherwise
// the label shows the initial total. Freight, expenses and discount are passed in from the open
// order.
void TformPedidoItemNovo::MostraTotal()
{
    DataSet* p = dmENT->cdsPedido;
    Currency total;
    if (p->Active() && (p->emEdicao() || !p->IsEmpty()))
        total = TdmENT::TotalPedido(int(p->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger()),
                                    p->FieldByName(QStringLiteral("VALORFRETE")).AsCurrency(),
                                    p->FieldByName(QStringLiteral("DESPESA")).AsCurrency(), p->FieldByName(QStringLiteral("DESCONTO")).AsCurrency());
    lblTotal->setText(QStringLiteral("TOT.PEDIDO: ") + FormataFloat(QStringLiteral("#0.00"), total));
}

void TformPedidoItemNovo::LimpaItem()
{
    // Going through zero rows discards the old cells; setting one row directly would keep the
    // first row's text.
    dbgGrade->setRowCount(0);
    dbgGrade->setRowCount(1);
    // NCM and IPI are not in this list, so they carry over to the next new item.
    for (QLineEdit* e : {edtPrVenda, edtPrPrazo, edtReferencia, edtPrecoBruto, edtDescontoUnit, edtPrecoLiquido}) e->clear();
    edtComissao->setText(QStringLiteral("3"));
    // The newest item's product gives its classification and description as a start.
    const int pedido = int(dmENT->cdsPedido->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger());
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 M.CODGRUPO, M.CODSUBGRUPO, M.CODCLASSIFICACAO1, M.CODCLASSIFICACAO2, "
                                                "M.DESCRICAO FROM ENT_ITENSPEDIDO I JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = "
                                                "I.ID_MERCADORIA WHERE I.CODPEDIDO = ? ORDER BY I.CODITENSPEDIDO DESCENDING"),
                                 {pedido});
    // A product without a group is not used as a model at all: the lists and the description keep
    // what they had.
    if (q.next() && q.value(0).toInt() > 0) {
        escolhe(cbGrupo, q.value(0).toInt());
        escolhe(cbSubGrupo, q.value(1).toInt());
        escolhe(cbClas1, q.value(2).toInt());
        escolhe(cbClas2, q.value(3).toInt());
        edtDescricao->setText(q.value(4).toString());
    }
    dmENT->AbreItens(pedido);
    MostraTotal();
    edtDescricao->setFocus();
}

// Unlike LimpaItem, this takes no start values from the previous item and empties the product id
// too, so the next registered product has to be searched for again.
void TformPedidoItemNovo::limpaTudo()
{
    for (QLineEdit* e : {edtDescricao, edtIdMercadoria, edtPrVenda, edtPrPrazo, edtReferencia, edtNCM, edtPrecoBruto, edtDescontoUnit,
                         edtPrecoLiquido, edtComissao, edtIPI})
        e->clear();
    for (QComboBox* c : {cbGrupo, cbSubGrupo, cbClas1, cbClas2}) c->setCurrentIndex(0);
    dbgGrade->setRowCount(0);
    dbgGrade->setRowCount(1);
}

void TformPedidoItemNovo::rbItemClick()
{
    const bool cadastrado = rbItemCadastrado->isChecked();
    lblCodigo->setVisible(cadastrado);
    edtIdMercadoria->setVisible(cadastrado);
    btnBuscaMercadoria->setVisible(cadastrado);
    if (cadastrado) limpaTudo();
    else LimpaItem();
}

void TformPedidoItemNovo::btnBuscaMercadoriaClick()
{
    const int id = BuscaMercadoria(this);
    if (id <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COMISSAO, CODGRUPO, CODSUBGRUPO, CODCLASSIFICACAO1, CODCLASSIFICACAO2, DESCRICAO "
                                                "FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {id});
    if (!q.next()) return;
    edtIdMercadoria->setText(QString::number(id));
    // Prices are blanked and not loaded from the product. Clearing the cash price matters most,
    // because sugerePrecos makes a suggestion only while it is zero. IPI keeps what was typed.
    for (QLineEdit* e : {edtPrVenda, edtPrPrazo, edtReferencia, edtNCM, edtPrecoBruto, edtDescontoUnit, edtPrecoLiquido}) e->clear();
    poeValor(edtComissao, q.value(0).toDouble());
    escolhe(cbGrupo, q.value(1).toInt());
    escolhe(cbSubGrupo, q.value(2).toInt());
    escolhe(cbClas1, q.value(3).toInt());
    escolhe(cbClas2, q.value(4).toInt());
    edtDescricao->setText(q.value(5).toString());
    auto codigo = [&](const char* tipo) {
        QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODIGO FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? AND "
                                                    "CODTIPOCODIGOMERCADORIA = ? ORDER BY CODMERCADORIA"),
                                     {id, parametroInteiro(QLatin1String(tipo))});
        return c.next() ? c.value(0).toString().trimmed() : QString();
    };
    edtNCM->setText(codigo("ES_CODIGO_NCM"));
    edtReferencia->setText(codigo("ES_COD_PADRAO"));
    edtPrecoBruto->setFocus();
}

void TformPedidoItemNovo::calculaLiquido() { poeValor(edtPrecoLiquido, valor(edtPrecoBruto) - valor(edtDescontoUnit)); }

// Works only while the cash price is zero, so a typed price is not overwritten. For gross 100,
// discount 10, IPI 10%, markup 50% and Taxa -10: net 90, with IPI 99, with markup 148.50 as the
// term price, and 148.50 - 14.85 = 133.65 as the cash price.
void TformPedidoItemNovo::sugerePrecos()
{
    if (valor(edtPrVenda) != 0) return;
    double prazo = valor(edtPrecoBruto) - valor(edtDescontoUnit);
    const double ipi = valor(edtIPI);
    if (ipi > 0) prazo += prazo * ipi / 100.0;
    prazo += prazo * Markup / 100.0;
    poeValor(edtPrPrazo, prazo, 4);
    poeValor(edtPrVenda, arredonda2(prazo + prazo * Taxa / 100.0));
}

// The way back from cash to term price: with Taxa -10, 133.65 * 1.1111 gives 148.50 again.
void TformPedidoItemNovo::calculaPrazo() { poeValor(edtPrPrazo, arredonda2(valor(edtPrVenda) * Fator)); }

void TformPedidoItemNovo::btnConfirmarClick()
{
    // 1. The quantity is the sum of the grade rows.
    double quantidade = 0;
    struct LinhaGrade {
        QString nome;
        double quantidade;
    };
    QList<LinhaGrade> grades;
    // Cells nobody has filled have no item, hence the null tests. A row without a name adds to the
    // quantity but gets no grade record: P 2, M 3 and an unnamed 1 make quantity 6 with two grade
    // records. Here a point counts as the decimal sign, unlike in valor().
    for (int r = 0; r < dbgGrade->rowCount(); ++r) {
        const QString nome = dbgGrade->item(r, 0) ? dbgGrade->item(r, 0)->text().trimmed().toUpper() : QString();
        const double q = dbgGrade->item(r, 1) ? dbgGrade->item(r, 1)->text().replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : 0;
        quantidade += q;
        if (!nome.isEmpty() && q > 0) grades.append({nome, q});
    }
    // 2. Required values.
    if (int(quantidade) == 0 || chave(cbGrupo) == 0 || chave(cbSubGrupo) == 0 || chave(cbClas1) == 0 || chave(cbClas2) == 0 ||
        valor(edtPrecoBruto) == 0 || edtReferencia->text().trimmed().isEmpty()) {
        // The quantity is cut to a whole number for this test, so a total of 0.5 is refused and
        // 1.5 passes.
        Dialogos::Mensagem(QStringLiteral("Campo obrigatório em branco! Verifique:\rGrade, Grupo, Subgrupo, Classificações, P.Compra, Ref.Fab"));
        return;
    }
    const bool novo = rbItemNovo->isChecked();
    int idMercadoria = novo ? 0 : edtIdMercadoria->text().toInt();
    if (!novo && idMercadoria <= 0) {
        Dialogos::Mensagem(QStringLiteral("Escolha a mercadoria cadastrada!"));
        btnBuscaMercadoria->setFocus();
        return;
    }
    // Worked out again so that the stored cost rests on the current price and discount, whatever
    // focus changes came before.
    calculaLiquido();
    DataSet* p = dmENT->cdsPedido;
    const int pedido = int(p->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger());
    const int fornecedor = int(p->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    const int fabricante = int(p->FieldByName(QStringLiteral("CODFABRICANTE")).AsInteger());
    const double bruto = valor(edtPrecoBruto), liquido = valor(edtPrecoLiquido), ipi = valor(edtIPI);
    // The cost is the net price plus its IPI.
    const double custo = ipi > 0 ? liquido + liquido * ipi / 100.0 : liquido;
    // The product's PRECOVENDA receives the term price, by the same sum calculaPrazo shows, and
    // not the typed cash price.
    const double venda = arredonda2(valor(edtPrVenda) * Fator);
    const int tipoNcm = parametroInteiro(QStringLiteral("ES_CODIGO_NCM"));
    const int tipoPadrao = parametroInteiro(QStringLiteral("ES_COD_PADRAO"));
    const QString cst = PegaParametro(QStringLiteral("ES_CST_PADRAO")).Texto().trimmed().left(3);
    const int classificacao = parametroInteiro(QStringLiteral("ES_TP_PADRAO")), unidade = parametroInteiro(QStringLiteral("ES_UND_PADRAO")),
              aliquota = parametroInteiro(QStringLiteral("ES_ALIQ_PADRAO")), codIpi = parametroInteiro(QStringLiteral("ES_CODPADRAO_IPI")),
              pis = parametroInteiro(QStringLiteral("ES_CODPADRAO_PIS")), cofins = parametroInteiro(QStringLiteral("ES_CODPADRAO_COFINS"));
    const QDate hoje = DataServidor();

    // Product, codes, item, grades: all or nothing.
    {
        // Any statement that throws leaves this block before commit() is reached, so the writes
        // belong inside it and the commit at its end.
        Transacao t(dmSYS->SQLConn);
        if (novo) {
            idMercadoria = dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIA"));
            // Writes only the key and the defaults from the parameters. The UPDATE below fills in
            // the rest, so new and registered products share one path for prices and
            // classification.
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, ATIVO, REL_INV, UNIDADEFABRICACAO, FABRICACAO, "
                                          "COMPORTAMENTO, CODCLASSIFICACAO, CODUNIDADE, CODALIQUOTA, CODCST, CODIPI, IPI, CODPIS, CODCOFINS, "
                                          "BASEPIS, BASEPIS_ST, BASECOFINS, BASECOFINS_ST, PERCPIS, PERCPIS_ST, PERCCOFINS, PERCCOFINS_ST, "
                                          "DTCADASTRO) VALUES (?, 1, 1, 1, '1', '1', ?, ?, ?, ?, ?, 0, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0, ?)"),
                           {idMercadoria, nuloSeZero(classificacao), nuloSeZero(unidade), nuloSeZero(aliquota),
                            cst.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(cst), nuloSeZero(codIpi), nuloSeZero(pis),
                            nuloSeZero(cofins), hoje});
        }
        // Markers are filled by position: each column added to the text needs its value appended
        // at the same point, and the product id goes last for the WHERE clause.
        QString sql = QStringLiteral("UPDATE EST_MERCADORIA SET COMISSAO = ?, CODGRUPO = ?, CODSUBGRUPO = ?, CODCLASSIFICACAO1 = ?, "
                                     "CODCLASSIFICACAO2 = ?, DESCRICAO = ?, PRECOVENDA = ?, PRECOCUSTO = ?, PRECOCOMPRA = ?, DT_INC_ALT = ?");
        QVariantList valores{numeroSql(valor(edtComissao), 2), chave(cbGrupo), chave(cbSubGrupo), chave(cbClas1), chave(cbClas2),
                             edtDescricao->text().trimmed().left(50), numeroSql(venda, 2), numeroSql(custo, 8), numeroSql(bruto, 8), hoje};
        // An order without a supplier or manufacturer leaves the one already on the product
        // untouched.
        if (fornecedor > 0) {
            sql += QStringLiteral(", ID_CLIFOR = ?");
            valores << fornecedor;
        }
        if (fabricante > 0) {
            sql += QStringLiteral(", CODFABRICANTE = ?");
            valores << fabricante;
        }
        sql += QStringLiteral(" WHERE ID_MERCADORIA = ?");
        valores << idMercadoria;
        dmSYS->Executa(sql, valores);
        // A blank NCM does not erase the stored one.
        if (!edtNCM->text().trimmed().isEmpty()) gravaCodigo(idMercadoria, tipoNcm, edtNCM->text().trimmed());
        if (!edtReferencia->text().trimmed().isEmpty()) gravaCodigo(idMercadoria, tipoPadrao, edtReferencia->text().trimmed());
        const int item = dmSYS->NovoCodigo(QStringLiteral("CODITENSPEDIDO"));
        // VALOR holds the gross price, with the discount per unit and the IPI rate beside it; the
        // net price is not stored here.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENT_ITENSPEDIDO (CODITENSPEDIDO, CODPEDIDO, ID_MERCADORIA, QUANTIDADE, VALOR, DESCONTO, "
                                      "PERCENTUALIPI, TIPO) VALUES (?, ?, ?, ?, ?, ?, ?, 'C')"),
                       {item, pedido, idMercadoria, numeroSql(quantidade, 5), numeroSql(bruto, 5), numeroSql(valor(edtDescontoUnit), 2),
                        numeroSql(ipi, 2)});
        for (const LinhaGrade& l : grades) {
            // An existing grade of that name is reused, whatever its letter case in the table, as
            // the typed name is already in capitals. Rows that repeat a name are not merged; each
            // gets its own ENT_PEDIDOGRADE record.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODGRADE FROM EST_GRADE WHERE UPPER(NOME) = ? ORDER BY CODGRADE"),
                                         {l.nome});
            int grade = 0;
            if (q.next()) {
                grade = q.value(0).toInt();
            } else {
                grade = dmSYS->NovoCodigo(QStringLiteral("CODGRADE"));
                dmSYS->Executa(QStringLiteral("INSERT INTO EST_GRADE (CODGRADE, NOME, ATIVO) VALUES (?, ?, 'S')"), {grade, l.nome.left(10)});
            }
            dmSYS->Executa(QStringLiteral("INSERT INTO ENT_PEDIDOGRADE (CODMOVIMENTOGRADE, CODPEDIDO, CODITENSPEDIDO, CODGRADE, QUANTIDADE) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("CODMOVIMENTOGRADE")), pedido, item, grade, numeroSql(l.quantidade, 2)});
        }
        t.commit();
    }
    dmENT->AbreItens(pedido);
    dmENT->cdsItens->Last();
    // LimpaItem reloads the items and the total itself, while limpaTudo touches neither, so that
    // branch refreshes the total on its own.
    if (rbItemNovo->isChecked()) LimpaItem();
    else {
        limpaTudo();
        MostraTotal();
    }
}

// Focus events are only observed and still reach the edits. Leaving the cash price rewrites the
// term price before the next field gets focus, and sugerePrecos then finds a cash price and stays
// out.
bool TformPedidoItemNovo::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && (alvo == edtPrecoBruto || alvo == edtDescontoUnit)) calculaLiquido();
    if (e->type() == QEvent::FocusIn && (alvo == edtPrVenda || alvo == edtPrPrazo)) sugerePrecos();
    if (e->type() == QEvent::FocusOut && alvo == edtPrVenda) calculaPrazo();
    if (alvo == dbgGrade && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // With no current cell both indexes are -1, and Enter then leads to the quantity of
            // the first row.
            const int r = std::max(0, dbgGrade->currentRow()), c = dbgGrade->currentColumn();
            if (c < 1) {
                dbgGrade->setCurrentCell(r, 1);
            } else {
                // Enter on the last row's quantity opens a new row, so grades can be typed without
                // the mouse. A row left blank at the end is harmless, as it adds 0 and has no
                // name.
                if (r == dbgGrade->rowCount() - 1) dbgGrade->insertRow(dbgGrade->rowCount());
                dbgGrade->setCurrentCell(r + 1, 0);
            }
            // Consumes the key; otherwise it could travel on to keyPressEvent, which would move
            // the focus out of the grid.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformPedidoItemNovo::keyPressEvent(QKeyEvent* e)
{
    // Enter works like Tab here and does not confirm the dialog. Other keys go to QDialog, so
    // Escape still closes it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
